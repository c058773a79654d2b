// The script interpreter: the lexical rules, reading a script, every statement and every error
// report with its line, the variables, the waits for a measurement (also through the readings'
// closed run) and for a wavelength, run, cancel and progress.
#include "fuzz/script_harness.h"
#include "process_state.h"
#include "record_fixture.h"

#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/settings.h"
#include "base/number_text.h"
#include "measure/grid.h"
#include "measure/interpolation.h"
#include "readings/readings.h"
#include "script/script.h"
#include "script/script_host.h"
#include "script/script_list.h"
#include "script/script_reader.h"
#include "script/script_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// ---- lexical rules ---------------------------------------------------------------------------

TEST(ScriptScan, Strings)
{
    // On success pos lands just past the closing quote, after leading blanks are skipped: two
    // blanks, the quote, abc and the quote make 7. On failure the result is nullopt and pos stays
    // at 0. An unknown escape such as \q yields the bare letter.
    const struct {
        const char* line;
        std::optional<std::string> text;
        size_t end;  // position after the token
    } cases[] = {
        {R"(  "abc" $x)", "abc", 7},
        {R"("a\nb\tc\rd")", "a\nb\tc\rd", 12},
        {R"("say \"hi\" \\ \q")", "say \"hi\" \\ q", 18},
        {R"("")", "", 2},
        {R"("unterminated)", std::nullopt, 0},
        {R"("ends in escape\")", std::nullopt, 0},
        {"abc", std::nullopt, 0},
        {"", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        size_t pos = 0;
        EXPECT_EQ(scan_string(c.line, pos), c.text) << c.line;
        EXPECT_EQ(pos, c.end) << c.line;
    }
}

TEST(ScriptScan, VariablesIntegersAndNumbers)
{
    // A name is letters, digits and underscores and must end at a blank or the line's end, so
    // "$a=1" and "$a," fail, and so does a byte above 0x7F.
    const struct {
        const char* line;
        std::optional<std::string> name;
    } variables[] = {
        {" $a_1 rest", "a_1"}, {"$A9", "A9"}, {"$", std::nullopt}, {"$a=1", std::nullopt},
        {"$a,", std::nullopt}, {"a", std::nullopt}, {"$\xc0", std::nullopt},
    };
    for (const auto& c : variables) {
        size_t pos = 0;
        EXPECT_EQ(scan_variable(c.line, pos), c.name) << c.line;
    }
    // As in C, 0x means hex and a leading 0 means octal, so "09" fails. Anything beyond 32 bits,
    // of either sign, comes out as -1, as does 4294967295 itself. A sign must touch the digits,
    // and trailing letters or a decimal point make the whole token fail.
    const struct {
        const char* line;
        std::optional<int> value;
    } integers[] = {
        {" 42", 42}, {"0x10", 16}, {"010", 8}, {"0", 0}, {"7 $x", 7}, {"-5", -5}, {"4294967295", -1}, {"4294967297", -1},
        {"-4294967297", -1}, {"- 5", std::nullopt}, {"--5", std::nullopt},
        {"12abc", std::nullopt}, {"09", std::nullopt}, {"x", std::nullopt}, {"", std::nullopt}, {"1.5", std::nullopt},
    };
    for (const auto& c : integers) {
        size_t pos = 0;
        EXPECT_EQ(scan_integer(c.line, pos), c.value) << c.line;
    }
    // A sign and a bare leading point are accepted, overflow gives HUGE_VAL and underflow gives 0.
    // A comma is no decimal point here, unlike in number_from_text below.
    const struct {
        const char* line;
        std::optional<double> value;
    } numbers[] = {
        {" 1.5", 1.5}, {"-2e3 3", -2000.0}, {"+.25", 0.25}, {"7", 7.0}, {"1e999", HUGE_VAL}, {"1e-999", 0.0},
        {"1,5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"2x", std::nullopt},
    };
    for (const auto& c : numbers) {
        size_t pos = 0;
        EXPECT_EQ(scan_number(c.line, pos), c.value) << c.line;
    }
    EXPECT_EQ(number_from_text("1,5"), 1.5);
    EXPECT_EQ(number_from_text(" 2,5,1"), std::nullopt);  // only the first comma is a point
    EXPECT_EQ(number_from_text("12 "), 12.0);
    EXPECT_EQ(number_from_text("abc"), std::nullopt);
    // At most 63 characters are read: the 64th digit is not part of the number.
    EXPECT_EQ(number_from_text(std::string(63, '0') + "7"), 0.0);
}

TEST(ScriptReader, CommentsBlanksLineEndsAndLongLines)
{
    // The line is 16 + 300 + 1 = 317 characters, so the reader has to cut it.
    const std::string long_line = "MeasureMessage \"" + std::string(300, 'x') + "\"";
    using namespace std::string_literals;
    const std::string text = "# comment\n\n   \t\nCreateMeasurement \"a\" $a\r\n  # indented comment\n"
                             "   $b = 1\rtail\n"s + long_line + "\nSetComment $a \"c\"\0hidden\n$c = 2"s;
    const ScriptStatements s = read_script_text(text);
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].line, 4);
    EXPECT_EQ(s[0].text, "CreateMeasurement \"a\" $a");
    EXPECT_EQ(s[1].line, 6);
    EXPECT_EQ(s[1].text, "$b = 1");  // the line ends at its CR
    EXPECT_EQ(s[2].line, 7);
    EXPECT_EQ(s[2].text.size(), 255u);  // cut; the rest is no statement of its own
    EXPECT_EQ(s[3].line, 8);
    EXPECT_EQ(s[3].text, "SetComment $a \"c\"");  // up to the NUL byte
    EXPECT_EQ(s[4].line, 9);
    EXPECT_EQ(s[4].text, "$c = 2");
}

