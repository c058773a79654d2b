// tintrack-cli measure: connects the instrument, calibrates when asked, takes one reading or an
// averaged run and adds the result to a CxF file, for labs that measure from scripts or a
// terminal. The operator is asked on the terminal (stderr and /dev/tty); without one, --yes
// confirms each step.
#include "cli/commands.h"

#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/host_services.h"
#include "base/number_text.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text_catalogue.h"
#include "cli/command_args.h"
#include "cli/command_session.h"
#include "cli/headless_host.h"
#include "cli/tsv_output.h"
#include "collections/document.h"
#include "colour/colour_conditions.h"
#include "colour/record_colour.h"
#include "device/connection.h"
#include "device/device_dialogs.h"
#include "exchange/exchange_files.h"
#include "measure/measurement.h"
#include "readings/readings.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;
// The longest wait for the end of a calibration. When it runs out before the instrument reports
// done or failed, the calibration counts as failed.
constexpr auto kCalibrationLimit = std::chrono::minutes(5);
// The base wait for one reading. The reading loop adds the average times the period in seconds;
// for example, an average of 5 and a period of 10 give 2 minutes plus 50 seconds.
constexpr auto kReadingLimit = std::chrono::minutes(2);

void usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: tintrack-cli measure [--driver FILE] [--port PORT] [--as standard|sample]\n"
                 "                            [--standard NAME] [--average N] [--period S] [--name NAME]\n"
                 "                            [--calibrate] [--yes] OUT.cxf\n"
                 "\n"
                 "Connects the instrument, calibrates when asked, takes a reading (or N readings averaged)\n"
                 "and adds the result to OUT.cxf: a new file is created, an existing one is read, extended\n"
                 "and saved whole. The spectra of the new measurement are printed as a table\n"
                 "'name<TAB>kind<TAB>spectrum<TAB>geometry<TAB>readings<TAB>L<TAB>a<TAB>b'.\n"
                 "\n"
                 "  --driver FILE       the driver: a path, or a file name in the program folder\n"
                 "                      (default: the \"Device name\" setting)\n"
                 "  --port PORT         the serial port, or the network address (default: the settings)\n"
                 "  --as KIND           file the result as a 'sample' (default) or a 'standard'\n"
                 "  --standard NAME     link the new sample to the standard NAME of OUT.cxf\n"
                 "  --average N         readings averaged, 1..100 (default: the \"Device average\" setting)\n"
                 "  --period S          seconds between the readings of a run, 0..600; with 0 each\n"
                 "                      further reading is confirmed (default: \"Device period\")\n"
                 "  --name NAME         the name of the new measurement\n"
                 "  --calibrate         calibrate first; the instrument's prompts are shown on stderr\n"
                 "  --yes               confirm every step without asking (needed without a terminal)\n"
                 "  --help              this text\n"
                 "\n"
                 "Exit codes: 0 done; 1 the connection, the calibration or a reading failed; 2 bad\n"
                 "arguments, a driver that does not load, or a file that cannot be read or written.\n");
}

// The options not given stay empty, so the settings keep their values for them. standard false
// means the result is filed as a sample.
struct Options {
    std::string driver;
    std::optional<std::string> port;
    bool standard = false;
    std::optional<int> average;
    std::optional<int> period;
    std::optional<std::string> name;
    std::optional<std::string> standard_name;  // the standard of OUT.cxf the new sample is linked to
    bool calibrate = false;
    bool yes = false;
    std::string out;
};

// Accepts ASCII digits only, with no sign or spaces, so "007" gives 7. At most 9 digits keeps the
// value below 1,000,000,000, so std::stoi cannot overflow an int. value is written before the
// range check, so it must be used only when the result is true.
bool whole_number(std::string_view t, int low, int high, int& value)
{
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    value = std::stoi(std::string(t));
    return value >= low && value <= high;
}

