// tintrack-cli script: runs a measurement script headless. Each wait for a measurement takes a
// reading with the instrument (connected at the first one); Input and WLInput take their answers
// line by line from --answers or from the terminal; operator messages, errors and the script's
// status go to stderr with their line numbers. Whatever the collections hold at the end is saved
// to OUT.cxf, also after an error, so that nothing measured is lost.
#include "cli/commands.h"

#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/host_services.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text_catalogue.h"
#include "cli/command_args.h"
#include "cli/command_session.h"
#include "cli/headless_host.h"
#include "cli/tsv_output.h"
#include "collections/document.h"
#include "colour/colour_conditions.h"
#include "device/connection.h"
#include "device/device_dialogs.h"
#include "exchange/exchange_files.h"
#include "measure/measurement.h"
#include "readings/readings.h"
#include "script/script.h"
#include "script/script_host.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;
constexpr auto kReadingLimit = std::chrono::minutes(2);
// Statements that wait for nothing run at once; a script that runs this long without waiting is stuck.
constexpr auto kStatementsLimit = std::chrono::minutes(10);

void usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: tintrack-cli script [--driver FILE] [--answers FILE] FILE.scr OUT.cxf\n"
                 "\n"
                 "Runs the measurement script FILE.scr without a screen. Each WaitForMeasurement takes a\n"
                 "reading with the instrument (connected at the first one); Input and WLInput read their\n"
                 "answers line by line from --answers, else from the terminal. Operator messages, errors\n"
                 "and the script's status are shown on stderr with their line numbers. At the end (also\n"
                 "after an error) the standards and samples are saved to OUT.cxf: an existing file is read\n"
                 "first and saved whole. The measurements are then printed as a table\n"
                 "'name<TAB>kind<TAB>spectra<TAB>standard'.\n"
                 "\n"
                 "  --driver FILE       the driver: a path, or a file name in the program folder\n"
                 "                      (default: the \"Device name\" setting)\n"
                 "  --answers FILE      the answers to Input and WLInput, one per line\n"
                 "  --help              this text\n"
                 "\n"
                 "Exit codes: 0 the script ran without an error; 1 the script reported an error, a reading\n"
                 "failed or an answer was missing; 2 bad arguments, a script or file that cannot be read, a\n"
                 "driver that does not load, or OUT.cxf that cannot be written.\n");
}

struct Options {
    std::string driver;
    std::string answers;
    std::string script;
    std::string out;
};

// 0 when the options are complete, -1 after the help text, else the exit code after saying why.
int parse(CommandArgs& args, Options& o)
{
    while (args.next()) {
        if (args.is_help()) {
            usage(stdout);
            return -1;
        }
        if (args.value("--driver", o.driver) || args.value("--answers", o.answers)) {
            if (args.failed())
                return kExitBadArguments;
        } else if (args.is_option()) {
            return args.unknown_option();
        } else if (o.script.empty()) {
            o.script = args.current();
        } else if (o.out.empty()) {
            o.out = args.current();
        } else {
            return args.bad("one script and one output file only ('" + tsv_escape(args.current()) + "' is a third)");
        }
    }
    if (o.script.empty() || o.out.empty())
        return args.bad(std::string(o.script.empty() ? "the script FILE.scr" : "the output file OUT.cxf") + " is missing");
    return kExitOk;
}

// The operator's answers: the lines of --answers, else the terminal, else none.
class Answers {
public:
    Answers() = default;
    ~Answers()
    {
        if (file_)
            std::fclose(file_);
    }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    // False when the file cannot be opened.
    bool open(const std::string& path)
    {
        from_file_ = !path.empty();
        file_ = std::fopen(from_file_ ? path.c_str() : "/dev/tty", "r");
        return file_ || !from_file_;
    }
    // Shows `prompt` on stderr and reads the next answer; false when there is none left.
    bool next(std::string_view prompt, std::string& answer)
    {
        std::fprintf(stderr, "%.*s: ", static_cast<int>(prompt.size()), prompt.data());
        answer.clear();
        bool got = false;
        for (int c; file_ && (c = std::fgetc(file_)) != EOF;) {
            got = true;
            if (c == '\n')
                break;
            answer += static_cast<char>(c);
        }
        if (!answer.empty() && answer.back() == '\r')
            answer.pop_back();
        if (from_file_)
            std::fprintf(stderr, "%s\n", got ? answer.c_str() : "(no answer)");
        else if (!got)
            std::fprintf(stderr, "(no answer)\n");
        return got;
    }

private:
    FILE* file_ = nullptr;
    bool from_file_ = false;
};