TEST(ScriptReader, ALineCutAtANulByte)
{
    // The explicit length 13 keeps the NUL byte and the bytes after it in the string. The X after
    // the newline still makes a second statement.
    const std::string text("$a = 1\0junk\nX", 13);
    const ScriptStatements s = read_script_text(text);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].text, "$a = 1");
    EXPECT_FALSE(read_script_file("/nonexistent/none.scr"));
    EXPECT_FALSE(read_script_file("/"));  // a folder is no script
}

// ---- the interpreter -------------------------------------------------------------------------

// The operator side of a script, recorded; prompts take queued answers (none: Cancel).
class TestScriptHost : public ScriptHost {
public:
    void message_title(std::string_view t) override { title = t; }
    void show_message(int line, std::string_view text) override { messages.push_back({line, std::string(text)}); }
    void hide_message() override { ++hides; }
    // The prompt is recorded with the text the dialog starts with, joined by "|". With no answer
    // queued it returns false and leaves text as it was, which the interpreter takes as Cancel.
    bool input_text(std::string_view prompt, std::string& text) override
    {
        prompts.push_back(std::string(prompt) + "|" + text);
        if (answers.empty())
            return false;
        text = answers.front();
        answers.pop_front();
        return true;
    }
    void open_wavelength_input(std::string_view prompt, int wavelength) override
    {
        wavelength_prompts.push_back(std::string(prompt) + "|" + std::to_string(wavelength));
    }
    // When a Readings is linked, the name is passed on to it, so the next reading takes the
    // script's name, or its own name again on nullopt.
    void measurement_name(std::optional<std::u16string> name) override
    {
        names.push_back(name);
        if (readings)
            readings->set_script_name(std::move(name));
    }
    void script_running(bool on) override { running.push_back(on); }
    void progress(int d, int t) override
    {
        done = d;
        total = t;
    }
    void refresh_views() override { ++refreshes; }
    void report_error(const Result& error) override { reported.push_back(error); }

    // Null unless a test links one. It must be cleared before that Readings goes out of scope,
    // because this host outlives it.
    Readings* readings = nullptr;
    std::vector<Result> reported;
    std::string title;
    std::vector<std::pair<int, std::string>> messages;
    int hides = 0;
    std::deque<std::string> answers;
    std::vector<std::string> prompts, wavelength_prompts;
    std::vector<std::optional<std::u16string>> names;
    std::vector<bool> running;
    // -1 until the first progress call, so a test can tell that progress was never reported.
    int done = -1, total = -1, refreshes = 0;
};

// The grid 400..700 nm in steps of 10 gives (700 - 400) / 10 + 1 = 31 points.
constexpr int kFirst = 400, kLast = 700, kStep = 10, kPoints = 31;