// 0 when the options are complete, -1 after the help text, else the exit code after saying why.
int parse(CommandArgs& args, Options& o)
{
    // --help ends parsing with -1, which cli_measure turns into exit code 0.
    while (args.next()) {
        if (args.is_help()) {
            usage(stdout);
            return -1;
        }
        const std::string option(args.current());
        std::string value;
        // For these options the next argument is their value. The comma expression first fetches
        // it, then asks whether fetching failed; args has already reported that failure, so only
        // the exit code is returned.
        const bool valued = option == "--driver" || option == "--port" || option == "--as" || option == "--average" ||
                            option == "--period" || option == "--standard" || option == "--name";
        if (valued && (args.value(option, value), args.failed()))
            return kExitBadArguments;
        if (option == "--driver") {
            o.driver = value;
        } else if (option == "--port") {
            o.port = value;
        } else if (option == "--as") {
            if (value != "standard" && value != "sample")
                return args.bad("--as takes 'standard' or 'sample', not '" + tsv_escape(value) + "'");
            o.standard = value == "standard";
        } else if (option == "--average" || option == "--period") {
            const bool average = option == "--average";
            int number = 0;
            // --average must be 1..100 and --period 0..600.
            if (!whole_number(value, average ? 1 : 0, average ? 100 : 600, number))
                return args.bad(option + " takes a whole number " + (average ? "1..100" : "0..600") + ", not '" +
                                tsv_escape(value) + "'");
            (average ? o.average : o.period) = number;
        } else if (option == "--standard") {
            o.standard_name = value;
        } else if (option == "--name") {
            // The length is counted in UTF-16 units and must stay below kNameCapacity, so at most
            // kNameCapacity - 1 units pass, as the message says.
            if (value.empty() || utf8_to_utf16(value).size() >= static_cast<size_t>(kNameCapacity))
                return args.bad("--name takes 1 to " + std::to_string(kNameCapacity - 1) + " characters");
            o.name = value;
        } else if (option == "--calibrate") {
            o.calibrate = true;
        } else if (option == "--yes") {
            o.yes = true;
        } else if (args.is_option()) {
            // Unknown options are refused here. The first plain argument becomes the output file
            // and a second one is an error.
            return args.unknown_option();
        } else if (o.out.empty()) {
            o.out = option;
        } else {
            return args.bad("one output file only ('" + tsv_escape(option) + "' is a second)");
        }
    }
    if (o.out.empty())
        return args.bad("the output file OUT.cxf is missing");
    // Both checks run after the loop, so the order of the options does not matter.
    if (o.standard_name && o.standard)
        return args.bad("--standard links a sample; it does not go with --as standard");
    return kExitOk;
}

// ---- the operator --------------------------------------------------------------------------

// Asks on the terminal: the question goes to stderr, the answer comes from the terminal.
class Operator {
public:
    // With --yes the terminal is never opened. Otherwise fopen may fail, for example without a
    // controlling terminal, which leaves tty_ null and makes every question unanswerable.
    explicit Operator(bool yes) : yes_(yes)
    {
        if (!yes_)
            tty_ = std::fopen("/dev/tty", "r");
    }
    ~Operator()
    {
        if (tty_)
            std::fclose(tty_);
    }
    // Copying is deleted because the object closes its FILE* in the destructor; two copies would
    // close it twice.
    Operator(const Operator&) = delete;
    Operator& operator=(const Operator&) = delete;

    // Whether the operator can answer: --yes, or a terminal.
    bool can_answer() const { return yes_ || tty_; }
    // Shows `prompt` and waits for Enter; true to go on.
    bool confirm(std::string_view prompt)
    {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(prompt.size()), prompt.data());
        // The prompt is printed even with --yes, so stderr still shows each step that was
        // confirmed.
        if (yes_)
            return true;
        std::fprintf(stderr, "Press Enter to continue. ");
        std::string line;
        return read_line(line);
    }
    // Shows `prompt` and reads a line; --yes answers with an empty line.
    bool ask(std::string_view prompt, std::string& answer)
    {
        std::fprintf(stderr, "%.*s: ", static_cast<int>(prompt.size()), prompt.data());
        if (yes_) {
            std::fprintf(stderr, "\n");
            answer.clear();
            return true;
        }
        return read_line(answer);
    }

