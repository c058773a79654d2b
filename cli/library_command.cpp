// tintrack-cli library: the library of standards from the command line: import files into it,
// list and show its standards, find those nearest a colour, export them, and see and restore the
// versions of one.
#include "cli/commands.h"

#include "app/document_service.h"
#include "base/encoding.h"
#include "base/number_text.h"
#include "cli/command_args.h"
#include "cli/command_session.h"
#include "cli/csv_input.h"
#include "cli/measurement_lines.h"
#include "cli/tsv_output.h"
#include "collections/document.h"
#include "exchange/exchange_files.h"
#include "library/library_store.h"
#include "library/standard_codec.h"
#include "measure/grid.h"
#include "measure/stated_colour.h"
#include "recipe/colorant_db.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Every failure uses the one code 2, as the exit-code paragraph of the usage text states.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 2;
// The default number of standards listed by search when --top is not given.
constexpr int kDefaultTop = 5;

void usage(FILE* out)
{
    // The single %s takes kPercentOptionUsage, which is inserted before the --help line.
    std::fprintf(out,
                 "Usage: tintrack-cli library [--db LOCATION] import FILE...\n"
                 "       tintrack-cli library [--db LOCATION] list\n"
                 "       tintrack-cli library [--db LOCATION] [conditions] show NAME\n"
                 "       tintrack-cli library [--db LOCATION] [conditions] search (--lab L,a,b |\n"
                 "                            --spectrum FILE.csv COLUMN) [--top N] [--percent]\n"
                 "       tintrack-cli library [--db LOCATION] export [--cxf3] OUT\n"
                 "       tintrack-cli library [--db LOCATION] history NAME\n"
                 "       tintrack-cli library [--db LOCATION] restore NAME VERSION\n"
                 "\n"
                 "The library of standards: every standard by name with all its versions.\n"
                 "  import   reads each FILE (any format the program opens) and saves its standards into the\n"
                 "           library, one transaction per file (a standard that is the same as the stored one\n"
                 "           adds no version). Prints a header, then file<TAB>standards<TAB>saved<TAB>unchanged\n"
                 "           per file. A missing file or one of no known format stops the import before\n"
                 "           anything is saved; one that cannot be read or holds no standards stops it there\n"
                 "           (the files before it stay imported).\n"
                 "  list     the current standards by name, in the lines 'tintrack-cli list' prints.\n"
                 "  show     one standard as list prints it, then Lab<TAB>L<TAB>a<TAB>b of its first\n"
                 "           spectrum under the conditions.\n"
                 "  search   the standards nearest a colour by dE2000 under the conditions: a header, then\n"
                 "           name<TAB>dE00<TAB>L<TAB>a<TAB>b<TAB>source, nearest first. The colour is\n"
                 "           given as L*a*b* or as the spectrum COLUMN of a CSV table (nm,COLUMN,...).\n"
                 "  export   writes the current standards to OUT in the format of its extension, as\n"
                 "           'tintrack-cli convert' does.\n"
                 "  history  a header, then one line per version of the standard, oldest first:\n"
                 "           version<TAB>state<TAB>user<TAB>host<TAB>time<TAB>change<TAB>source\n"
                 "           (state saved or deleted, time in UTC).\n"
                 "  restore  makes VERSION of the standard current again as a new version (undeleting it)\n"
                 "           and prints name<TAB>new version.\n"
                 "\n"
                 "  --db LOCATION         an SQLite file, or postgresql://... for a shared server\n"
                 "                        (default: library.sqlite in the user's data folder)\n"
                 "  --illuminant NAME     illuminant by its name or short name (default: the settings)\n"
                 "  --observer NAME       CIE1931 (2 degrees) or CIE1964 (10 degrees)\n"
                 "  --weighting MODE      sum, e308-table5 or e308-table6\n"
                 "  --illuminant-dir DIR  folder of the *.ill files (default: the program folder)\n"
                 "  --top N               search: how many standards (default 5)\n"
                 "  --cxf3                export: CxF 3 instead of CxF version 2 for .cxf\n"
                 "%s"
                 "  --help                this text\n"
                 "\n"
                 "Exit codes: 0 done, 2 bad arguments, a file that cannot be read or written, a standard\n"
                 "or version the library does not hold, or a library that cannot be opened or written.\n",
                 kPercentOptionUsage);
}