void print_text(std::string_view prefix, std::string_view text)
{
    std::string t(text);
    for (size_t at; (at = t.find("\r\n")) != std::string::npos;)
        t.replace(at, 2, "\n");
    std::fprintf(stderr, "%.*s%s\n", static_cast<int>(prefix.size()), prefix.data(), t.c_str());
}

// The host of the command: messages and the script's status on stderr, answers from Answers,
// and a loop that runs posted tasks and timers on this thread.
class CliScriptHost : public HeadlessHost, public DeviceDialogs, public ScriptHost {
public:
    explicit CliScriptHost(Answers& answers) : answers_(answers) {}

    // ---- host services
    MessageAnswer message_box(std::string_view text, std::string_view, MessageIcon, MessageButtons buttons) override
    {
        print_text("", text);
        return refusing_answer(buttons);
    }
    void status_text(int part, std::string_view text) override
    {
        if (part == 0 && text == ::text("ConnectionMeasureError"))
            reading_failed = true;
        if ((part == 0 && (text == "Script finished" || text == "Script cancelled")) || part == 2)
            print_text("", text);
    }

    // ---- the instrument's dialogs
    void info_box_open(std::string_view text, std::string_view) override { print_text("", text); }
    void info_box_close() override {}
    bool input_text(std::string_view, std::string_view prompt, std::string& value) override
    {
        return answers_.next(prompt, value);
    }

    // ---- the script's operator
    void message_title(std::string_view) override {}
    void show_message(int line, std::string_view text) override
    {
        print_text("line " + std::to_string(line) + ": ", text);
    }
    void hide_message() override {}
    bool input_text(std::string_view prompt, std::string& text) override
    {
        std::string answer;
        if (!answers_.next(prompt, answer))
            return false;  // as Cancel: the previous text stays
        text = answer;
        return true;
    }
    void open_wavelength_input(std::string_view prompt, int) override { wavelength_prompt = prompt; }
    void measurement_name(std::optional<std::u16string> name) override
    {
        if (readings)
            readings->set_script_name(std::move(name));
    }
    void script_running(bool) override {}
    void progress(int, int) override {}
    void refresh_views() override {}
    void report_error(const Result& error) override
    {
        ++script_errors;
        print_text(error.caption() + ": ", error.message());
    }

    Readings* readings = nullptr;
    int runs_closed = 0;  // averaging runs complete: each is a measurement for the script
    int script_errors = 0;
    bool reading_failed = false;
    std::string wavelength_prompt;

private:
    Answers& answers_;
};

void print_collections(const Collections& c)
{
    std::printf("name\tkind\tspectra\tstandard\n");
    const auto row = [](const Measurement& m, const char* kind) {
        const std::string standard =
            m.linked_standard ? tsv_escape(utf16_to_utf8(name_view(m.linked_standard->header.name))) : "";
        std::printf("%s\t%s\t%d\t%s\n", tsv_escape(utf16_to_utf8(name_view(m.header.name))).c_str(), kind,
                    m.spectrum_count(), standard.c_str());
    };
    for (const Measurement* m : c.standards())
        row(*m, "standard");
    for (const Measurement* m : c.samples())
        row(*m, "sample");
}

// The instrument, connected when the script first waits for a measurement.
class Instrument {
public:
    Instrument(const std::string& driver, CliScriptHost& host, Readings& readings, Document& doc,
               const CommandSession& session)
        : host_(host), readings_(readings), doc_(doc), session_(session)
    {
        folder_ = program_folder();
        file_ = driver;
        if (const size_t slash = driver.rfind('/'); slash != std::string::npos) {
            folder_ = slash == 0 ? "/" : driver.substr(0, slash);
            file_ = driver.substr(slash + 1);
        }
    }
    ~Instrument()
    {
        if (connection_)
            connection_->shutdown();
    }