class ScriptTest : public ::testing::Test {
protected:
    // Runs a script until it ends or waits.
    void run(std::string_view text)
    {
        // The ASSERT returns only from run, but a failed start leaves nothing posted, so the
        // checks after it fail visibly. Once the posted steps are drained, the script has either
        // ended or is waiting.
        ASSERT_TRUE(script.run_text(text, "test.scr"));
        host->run_posted();
    }
    // The errors the script reported, as the operator reads them; none reaches a message box.
    std::vector<std::string> errors() const
    {
        EXPECT_TRUE(host.boxes().empty());
        std::vector<std::string> out;
        for (const Result& r : ui.reported) {
            // Every report must carry the Script code and caption; only its message text is
            // returned.
            EXPECT_EQ(r.code(), ResultCode::Script);
            EXPECT_EQ(r.caption(), "Script ERROR");
            out.push_back(r.message());
        }
        return out;
    }
    // A measurement here with `spectra` spectra on 400..700/10; spectrum k holds k + 0.1·i/30.
    Measurement* add(const char16_t* name, MeasurementKind kind, int spectra)
    {
        MeasurementPtr tmpl = make_measurement(kFirst, kLast, kStep);
        set_name(tmpl->header.name, name);
        copy_text(tmpl->manufacturer, std::u16string_view(u"Maker"));
        copy_text(tmpl->model, std::u16string_view(u"Model 9"));
        copy_text(tmpl->serial_number, std::string_view("SN-1"));
        copy_text(tmpl->reference_serial_number, std::string_view("REF-2"));
        copy_text(tmpl->software_version, std::string_view("3.4"));
        copy_text(tmpl->comment, std::u16string_view(u"from the instrument"));
        for (int k = 0; k < spectra; ++k) {
            SpectrumRecord* s = spectrum_add(*tmpl, -1, nullptr);
            set_name(s->header.name, k == 0 ? u"SPIN" : u"SPEX");
            for (int i = 0; i < kPoints; ++i)
                s->values[i] = 0.5 + 0.1 * k + 0.1 * std::fabs(i - 15) / 15.0;
            s->point_count = kPoints;
        }
        // The result is the measurement create_measurement makes from the template in the
        // collections. tmpl itself is released when add returns.
        return collections().create_measurement(tmpl.get(), kind, nullptr);
    }
    static Measurement* find(NodeRange<Measurement> list, std::u16string_view name)
    {
        // Returns the first measurement with that name, or null when none has it.
        for (Measurement* m : list)
            if (name_view(m->header.name) == name)
                return m;
        return nullptr;
    }
    static Measurement* sample(std::u16string_view name) { return find(collections().samples(), name); }
    static Measurement* standard(std::u16string_view name) { return find(collections().standards(), name); }

    ScopedCollections scoped_collections;
    ScopedRecordingHost host;
    TestScriptHost ui;
    // Declared after host and ui, because members are built in declaration order and the script
    // needs both when it is built.
    Script script{ui, *host, collections(), current_colour_conditions};
};

TEST_F(ScriptTest, AssignmentsStoreDecimalText)
{
    // An assignment needs blanks around = and an integer on the right, so "$a=5", "$a =", "a = 5"
    // and "$a = 1.5" set nothing. SetValue then reads the unset $a as NaN.
    const struct {
        const char* line;
        double stored;  // what SetValue reads from $a (NaN: $a was never set)
    } cases[] = {
        {"$a = 0x10", 16}, {"$a = 010", 8}, {"$a   =   42", 42}, {"$a = -7", -7}, {"$a = 12abc", NAN},
        {"$a=5", NAN}, {"$a =", NAN}, {"a = 5", NAN}, {"$a = 1.5", NAN},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so sample(u"m") finds only this case's measurement.
        collections().reset();
        run(std::string("# a comment\n\nCreateMeasurement \"m\" $m\n") + c.line + "\nSetValue $m $a\n");
        EXPECT_TRUE(errors().empty()) << c.line;
        const Measurement* m = sample(u"m");
        ASSERT_NE(m, nullptr);
        if (std::isnan(c.stored))
            EXPECT_TRUE(std::isnan(m->custom_values[0])) << c.line;
        else
            EXPECT_EQ(m->custom_values[0], c.stored) << c.line;
        EXPECT_FALSE(script.running());
        EXPECT_EQ(host->status(0), "Script finished");
    }
}