// Options may come before or after the action. parse only collects them and then checks which of
// them suit the chosen action.
struct LibraryOptions {
    std::string db;
    // Records that --db was given, so that cli_library parses the location instead of using
    // library_location_default.
    bool has_db = false;
    std::vector<std::string> operands;  // the action, then its operands
    ConditionNames conditions;
    std::string illuminant_dir;
    std::string lab_text;
    std::string spectrum_file, spectrum_column;
    // parse requires exactly one of these flags for search and neither for any other action.
    bool has_lab = false, has_spectrum = false;
    int top = kDefaultTop;
    bool cxf3 = false;
    bool percent = false;
};

// The whole text must be consumed. "12x", "" and values out of int64_t range all fail, and "+5"
// fails because from_chars takes no plus sign. "-3" parses, so callers check the range themselves.
bool parse_int(std::string_view text, int64_t& out)
{
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// 0 when parsed, -1 after the help text, else the exit code after saying why.
int parse(CommandArgs& args, LibraryOptions& o)
{
    // Each recognised option stores its value. Anything that is neither an option nor help is
    // appended to the operands in order, the first one being the action.
    while (args.next()) {
        if (args.is_help()) {
            usage(stdout);
            return -1;
        }
        std::string top;
        // args.value is true when the argument is this option; failed() then tells whether its
        // value was missing.
        if (args.value("--db", o.db)) {
            if (args.failed())
                return kExitFailed;
            o.has_db = true;
        } else if (args.value("--illuminant", o.conditions.illuminant) ||
            args.value("--observer", o.conditions.observer) || args.value("--weighting", o.conditions.weighting) ||
            args.value("--illuminant-dir", o.illuminant_dir)) {
            if (args.failed())
                return kExitFailed;
        } else if (args.value("--lab", o.lab_text)) {
            if (args.failed())
                return kExitFailed;
            o.has_lab = true;
        } else if (args.value("--spectrum", o.spectrum_file)) {
            if (args.failed())
                return kExitFailed;
            // The column follows the file.
            if (!args.next())
                return args.bad("--spectrum takes a CSV file and the name of its column");
            o.spectrum_column = std::string(args.current());
            o.has_spectrum = true;
        } else if (args.value("--top", top)) {
            if (args.failed())
                return kExitFailed;
            int64_t n = 0;
            // --top must be a whole number from 1 to 100000. For example, "0", "abc" and "1e3" are
            // all refused.
            if (!parse_int(top, n) || n < 1 || n > 100000)
                return args.bad("--top takes a count of 1 or more, not '" + tsv_escape(top) + "'");
            o.top = static_cast<int>(n);
        } else if (args.flag("--cxf3")) {
            o.cxf3 = true;
        } else if (args.flag("--percent")) {
            o.percent = true;
        } else if (args.is_option()) {
            return args.unknown_option();
        } else {
            o.operands.emplace_back(args.current());
        }
    }
    // An empty operand list means no action was named, so parsing fails here.
    if (o.operands.empty())
        return args.bad("what to do, please: import, list, show, search, export, history or restore");
    const std::string& action = o.operands[0];
    // The number of operands after the action word.
    const size_t given = o.operands.size() - 1;
    struct Arity {
        const char* action;
        size_t least, most;
        const char* operands;
    };
    // The operand count each action accepts. size_t(-1) puts no upper limit on import. Search
    // takes no operands because its colour comes from --lab or --spectrum.
    static constexpr Arity kArities[] = {
        {"import", 1, size_t(-1), "one file or more"}, {"list", 0, 0, "nothing more"},
        {"show", 1, 1, "the name of a standard"},      {"search", 0, 0, "--lab or --spectrum"},
        {"export", 1, 1, "one file to write"},         {"history", 1, 1, "the name of a standard"},
        {"restore", 2, 2, "a name and a version"},
    };
    const Arity* arity = nullptr;
    for (const Arity& a : kArities)
        if (action == a.action)
            arity = &a;
    if (!arity)
        return args.bad("unknown action '" + tsv_escape(action) +
                        "' (import, list, show, search, export, history or restore)");
    // For example, "restore Blue" has given = 1, which is below least = 2, so it fails with
    // "restore takes a name and a version".
    if (given < arity->least || given > arity->most)
        return args.bad(action + " takes " + arity->operands);
    // The equality rejects both cases: both options given, or neither given.
    if (action == "search" && o.has_lab == o.has_spectrum)
        return args.bad("search takes either --lab L,a,b or --spectrum FILE.csv COLUMN");
    if (action != "search" && (o.has_lab || o.has_spectrum))
        return args.bad("--lab and --spectrum are for search");
    // Returns 0 only after the checks above, so LibraryRun::run can index operands[1] and
    // operands[2] for the actions that take them.
    return 0;
}

// "L,a,b" as three numbers.
bool parse_lab(const std::string& text, Lab& lab)
{
    // The first two numbers end at a comma, and the third runs to the end of the text. "50,10"
    // fails because there is no second comma, and in "1,2,3,4" the last part is "3,4".
    double v[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = i < 2 ? text.find(',', start) : text.size();
        if (comma == std::string::npos || !parse_number(std::string_view(text).substr(start, comma - start), v[i]))
            return false;
        start = comma + 1;
    }
    lab = {v[0], v[1], v[2]};
    // Any non-finite number that parse_number may produce is refused here, after all three parts
    // have parsed.
    return std::isfinite(lab.L) && std::isfinite(lab.a) && std::isfinite(lab.b);
}

// Formats as ISO 8601 UTC, for example "2000-01-01T00:00:00Z".
std::string utc_text(int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    char text[32] = {};
    // If gmtime_r cannot convert the time, or strftime writes nothing, the raw seconds are printed
    // instead. The 32-byte buffer holds the 20-character result.
    if (!gmtime_r(&t, &tm) || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm) == 0)
        return std::to_string(seconds);
    return text;
}