private:
    // Collects characters up to a newline, which is not kept. Reaching EOF before a newline gives
    // false even when some text was read, and so does a missing terminal.
    bool read_line(std::string& line)
    {
        line.clear();
        if (!tty_)
            return false;
        for (int c; (c = std::fgetc(tty_)) != EOF;) {
            if (c == '\n')
                return true;
            line += static_cast<char>(c);
        }
        return false;
    }

    bool yes_;
    FILE* tty_ = nullptr;
};

// The host of the command: messages on stderr, the instrument's confirmations asked of the
// operator, and a loop that runs posted tasks and timers on this thread.
class CliHost : public HeadlessHost, public DeviceDialogs {
public:
    explicit CliHost(Operator& op) : operator_(op) {}

    // Only while a calibration is still running is an information box taken as a step to confirm.
    // A refusal sets operator_gone, which the calibration wait checks. Every other box is printed
    // and answered by refusing_answer.
    MessageAnswer message_box(std::string_view text, std::string_view, MessageIcon icon, MessageButtons buttons) override
    {
        // An information box while a calibration runs is an instruction to carry out.
        if (calibrating && icon == MessageIcon::Information && !calibration_done && !calibration_failed) {
            if (operator_.confirm(text))
                return MessageAnswer::Ok;
            operator_gone = true;
            return MessageAnswer::Cancel;
        }
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        return refusing_answer(buttons);
    }
    // Only status part 0 is looked at. It is compared with the catalogue texts of the current
    // language, and a match sets a flag that measure() polls in its waits. Nothing here clears a
    // flag once it is set.
    void status_text(int part, std::string_view text) override
    {
        if (part != 0)
            return;
        if (text == ::text("ConnectionCalibrationDone"))
            calibration_done = true;
        else if (text == ::text("ConnectionCalibrationFailedStatus"))
            calibration_failed = true;
        else if (text == ::text("ConnectionMeasureError"))
            reading_failed = true;
    }