TEST_F(ScriptTest, RunFinishesAndReportsProgress)
{
    run("# only\n\n$a = 0x10\n$b = 2\n");
    EXPECT_FALSE(script.running());
    EXPECT_EQ(host->status(0), "Script finished");
    EXPECT_EQ(ui.title, "test.scr");
    // Only the two assignments count as statements; the comment line and the blank line are
    // dropped by the reader.
    EXPECT_EQ(ui.done, 2);
    EXPECT_EQ(ui.total, 2);
    EXPECT_EQ(ui.running, (std::vector<bool>{true, false}));
    EXPECT_EQ(script.variables().size(), 0u);  // emptied at the end
    EXPECT_GE(ui.refreshes, 1);

    // Nothing to run: no start at all.
    EXPECT_FALSE(script.run_text("# nothing\n\n", "empty.scr"));
    EXPECT_FALSE(script.run_file("/nonexistent/x.scr", "x.scr"));
    EXPECT_EQ(ui.running.size(), 2u);
    // Lines that are no statement are ignored without a message.
    run("Hello world\nmeasuremessage \"lower case\"\n$x == 1\n");
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ScriptTest, StatementsRunOnePerPostedStep)
{
    // run_text only starts the script, so no statement has run until the posted steps are drained.
    ASSERT_TRUE(script.run_text("$a = 1\n$b = 2\n$c = 3\n", "steps.scr"));
    EXPECT_EQ(ui.done, 0);
    EXPECT_FALSE(script.run_text("$d = 4\n", "second.scr"));  // one script at a time
    host->run_posted();
    EXPECT_EQ(ui.done, 3);
    EXPECT_FALSE(script.running());
}

TEST_F(ScriptTest, CreateLinkCommentAndDelete)
{
    Measurement* existing = add(u"Std", MeasurementKind::Standard, 1);
    run("CreateStandard \"Std\" $std\n"
        "CreateMeasurement \"S1\" $s\n"
        "LinkToStandard $s $std\n"
        "SetComment $s \"first \\\"batch\\\"\"\n"
        "CreateMeasurement \"gone\" $g\n"
        "DeleteMeasurement $g $never_set\n"
        "SetComment $g \"x\"\n");
    // The existing standard of that name is the one bound.
    EXPECT_EQ(existing->spectrum_count(), 1);
    EXPECT_EQ(std::distance(collections().standards().begin(), collections().standards().end()), 1);
    Measurement* s = sample(u"S1");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->spectrum_count(), 0);
    EXPECT_EQ(s->linked_standard, existing);
    EXPECT_EQ(text_view(s->comment), u"first \"batch\"");
    EXPECT_EQ(sample(u"gone"), nullptr);
    // The deleted measurement's variable is empty now.
    EXPECT_EQ(errors(), (std::vector<std::string>{"At line number 7:\r\nmeasurement $g not found\r\nfor function SetComment"}));
    EXPECT_TRUE(collections().modified());
}

TEST_F(ScriptTest, AddSpectrumIntoAnEmptyMeasurementTakesTheSourcesGridAndInstrument)
{
    Measurement* m = add(u"Reading", MeasurementKind::Sample, 2);
    // $m is bound through a wait, as a script gets its readings.
    run("WaitForMeasurement \"\" $m\n"
        "CreateMeasurement \"Target\" $n\n"
        "AddSpectrum $m 2 $n\n"
        "AddSpectrum $m 1 $n \"Named\"\n"
        "AddSpectrum $m 1 $n \"\"\n");
    script.step(*m);
    host->run_posted();
    EXPECT_TRUE(errors().empty());
    const Measurement* n = sample(u"Target");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(grid_of(*n), (WavelengthGrid{.first = kFirst, .last = kLast, .step = kStep}));
    EXPECT_EQ(text_view(n->manufacturer), u"Maker");
    EXPECT_EQ(text_view(n->model), u"Model 9");
    EXPECT_EQ(text_view(n->serial_number), "SN-1");
    EXPECT_EQ(text_view(n->reference_serial_number), "REF-2");
    EXPECT_EQ(text_view(n->software_version), "3.4");
    EXPECT_EQ(text_view(n->comment), u"from the instrument");
    ASSERT_EQ(n->spectrum_count(), 3);
    EXPECT_EQ(name_view(n->spectra[0]->header.name), u"Reading (2)");
    EXPECT_EQ(name_view(n->spectra[1]->header.name), u"Named");
    EXPECT_EQ(name_view(n->spectra[2]->header.name), u"SPIN");  // an empty string keeps the name
    for (int i = 0; i < kPoints; ++i)
        EXPECT_EQ(n->spectra[0]->values[i], m->spectra[1]->values[i]);
}