// Holds references to the options, session, store and document built in cli_library, all of which
// must outlive it. Each action method prints its own lines and returns the exit code.
class LibraryRun {
public:
    LibraryRun(const LibraryOptions& o, const CommandSession& session, LibraryStore& store, Document& doc)
        : o_(o), session_(session), store_(store), doc_(doc)
    {
    }

    int run()
    {
        const std::string& action = o_.operands[0];
        if (action == "import")
            return import();
        if (action == "list")
            return list();
        if (action == "show")
            return show(o_.operands[1]);
        if (action == "search")
            return search();
        if (action == "export")
            return export_to(o_.operands[1]);
        if (action == "history")
            return history(o_.operands[1]);
        // The last remaining action is restore: parse accepts only the seven listed actions and
        // gives restore exactly two operands.
        return restore(o_.operands[1], o_.operands[2]);
    }

private:
    // Prints the library's message through the session and returns exit code 2.
    int failed(const LibraryStatus& s) const
    {
        session_.say(s.message);
        return kExitFailed;
    }

    // The document's illuminant, observer and weighting as the library's condition.
    LibraryCondition condition() const
    {
        // These are the conditions that cli_library set on doc_ through
        // document_choose_conditions.
        const ColourConditions cc = doc_.conditions();
        return {cc.illuminant, cc.observer, cc.weighting};
    }