    void info_box_open(std::string_view text, std::string_view) override
    {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    void info_box_close() override {}
    // --yes answers with an empty line. An ended terminal marks the operator as gone, as for a
    // refused calibration step.
    bool input_text(std::string_view, std::string_view prompt, std::string& value) override
    {
        if (operator_.ask(prompt, value))
            return true;
        operator_gone = true;
        return false;
    }

    // measure() sets this just around calibrate(), so information boxes shown at other times are
    // only printed.
    bool calibrating = false;
    bool calibration_done = false;
    bool calibration_failed = false;
    bool reading_failed = false;
    bool operator_gone = false;  // the terminal ended before an answer: the calibration stops

private:
    Operator& operator_;
};

// ---- the file ------------------------------------------------------------------------------

void print_measurement(const Measurement& m, const ColourConditions& cc)
{
    std::printf("name\tkind\tspectrum\tgeometry\treadings\tL\ta\tb\n");
    const std::string name = tsv_escape(utf16_to_utf8(name_view(m.header.name)));
    const char* kind = m.header.kind == MeasurementKind::Standard ? "standard" : "sample";
    // One line per spectrum under a single header line. A spectrum whose L*a*b* cannot be computed
    // gets NaN in all three columns, which tsv_number formats.
    for (int i = 0; i < m.spectrum_count(); ++i) {
        const SpectrumRecord* s = m.spectra[i];
        Lab lab{NAN, NAN, NAN};
        if (!record_lab(s, lab, cc))
            lab = {NAN, NAN, NAN};
        std::printf("%s\t%s\t%s\t%d\t%d\t%s\t%s\t%s\n", name.c_str(), kind,
                    tsv_escape(utf16_to_utf8(name_view(s->header.name))).c_str(), s->geometry, s->reading_count,
                    tsv_number(lab.L).c_str(), tsv_number(lab.a).c_str(), tsv_number(lab.b).c_str());
    }
}

int measure(const Options& o)
{
    Operator op(o.yes);
    // This check comes before anything is loaded or connected, because without a terminal or --yes
    // the calibration prompts could not be confirmed.
    if (o.calibrate && !op.can_answer()) {
        std::fprintf(stderr, "tintrack-cli measure: calibrating needs a terminal or --yes\n");
        return kExitBadArguments;
    }

    const CommandSession session("measure", {.load_settings = true, .illuminant_folder = program_folder()});
    Settings& s = settings();
    std::string folder = program_folder();
    // The driver path is split at its last slash: "/opt/d/x.drv" gives folder "/opt/d" and file
    // "x.drv", "/x.drv" gives folder "/", and a bare name stays in the program folder. An empty
    // file part, from no --driver or a trailing slash, falls back to the device name setting.
    std::string file = o.driver;
    if (const size_t slash = o.driver.rfind('/'); slash != std::string::npos) {
        folder = slash == 0 ? "/" : o.driver.substr(0, slash);
        file = o.driver.substr(slash + 1);
    }
    if (file.empty())
        file = std::string(s.device_name, strnlen(s.device_name, sizeof s.device_name));
    copy_text(s.device_name, file);
    if (o.port) {
        // The port is converted from UTF-8 through UTF-16 to CP1251 and written to both the serial
        // port and the network address fields, since one option serves both.
        const std::string cp1251 = utf16_to_cp1251(utf8_to_utf16(*o.port));
        copy_text(s.device_port, cp1251);
        copy_text(s.device_address, cp1251);
    }
    if (o.average)
        s.device_average = *o.average;
    // The store may hold any number: the run multiplies it into its timer and its wait.
    s.device_period = device_period_seconds(o.period ? *o.period : s.device_period);
    s.device_auto = 0;      // one try; a failed connection is reported
    s.backup_measure = 0;   // the output file is the record of this run
    s.beep = 0;

    Document doc;
    if (!load_existing(session, doc, o.out))
        return kExitBadArguments;
    Collections& c = doc.collections();
    c.clear_modified();  // what the file holds is saved only with something new
    Measurement* linked_standard = nullptr;
    if (o.standard_name) {
        linked_standard = c.find_standard(utf8_to_utf16(*o.standard_name));
        if (!linked_standard) {
            session.say("'" + tsv_escape(o.out) + "' holds no standard '" + tsv_escape(*o.standard_name) + "'");
            return kExitBadArguments;
        }
        s.search_standard = 0;  // the standard named wins over the search for the closest
    }

    // Ownership of the host moves into the guard. h stays usable until the guard is destroyed at
    // the end of measure().
    auto owned_host = std::make_unique<CliHost>(op);
    CliHost& h = *owned_host;
    HostGuard host_guard(std::move(owned_host));
    // This is the only use of --as standard: the standards root is clicked before the readings
    // object is built.
    if (o.standard)
        c.click(&c.standards_root(), {});

    Measurement* result = nullptr;
    const auto report = [](const Result& r) { std::fprintf(stderr, "%s\n", result_text(r).c_str()); };
    ReadingsOptions ro;
    // The finished measurement is kept here. A non-null result ends the reading loop and enables
    // the linking and the printed table.
    ro.run_closed = [&result](Measurement& m) { result = &m; };
    ro.report = report;
    Readings readings(doc, h, ro);
    if (o.name)
        readings.set_script_name(utf8_to_utf16(*o.name));

    ConnectionOptions co;
    co.driver_folder = folder;
    co.readings = &readings;
    co.dialogs = &h;
    // A lambda, so the connection gets the document's conditions at the time of each call.
    co.conditions = [&doc] { return doc.conditions(); };
    co.report = report;
    int rc = kExitOk;
    {
        // The connection lives only in this block, so it is shut down and destroyed before the
        // file is saved.
        Connection connection(h, co);
        connection.start();
        // No driver after start() means the driver file did not load. This returns 2 without
        // saving anything.
        if (!connection.driver()) {
            session.say("the driver '" + tsv_escape(folder + "/" + file) + "' does not load (see 'tintrack-cli drivers')");
            return kExitBadArguments;
        }
        // A failed connection does not return: rc 1 skips the calibration and the readings, and
        // the file is still saved if it was modified.
        if (!connection.connect_now()) {
            session.say("the instrument does not answer");
            rc = kExitFailed;
        }
        // The instrument answers the conditions it cannot take with its own: those are taken first.
        h.run_until([] { return true; }, std::chrono::seconds(0));
        if (rc == kExitOk && o.calibrate) {
            h.calibrating = true;
            connection.calibrate();
            // run_until gives false when the limit passes before the predicate holds. A missing
            // terminal answer is reported before a failure or a timeout.
            const bool ended = h.run_until(
                [&] { return h.calibration_done || h.calibration_failed || h.operator_gone; }, kCalibrationLimit);
            if (h.operator_gone) {
                session.say("the calibration stopped: the terminal gave no answer");
                rc = kExitFailed;
            } else if (!ended || h.calibration_failed) {
                session.say("the calibration failed");
                rc = kExitFailed;
            }
            h.calibrating = false;
        }
        // The setting may hold any number, so it is clamped before it prompts or scales the wait.
        // For example, 0 becomes 1.
        const int average = std::clamp(s.device_average, 1, 100);
        // taken is the number of readings of the run filed so far. The loop ends when the run
        // closes and sets result, or when rc records a failure.
        for (int taken = 0; rc == kExitOk && !result;) {
            // With a period of 0 each further reading is confirmed and started by its own
            // measure() call. With a period, only the first call is made and the run continues on
            // its own timer.
            if (taken > 0 && s.device_period == 0 &&
                !op.confirm("Reading " + std::to_string(taken + 1) + " of " + std::to_string(average))) {
                rc = kExitFailed;
                break;
            }
            // Counted before: a synchronous instrument files its reading inside measure().
            const int before = c.in_progress_readings();
            if (taken == 0 || s.device_period == 0)
                connection.measure();
            // With a period of 0 the wait also ends when the count of readings changes, so the
            // next reading can be asked for. For example, an average of 3 with a period of 20
            // allows 2 minutes plus 60 seconds.
            const bool answered = h.run_until(
                [&] {
                    return result || h.reading_failed || !connection.connected() ||
                           (s.device_period == 0 && c.in_progress_readings() != before);
                },
                kReadingLimit + std::chrono::seconds(static_cast<long>(average) * s.device_period));
            // A lost connection counts as a failure only when no result arrived, since the
            // instrument may disconnect after closing the run.
            if (!answered || h.reading_failed || (!result && !connection.connected())) {
                session.say(!answered ? "no reading came" : h.reading_failed ? "the reading failed" : "the connection was lost");
                rc = kExitFailed;
            }
            taken = c.in_progress_readings();
        }
        connection.shutdown();
    }

    if (result && linked_standard)
        c.link_sample(result, linked_standard);
    // Whatever was measured is kept, also the readings of an unfinished run.
    if (c.modified() && !session.save(doc, o.out, static_cast<int>(SaveFilter::Cxf2))) {
        session.say("'" + tsv_escape(o.out) + "' not written");
        rc = kExitBadArguments;
    }
    // The table is printed after saving and whether or not the save worked, using the document's
    // current conditions.
    if (result)
        print_measurement(*result, doc.conditions());
    return rc;
}

} // namespace

// parse returns -1 for --help, which becomes exit code 0. Any other non-zero value is already the
// exit code after the reason was given.
int cli_measure(int argc, char** argv)
{
    Options o;
    CommandArgs args("measure", argc, argv);
    if (const int rc = parse(args, o); rc != 0)
        return rc < 0 ? kExitOk : rc;
    return measure(o);
}