TEST_F(ScriptTest, SetValueCases)
{
    // A valid index is 0..15 and the count grows to index + 1, so 0x0f gives 16. With no index, or
    // with 16, the value goes to index 0. In the last case the comment VUZ-smp sends the value to
    // the thickness, and no custom value is counted.
    const struct {
        const char* statements;  // after $m is created
        int index;               // where the value lands; -1: the thickness
        double value;
        int count;
    } cases[] = {
        {"$x = 3\nSetValue $m 2.5 3", 3, 2.5, 4},
        {"SetValue $m 2.5", 0, 2.5, 1},
        {"SetValue $m 2.5 16", 0, 2.5, 1},   // no valid index: custom value 0
        {"SetValue $m 2.5 0x0f", 15, 2.5, 16},
        {"SetValue $m abc 2", 2, 0.0, 3},    // cannot be read: 0
        {"SetValue $m $bad= 2", 2, NAN, 3},  // no variable of that name
        {"SetValue $m $missing 1", 1, NAN, 2},
        {"Input \"p\" $t\nSetValue $m $t 3", 3, 1.5, 4},  // the text "1,5"
        {"Input \"p\" $t\nSetComment $m \"VUZ-smp\"\nSetValue $m $t 3", -1, 1.5, 0},
    };
    for (const auto& c : cases) {
        collections().reset();
        // Reassigned for every case, so an answer that an earlier case left unused never carries
        // over.
        ui.answers = {"1,5"};
        run(std::string("CreateMeasurement \"m\" $m\n") + c.statements + "\n");
        EXPECT_TRUE(errors().empty()) << c.statements;
        const Measurement* m = sample(u"m");
        ASSERT_NE(m, nullptr);
        const double got = c.index < 0 ? m->thickness : m->custom_values[c.index];
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(got)) << c.statements;
        else
            EXPECT_EQ(got, c.value) << c.statements;
        EXPECT_EQ(m->custom_value_count, c.count) << c.statements;
    }
}

TEST_F(ScriptTest, ErrorsNameTheLineAndTheScriptGoesOn)
{
    add(u"Two", MeasurementKind::Sample, 2);
    const struct {
        const char* statement;
        const char* message;
    } cases[] = {
        {"LinkToStandard $nope $std", "measurement $nope not found\r\nfor function LinkToStandard"},
        {"LinkToStandard $s $nope", "standard $nope not found\r\nfor function LinkToStandard"},
        {"LinkToStandard $txt $std", "measurement $txt not found\r\nfor function LinkToStandard"},
        {"AddSpectrum 1 2 $s", "Syntax error in AddSpectrum"},
        {"AddSpectrum $nope 1 $s", "measurement $nope not found\r\nfor function AddSpectrum"},
        {"AddSpectrum $m 1 $nope", "measurement $nope not found\r\nfor function AddSpectrum"},
        {"AddSpectrum $m 3 $s", "Spectrum 3 not found in $m\r\nfor function AddSpectrum"},
        {"AddSpectrum $m 0 $s", "Spectrum 0 not found in $m\r\nfor function AddSpectrum"},
        {"SetComment $nope \"c\"", "measurement $nope not found\r\nfor function SetComment"},
        {"SetComment $txt \"c\"", "measurement $txt not found\r\nfor function SetComment"},
        {"SetValue $nope 1", "measurement $nope not found\r\nfor function SetValue"},
        {"MinReflWl m 1 $w", "Syntax error in MinReflWl"},
        {"MinReflWl $nope 1 $w", "measurement $nope not found\r\nfor function MinReflWl"},
        {"MinReflWl $m 3 $w", "Spectrum 3 not found in $m\r\nfor function MinReflWl"},
        {"MinReflWl $m 0 $w", "Spectrum 0 not found in $m\r\nfor function MinReflWl"},
        {"MeasureMessage \"unterminated", "Syntax error in MeasureMessage"},
        {"WaitForMeasurement \"n\"", "Syntax error in WaitForMeasurement"},
        {"CreateMeasurement $s", "Syntax error in CreateMeasurement"},
        {"CreateStandard \"x\" y", "Syntax error in CreateStandard"},
        {"Input $t", "Syntax error in Input"},
        {"WLInput \"p\"", "Syntax error in WLInput"},
        {"SetComment $s noquote", "Syntax error in SetComment"},
        {"SetWavelength $nope", "variable $nope not found\r\nfor function SetWavelength"},
        {"SetWavelength $txt", "Syntax error in SetWavelength"},
        {"SetWavelength 5x", "Syntax error in SetWavelength"},
    };
    for (const auto& c : cases) {
        // ui.reported keeps growing across cases, so the count taken before the run shows that
        // each case adds exactly one report.
        const size_t before = errors().size();
        // $txt holds the empty text of an unanswered Input.
        run(std::string("WaitForMeasurement \"\" $m\nCreateStandard \"S\" $std\nCreateMeasurement \"s\" $s\n"
                        "Input \"p\" $txt\n") +
            c.statement + "\nCreateMeasurement \"after\" $after\n");
        script.step(*sample(u"Two"));
        host->run_posted();
        const std::vector<std::string> e = errors();
        ASSERT_EQ(e.size(), before + 1) << c.statement;
        EXPECT_EQ(e.back(), std::string("At line number 5:\r\n") + c.message) << c.statement;
        EXPECT_NE(sample(u"after"), nullptr) << c.statement;  // the next line ran
        EXPECT_EQ(host->status(0), "Script finished");
    }
}