    int import()
    {
        // Files that are missing or of no format the program reads stop the import before anything
        // is saved.
        for (size_t i = 1; i < o_.operands.size(); ++i) {
            const std::string& path = o_.operands[i];
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) {
                session_.say("'" + path + "': no such file");
                return kExitFailed;
            }
            if (!exchange_reads(path)) {
                session_.say("'" + path + "': no reader for files of this kind");
                return kExitFailed;
            }
        }
        // The index of the chosen conditions is written with the standards.
        if (LibraryStatus s = store_.index_condition(condition()); !s.ok())
            return failed(s);
        // One file at a time, each in a document of its own that is gone before the next is read:
        // the colorants of recipes live in one database for the whole process, which a document
        // frees when it is cleared or destroyed.
        bool header = false;
        for (size_t i = 1; i < o_.operands.size(); ++i) {
            const std::string& path = o_.operands[i];
            Document doc;
            if (const Result r = document_open(doc, path); !r)
                return session_.fail(r, kExitFailed);
            // These pointers point into the local doc and stay valid only for this iteration,
            // which is long enough because they are saved within it.
            std::vector<const Measurement*> standards;
            for (const Measurement* m : doc.collections().standards())
                standards.push_back(m);
            if (standards.empty()) {
                session_.say("'" + path + "' holds no standards");
                return kExitFailed;
            }
            SaveNote note;
            note.source = path;
            // One call per file, so each file is saved in its own transaction.
            const LibraryResult<std::vector<SaveOutcome>> saved = store_.save(standards, note);
            if (!saved.ok())
                return failed(saved.status);
            // For example, 4 outcomes with 3 changed prints "path\t4\t3\t1".
            const auto changed = static_cast<size_t>(
                std::count_if(saved->begin(), saved->end(), [](const SaveOutcome& s) { return s.changed; }));
            // std::exchange returns the old flag and sets it to true, so the header is printed
            // only once, just before the first file's line. If the first file fails, nothing goes
            // to stdout.
            if (!std::exchange(header, true))
                std::printf("file\tstandards\tsaved\tunchanged\n");
            std::printf("%s\t%zu\t%zu\t%zu\n", tsv_escape(path).c_str(), saved->size(), changed,
                        saved->size() - changed);
        }
        return kExitOk;
    }

    int list()
    {
        const LibraryResult<std::vector<StandardEntry>> entries = store_.list();
        if (!entries.ok())
            return failed(entries.status);
        for (const StandardEntry& e : *entries) {
            // Decoded without a colorant database, unlike in export_to. A decoding failure is
            // reported with the standard's name in quotes in front of it.
            const LibraryResult<MeasurementPtr> m = standard_decode(e.data, nullptr);
            if (!m.ok())
                return failed(LibraryStatus::failure(m.status.code, "\"" + e.name + "\": " + m.status.message));
            print_measurement_lines(**m, true);
        }
        return kExitOk;
    }

    int show(const std::string& name)
    {
        const LibraryResult<StandardEntry> entry = store_.find(name);
        if (!entry.ok())
            return failed(entry.status);
        const LibraryResult<MeasurementPtr> m = standard_decode(entry->data, nullptr);
        if (!m.ok())
            return failed(m.status);
        print_measurement_lines(**m, true);
        // The Lab values come from the standard's first spectrum under condition().
        const Lab lab = library_standard_lab(**m, condition());
        std::printf("Lab\t%s\t%s\t%s\n", tsv_number(lab.L).c_str(), tsv_number(lab.a).c_str(),
                    tsv_number(lab.b).c_str());
        return kExitOk;
    }

    int search()
    {
        // A placeholder value; both branches below overwrite it before it is checked.
        LibraryResult<std::vector<NearestStandard>> found = LibraryStatus{};
        if (o_.has_lab) {
            Lab lab{};
            if (!parse_lab(o_.lab_text, lab)) {
                session_.say("--lab takes three numbers L,a,b, not '" + tsv_escape(o_.lab_text) + "'");
                return kExitFailed;
            }
            found = store_.nearest(lab, condition(), SearchFormula{}, o_.top);
        } else {
            ReflectanceCsv table;
            // If the CSV cannot be read, the command ends with exit code 2.
            if (!read_spectra_csv("library", o_.spectrum_file, o_.percent, table))
                return kExitFailed;
            // With duplicate column names, the first match is used.
            const auto column = std::find(table.names.begin(), table.names.end(), o_.spectrum_column);
            if (column == table.names.end()) {
                session_.say("'" + o_.spectrum_file + "' has no spectrum '" + tsv_escape(o_.spectrum_column) + "'");
                return kExitFailed;
            }
            const MeasurementPtr m = reflectance_csv_measurement(
                table, static_cast<size_t>(column - table.names.begin()), MeasurementKind::Sample);
            // A null measurement, or one without spectra, is reported as out of memory.
            if (!m || m->spectrum_count() == 0) {
                session_.say("out of memory");
                return kExitFailed;
            }
            // The search is run on the first spectrum of the measurement built from that column.
            found = store_.nearest(*m->spectra[0], condition(), SearchFormula{}, o_.top);
        }
        if (!found.ok())
            return failed(found.status);
        std::printf("name\tdE00\tL\ta\tb\tsource\n");
        for (const NearestStandard& n : *found)
            std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", tsv_escape(n.name).c_str(), tsv_number(n.delta_e).c_str(),
                        tsv_number(n.lab.L).c_str(), tsv_number(n.lab.a).c_str(), tsv_number(n.lab.b).c_str(),
                        tsv_escape(n.source).c_str());
        return kExitOk;
    }

    int export_to(const std::string& out)
    {
        // The filter only matters for .cxf: --cxf3 picks CxF 3, otherwise CxF 2 is used.
        const int filter = static_cast<int>(o_.cxf3 ? SaveFilter::Cxf3 : SaveFilter::Cxf2);
        // The writer is checked before the library is read, so an unsupported extension fails
        // before any work is done.
        if (!exchange_writer(exchange_extension(out), filter)) {
            session_.say("'" + out + "': no writer for files of this kind");
            return kExitFailed;
        }
        const LibraryResult<std::vector<StandardEntry>> entries = store_.list();
        if (!entries.ok())
            return failed(entries.status);
        for (const StandardEntry& e : *entries) {
            // Recipes come along with their colorants.
            LibraryResult<MeasurementPtr> m = standard_decode(e.data, colorant_db_get());
            if (!m.ok())
                return failed(LibraryStatus::failure(m.status.code, "\"" + e.name + "\": " + m.status.message));
            // Every standard is collected into doc_ first and the file is written once afterwards.
            // A failure partway through therefore writes nothing.
            if (!doc_.collections().adopt_measurement(std::move(*m), MeasurementKind::Standard, nullptr)) {
                session_.say("out of memory");
                return kExitFailed;
            }
        }
        if (const Result r = document_save(doc_, out, filter); !r)
            return session_.fail(r, kExitFailed);
        return kExitOk;
    }

    int history(const std::string& name)
    {
        const LibraryResult<std::vector<StandardVersion>> versions = store_.history(name);
        if (!versions.ok())
            return failed(versions.status);
        std::printf("version\tstate\tuser\thost\ttime\tchange\tsource\n");
        // The version is cast to long long to match %lld on every platform.
        for (const StandardVersion& v : *versions)
            std::printf("%lld\t%s\t%s\t%s\t%s\t%s\t%s\n", static_cast<long long>(v.version),
                        v.deleted ? "deleted" : "saved", tsv_escape(v.user).c_str(), tsv_escape(v.host).c_str(),
                        utc_text(v.time).c_str(), tsv_escape(v.change).c_str(), tsv_escape(v.source).c_str());
        return kExitOk;
    }

    int restore(const std::string& name, const std::string& version_text)
    {
        int64_t version = 0;
        // "0", negative numbers and any text that is not a whole number are refused before the
        // library is asked.
        if (!parse_int(version_text, version) || version < 1) {
            session_.say("the version is a number of 1 or more, not '" + tsv_escape(version_text) + "'");
            return kExitFailed;
        }
        const LibraryResult<int64_t> made = store_.restore(name, version, {});
        if (!made.ok())
            return failed(made.status);
        // Prints the number of the new version that the restore created.
        std::printf("%s\t%lld\n", tsv_escape(name).c_str(), static_cast<long long>(*made));
        return kExitOk;
    }

    const LibraryOptions& o_;
    const CommandSession& session_;
    LibraryStore& store_;
    Document& doc_;
};

} // namespace