    // Takes readings until a run is complete (its measurement goes to the script); 0, or the exit
    // code of the failure.
    int take_reading()
    {
        Settings& s = settings();
        if (!connection_) {
            if (file_.empty())
                file_ = std::string(text_view(s.device_name, sizeof s.device_name));
            copy_text(s.device_name, file_);
            ConnectionOptions co;
            co.driver_folder = folder_;
            co.readings = &readings_;
            co.dialogs = &host_;
            co.conditions = [this] { return doc_.conditions(); };
            co.report = [](const Result& r) { print_text("", result_text(r)); };
            connection_ = std::make_unique<Connection>(host_, co);
            connection_->start();
            if (!connection_->driver()) {
                session_.say("the driver '" + tsv_escape(folder_ + "/" + file_) +
                             "' does not load (see 'tintrack-cli drivers')");
                return kExitBadArguments;
            }
            if (!connection_->connect_now()) {
                session_.say("the instrument does not answer");
                return kExitFailed;
            }
            // The instrument answers the conditions it cannot take with its own: those are taken first.
            host_.run_until([] { return true; }, std::chrono::seconds(0));
        }
        if (!connection_->driver() || !connection_->connected())
            return kExitFailed;
        Collections& c = doc_.collections();
        const int average = std::clamp(s.device_average, 1, 100);
        const int closed = host_.runs_closed;
        for (int taken = 0; host_.runs_closed == closed;) {
            const int before = c.in_progress_readings();
            if (taken == 0 || s.device_period == 0)
                connection_->measure();
            const bool answered = host_.run_until(
                [&] {
                    return host_.runs_closed != closed || host_.reading_failed || !connection_->connected() ||
                           (s.device_period == 0 && c.in_progress_readings() != before);
                },
                kReadingLimit + std::chrono::seconds(static_cast<long>(average) * s.device_period));
            if (!answered || host_.reading_failed || (host_.runs_closed == closed && !connection_->connected())) {
                session_.say(!answered              ? "no reading came"
                             : host_.reading_failed ? "the reading failed"
                                                    : "the connection was lost");
                host_.reading_failed = false;
                return kExitFailed;
            }
            taken = c.in_progress_readings();
        }
        return kExitOk;
    }

private:
    CliScriptHost& host_;
    Readings& readings_;
    Document& doc_;
    const CommandSession& session_;
    std::string folder_;
    std::string file_;
    std::unique_ptr<Connection> connection_;
};

int run_script(const Options& o)
{
    Answers answers;
    if (!answers.open(o.answers)) {
        std::fprintf(stderr, "tintrack-cli script: the answers '%s' cannot be read\n", tsv_escape(o.answers).c_str());
        return kExitBadArguments;
    }
    std::optional<ScriptStatements> statements = read_script_file(o.script);
    if (!statements) {
        std::fprintf(stderr, "tintrack-cli script: the script '%s' cannot be read\n", tsv_escape(o.script).c_str());
        return kExitBadArguments;
    }

    const CommandSession session("script", {.load_settings = true, .illuminant_folder = program_folder()});
    Settings& s = settings();
    s.device_auto = 0;     // one try; a failed connection is reported
    s.backup_measure = 0;  // the output file is the record of this run
    s.beep = 0;
    Document doc;
    if (!load_existing(session, doc, o.out))
        return kExitBadArguments;
    Collections& c = doc.collections();
    c.clear_modified();  // what the file holds is saved only with something new

    auto owned_host = std::make_unique<CliScriptHost>(answers);
    CliScriptHost& h = *owned_host;
    HostGuard host_guard(std::move(owned_host));

    int rc = kExitOk;
    {
        Script script(h, h, doc);
        ReadingsOptions ro;
        ro.run_closed = [&script, &h](Measurement& m) {
            ++h.runs_closed;
            script.measurement_arrived(m);
        };
        ro.report = [](const Result& r) { print_text("", result_text(r)); };
        Readings readings(doc, h, ro);
        h.readings = &readings;
        Instrument instrument(o.driver, h, readings, doc, session);

        const std::string name = o.script.substr(o.script.rfind('/') + 1);
        if (!script.run_statements(std::move(*statements), name))
            session.say("'" + tsv_escape(o.script) + "' holds no statement");
        while (script.running()) {
            if (!h.run_until([&] { return !script.running() || script.waiting_for_measurement() ||
                                          script.waiting_for_wavelength(); },
                             kStatementsLimit)) {
                session.say("the script does not end");
                rc = kExitFailed;
                script.cancel();
                break;
            }
            if (script.waiting_for_wavelength()) {
                std::string answer;
                if (!answers.next(h.wavelength_prompt, answer)) {
                    session.say("no wavelength was given");
                    rc = kExitFailed;
                    script.cancel();
                    break;
                }
                script.wavelength_entered(answer);
            } else if (script.waiting_for_measurement()) {
                if (const int taken = instrument.take_reading(); taken != kExitOk) {
                    rc = std::max(rc, taken);
                    script.cancel();
                    break;
                }
            }
        }
        h.readings = nullptr;
    }
    if (rc == kExitOk && h.script_errors > 0)
        rc = kExitFailed;

    // Whatever was measured is kept, also after an error.
    if (c.modified() && !session.save(doc, o.out, static_cast<int>(SaveFilter::Cxf2))) {
        session.say("'" + tsv_escape(o.out) + "' not written");
        rc = kExitBadArguments;
    }
    print_collections(c);
    return rc;
}

} // namespace

int cli_script(int argc, char** argv)
{
    Options o;
    CommandArgs args("script", argc, argv);
    if (const int rc = parse(args, o); rc != 0)
        return rc < 0 ? kExitOk : rc;
    return run_script(o);
}