TEST_F(ScriptTest, TheErrorReportIsCutAt4096Bytes)
{
    // The "At line number" prefix comes first and the whole report is cut to 4095 bytes, whatever
    // the message's length.
    const Result r = script_error("long.scr", 12, std::string(5000, 'x'));
    EXPECT_EQ(r.message().size(), 4095u);
    EXPECT_EQ(r.message().substr(0, 19), "At line number 12:\r");
}

TEST_F(ScriptTest, MinReflWlFindsTheFirstLowestValue)
{
    Measurement* m = add(u"M", MeasurementKind::Sample, 2);
    // Spectrum 2 is lowest at 550 nm (index 15); make 460 nm and 470 nm lower still, equal.
    m->spectra[1]->values[6] = m->spectra[1]->values[7] = 0.01;
    // MinReflWl on spectrum 2 finds the equal pair at 460 and 470 nm and keeps the first, 460.
    // Spectrum 1 is untouched and stays lowest at 550 nm. SetValue stores the two results as
    // custom values 0 and 1.
    run("WaitForMeasurement \"\" $m\nMinReflWl $m 2 $w\nMinReflWl $m 1 $v\nSetValue $m $w 0\nSetValue $m $v 1\n"
        "SetWavelength $w\n");
    script.step(*m);
    host->run_posted();
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(m->custom_values[0], 460.0);
    EXPECT_EQ(m->custom_values[1], 550.0);
    EXPECT_EQ(settings().wavelength, 460);
    EXPECT_EQ(host->status(2), "460 nm");  // no current sample: the wavelength alone

    // No value below 1000: the result is not set.
    for (int i = 0; i < kPoints; ++i)
        m->spectra[0]->values[i] = NAN;
    run("WaitForMeasurement \"\" $m\nMinReflWl $m 1 $w\nSetValue $m $w 0\n");
    script.step(*m);
    host->run_posted();
    EXPECT_TRUE(std::isnan(m->custom_values[0]));
}

TEST_F(ScriptTest, SetWavelengthClampsAndShowsTheCurrentSample)
{
    // 100 is raised to 350 and 0x400 = 1024 is lowered to 790. The typed "623,7" is read with a
    // comma as its point and becomes 623.
    Measurement* m = add(u"M", MeasurementKind::Sample, 1);
    for (int i = 0; i < kPoints; ++i)
        m->spectra[0]->values[i] = i == 15 ? 0.25 : 0.5;  // 25 % at 550 nm
    // Selecting the spectrum makes it the current sample, so the status shows its value next to
    // the wavelength.
    collections().select_spectrum(m->spectra[0], {});
    const struct {
        const char* statement;
        int wavelength;
    } cases[] = {
        {"SetWavelength 550", 550},
        {"SetWavelength 100", 350},
        {"SetWavelength 0x400", 790},
        {"$w = 400\nSetWavelength $w", 400},
        {"Input \"p\" $w\nSetWavelength $w", 623},  // the text "623,7"
    };
    // A single answer, used only by the last case, the one with Input.
    ui.answers = {"623,7"};
    for (const auto& c : cases) {
        run(std::string(c.statement) + "\n");
        EXPECT_EQ(settings().wavelength, c.wavelength) << c.statement;
        // The sample's value there in percent (beyond its grid as the record value rule extends it).
        const std::string value = format_fixed(100.0 * record_value_at(m->spectra[0], c.wavelength), 2);
        EXPECT_EQ(host->status(2), std::to_string(c.wavelength) + " nm : " + value) << c.statement;
    }
    run("SetWavelength 550\n");
    EXPECT_EQ(host->status(2), "550 nm : 25.00");
    EXPECT_TRUE(errors().empty());
}

TEST_F(ScriptTest, MessagesAndInput)
{
    ui.answers = {"first answer"};
    run("MeasureMessage \"Put the tile\\non the port\"\n"
        "Input \"How many?\" $a\n"
        "Input \"Again?\" $b\n"  // no answer: Cancel keeps the previous text
        "CreateMeasurement \"m\" $m\n"
        "SetComment $m \"x\"\n");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], (std::pair<int, std::string>{1, "Put the tile\non the port"}));
    EXPECT_EQ(ui.prompts, (std::vector<std::string>{"How many?|", "Again?|first answer"}));
}