// Steps run in this order: parse the arguments, resolve the location, open the session, choose the
// conditions, then open the store. Bad arguments, a bad location or bad condition names are all
// reported before the library is opened.
int cli_library(int argc, char** argv)
{
    LibraryOptions o;
    CommandArgs args("library", argc, argv);
    if (const int rc = parse(args, o); rc != 0)
        return rc < 0 ? kExitOk : rc;

    LibraryLocation location = library_location_default();
    if (o.has_db) {
        const LibraryResult<LibraryLocation> parsed = library_location_parse(o.db);
        // A location that cannot be parsed is reported as an argument error with the library's
        // message.
        if (!parsed.ok())
            return args.bad(parsed.status.message);
        location = *parsed;
    }

    const CommandSession session("library", {.illuminant_folder = o.illuminant_dir});
    Document doc;
    // Condition names that document_choose_conditions rejects are reported as argument errors.
    if (const Result r = document_choose_conditions(doc, o.conditions); !r)
        return args.bad(r.message());
    LibraryResult<std::unique_ptr<LibraryStore>> store = LibraryStore::open(location);
    if (!store.ok()) {
        session.say(store.status.message);
        return kExitFailed;
    }
    // **store dereferences the result and then the unique_ptr. The store stays alive in `store`
    // until run returns.
    return LibraryRun(o, session, **store, doc).run();
}