TEST_F(ScriptTest, WaitForMeasurementNamesTheReadingAndBindsIt)
{
    ReadingsOptions options;
    // Runs that Readings closes are handed to the script, the path a real reading takes to end a
    // wait.
    options.run_closed = [this](Measurement& m) { script.measurement_arrived(m); };
    options.data_folder = ::testing::TempDir();
    Readings readings(collections(), current_colour_conditions, *host, options);
    ui.readings = &readings;

    run("MeasureMessage \"Measure the sample\"\nWaitForMeasurement \"Sample \xC0\" $s\nSetComment $s \"done\"\n");
    EXPECT_TRUE(script.running());
    EXPECT_TRUE(script.waiting_for_measurement());
    // At the wait, progress counts two of the three statements, the wait itself included.
    EXPECT_EQ(ui.done, 2);

    // Steps without a measurement, or with a wavelength, do not end the wait.
    script.step();
    script.wavelength_entered("500");
    host->run_posted();
    EXPECT_TRUE(script.waiting_for_measurement());

    MeasurementPtr result = make_measurement(kFirst, kLast, kStep);
    SpectrumRecord* r = spectrum_add(*result, -1, nullptr);
    r->geometry = settings().device_geometry;
    r->point_count = kPoints;
    for (int i = 0; i < kPoints; ++i)
        r->values[i] = 0.4;
    // The reading goes through the readings' closed run, ends the wait, and is named from the
    // script's text.
    readings.on_result(*result);
    host->run_posted();
    EXPECT_FALSE(script.running());
    Measurement* s = sample(u"Sample \u0410");  // the name's byte 0xC0 is code page 1251
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(text_view(s->comment), u"done");
    EXPECT_GE(ui.hides, 1);
    ASSERT_FALSE(ui.names.empty());
    EXPECT_EQ(ui.names.back(), std::nullopt);  // later readings take their own names

    // A measurement selected while an averaging run is open is not handed over.
    run("WaitForMeasurement \"x\" $s\n");
    Measurement* clicked = add(u"Clicked", MeasurementKind::Sample, 1);
    // While the run is open, a selected measurement is ignored. After close_run the same selection
    // ends the wait.
    collections().open_run(clicked);
    script.measurement_selected(*clicked);
    host->run_posted();
    EXPECT_TRUE(script.waiting_for_measurement());
    collections().close_run();
    script.measurement_selected(*clicked);
    host->run_posted();
    EXPECT_FALSE(script.running());

    // A measurement deleted before the posted step runs does not end the wait.
    run("WaitForMeasurement \"x\" $s\n");
    Measurement* doomed = add(u"Doomed", MeasurementKind::Sample, 1);
    script.measurement_arrived(*doomed);
    collections().delete_node(&doomed->header);
    host->run_posted();
    EXPECT_TRUE(script.waiting_for_measurement());
    script.cancel();
    // readings is destroyed at the end of this scope while ui lives on, so the link is cleared
    // first.
    ui.readings = nullptr;
}

TEST_F(ScriptTest, WavelengthInputWaitsForTheConfirmedText)
{
    settings().wavelength = 555;
    run("WLInput \"Which wavelength?\" $w\nSetWavelength $w\n");
    EXPECT_TRUE(script.waiting_for_wavelength());
    // The wavelength dialog opens at the current setting, 555.
    EXPECT_EQ(ui.wavelength_prompts, (std::vector<std::string>{"Which wavelength?|555"}));
    Measurement* m = add(u"M", MeasurementKind::Sample, 1);
    script.step(*m);  // a measurement does not end this wait
    EXPECT_TRUE(script.waiting_for_wavelength());
    script.wavelength_entered("600");
    host->run_posted();
    EXPECT_FALSE(script.running());
    EXPECT_EQ(settings().wavelength, 600);
}

TEST_F(ScriptTest, CancelDropsTheRestAndIgnoresPostedSteps)
{
    run("$a = 1\nWaitForMeasurement \"n\" $m\nCreateMeasurement \"never\" $x\n");
    ASSERT_TRUE(script.waiting_for_measurement());
    Measurement* m = add(u"M", MeasurementKind::Sample, 1);
    script.measurement_arrived(*m);  // posted, then cancelled before it runs
    // The posted arrival is dropped. The progress goes back to 0 even though the assignment and
    // the wait had run.
    script.cancel();
    host->run_posted();
    EXPECT_FALSE(script.running());
    EXPECT_FALSE(script.waiting_for_measurement());
    EXPECT_EQ(host->status(0), "Script cancelled");
    EXPECT_EQ(ui.done, 0);
    EXPECT_EQ(sample(u"never"), nullptr);
    EXPECT_EQ(script.variables().size(), 0u);
    EXPECT_EQ(ui.running.back(), false);
    // A new run starts cleanly after the cancel.
    run("CreateMeasurement \"again\" $x\n");
    EXPECT_NE(sample(u"again"), nullptr);
}

TEST_F(ScriptTest, Iso787CommentComputesTheStrength)
{
    ScopedColourState colour(true);
    Measurement* std_reading = add(u"StdRed", MeasurementKind::Sample, 1);
    Measurement* base = add(u"Base", MeasurementKind::Sample, 1);
    for (int i = 0; i < kPoints; ++i)
        base->spectra[0]->values[i] = 0.9;
    // The first wait binds $r to StdRed and the second $b to Base. Amounts 2 and 1 go to custom
    // values 0 and 1, and the comment then adds the strength as custom value 2.
    run("WaitForMeasurement \"\" $r\nWaitForMeasurement \"\" $b\n"
        "CreateStandard \"Std\" $std\nAddSpectrum $r 1 $std\n"
        "CreateMeasurement \"Smp\" $smp\nAddSpectrum $b 1 $smp\nAddSpectrum $r 1 $smp\nAddSpectrum $r 1 $smp\n"
        "LinkToStandard $smp $std\nSetValue $smp 2 0\nSetValue $smp 1 1\nSetComment $smp \"ISO 787-26\"\n");
    script.step(*std_reading);
    script.step(*base);
    host->run_posted();
    EXPECT_TRUE(errors().empty());
    const Measurement* smp = sample(u"Smp");
    ASSERT_NE(smp, nullptr);
    EXPECT_EQ(smp->custom_value_count, 3);
    // The sample reduction is the standard's: the strength is the ratio of the amounts, 100·2/1.
    EXPECT_NEAR(smp->custom_values[2], 200.0, 1e-9);
}

TEST_F(ScriptTest, RunReadsScriptNameFromTheProgramFolder)
{
    // The shipped scripts are listed from the program folder, and the one chosen runs.
    const std::vector<std::string> names = script_names();
    for (const char* shipped : {"iso787_26_tinting_strength.scr", "minimum_reflectance.scr", "standard_and_samples.scr"})
        EXPECT_NE(std::find(names.begin(), names.end(), shipped), names.end()) << shipped;
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_TRUE(script_names("/nonexistent").empty());
    // The chosen name is stored, and run() with no argument runs that script. This one starts with
    // a wavelength input.
    choose_script("minimum_reflectance.scr");
    ASSERT_TRUE(script.run());
    host->run_posted();
    EXPECT_TRUE(script.waiting_for_wavelength());
    EXPECT_EQ(ui.title, "minimum_reflectance.scr");
    script.cancel();
    // A stored name with no file behind it fails to start.
    copy_text(settings().script_name, std::string_view("no_such_script.scr"));
    EXPECT_FALSE(script.run());
}

TEST(ScriptList, ScriptFilesOfAFolderSorted)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) / ("script-list-" + std::to_string(::getpid()));
    // A folder named like a script, a bare ".scr", notes.txt and c.scr.bak are all left out. The
    // extension is matched in any case. Byte order puts the uppercase "A.SCR" before "b.scr".
    fs::create_directories(folder / "folder.scr");
    for (const char* name : {"b.scr", "A.SCR", "notes.txt", ".scr", "c.scr.bak"})
        std::ofstream(folder / name) << "$a = 1\n";
    EXPECT_EQ(script_names(folder.string()), (std::vector<std::string>{"A.SCR", "b.scr"}));
    fs::remove_all(folder);
}

// The fuzz target's seeds (the shipped scripts among them) run to their end here as well.
TEST(ScriptFuzzSeeds, EverySeedRunsToItsEnd)
{
    namespace fs = std::filesystem;
    const fs::path corpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/script";
    // The seed corpus is optional in a source tree, so its absence skips the test instead of
    // failing it.
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no seed corpus";
    ScopedCollections scoped_collections;
    ScopedRecordingHost host;
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        std::stringstream text;
        text << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        EXPECT_TRUE(run_script_harness(text.str(), *host, collections())) << entry.path();
        // Emptied between seeds, so one seed's measurements never reach the next.
        collections().reset();
        ++seeds;
    }
    // Guards against a corpus folder that exists but has almost no seeds in it.
    EXPECT_GE(seeds, 5);
}

} // namespace
