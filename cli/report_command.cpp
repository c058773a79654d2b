// tintrack-cli report, json and check: the values report of each standard with its samples, the
// values JSON of each standard/sample pair, and the pass/fail gate of every sample against its
// standard, all through the value catalogue.
#include "cli/commands.h"

#include "base/atomic_file.h"
#include "base/encoding.h"
#include "base/number_text.h"
#include "base/paths.h"
#include "base/settings.h"
#include "cli/batch_input.h"
#include "cli/tsv_output.h"
#include "collections/collections.h"
#include "colour/delta_e.h"
#include "colour/record_colour.h"
#include "measure/measurement.h"
#include "values/value_catalogue.h"
#include "values/value_set.h"
#include "values/values_report.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;

bool is_help(const char* arg)
{
    return !std::strcmp(arg, "--help") || !std::strcmp(arg, "-h");
}

// Takes the file argument; false (after saying why) for an unknown option or a second file.
bool file_argument(const char* command, const char* arg, BatchOptions& opt)
{
    if (arg[0] == '-' && arg[1] != '\0') {
        std::fprintf(stderr, "tintrack-cli %s: unknown option '%s'\n", command, tsv_escape(arg).c_str());
        return false;
    }
    if (!opt.file.empty()) {
        std::fprintf(stderr, "tintrack-cli %s: only one file, please\n", command);
        return false;
    }
    opt.file = arg;
    return true;
}

bool have_file(const char* command, const BatchOptions& opt)
{
    if (!opt.file.empty())
        return true;
    std::fprintf(stderr, "tintrack-cli %s: no file given (--help describes the command)\n", command);
    return false;
}

// The value set of the report: --set when given, else the user's default set, each with the
// captions and comments of the program's default.val.
bool choose_value_set(const std::string& set_file)
{
    if (set_file.empty()) {
        value_set_start(data_folder(), program_folder());
        return true;
    }
    if (!value_set_choose(set_file, program_folder())) {
        std::fprintf(stderr, "tintrack-cli report: cannot read the value set '%s': %s\n", tsv_escape(set_file).c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

void report_usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: tintrack-cli report [--standard NAME] [--set FILE.val] [--mode 0|1] [--illuminant NAME]\n"
                 "                           [--observer NAME] [--percent] [--out FILE.txt] FILE\n"
                 "\n"
                 "The values report of each standard that has samples linked to it (or of the standard named\n"
                 "by --standard), with its samples selected: the heading lines of the standard and the values\n"
                 "of the visible rows of the value set, one line per value (mode 0) or one line per spectrum\n"
                 "(mode 1), cells separated by tabs. Reports of several standards are separated by an empty\n"
                 "line. FILE is a spectra table as 'tintrack-cli colour' reads it; its first spectrum (or the\n"
                 "one named by --standard) is the standard, the others its samples.\n"
                 "\n"
                 "  --set FILE.val        the value set (default: the user's default.val, else the program's)\n"
                 "  --mode 0|1            one line per value (0, default) or per spectrum (1)\n"
                 "  --out FILE.txt        write the report to FILE.txt (UTF-8) instead of the standard output\n"
                 "%s"
                 "  --help                this text\n",
                 kBatchOptionsUsage);
}

} // namespace

int cli_report(int argc, char** argv)
{
    BatchOptions opt;
    std::string set_file, out_file;
    int mode = -1;
    for (int i = 0; i < argc; ++i) {
        if (is_help(argv[i])) {
            report_usage(stdout);
            return kExitOk;
        }
        const int shared = batch_option("report", argc, argv, i, opt);
        if (shared < 0)
            return kExitBadArguments;
        if (shared > 0)
            continue;
        const bool valued = !std::strcmp(argv[i], "--set") || !std::strcmp(argv[i], "--mode") || !std::strcmp(argv[i], "--out");
        if (valued && i + 1 >= argc) {
            std::fprintf(stderr, "tintrack-cli report: %s needs a value\n", argv[i]);
            return kExitBadArguments;
        }
        if (!std::strcmp(argv[i], "--set")) {
            set_file = argv[++i];
        } else if (!std::strcmp(argv[i], "--out")) {
            out_file = argv[++i];
        } else if (!std::strcmp(argv[i], "--mode")) {
            const std::string m = argv[++i];
            if (m != "0" && m != "1") {
                std::fprintf(stderr, "tintrack-cli report: --mode is 0 or 1, not '%s'\n", tsv_escape(m).c_str());
                return kExitBadArguments;
            }
            mode = m[0] - '0';
        } else if (!file_argument("report", argv[i], opt)) {
            return kExitBadArguments;
        }
    }
    if (!have_file("report", opt))
        return kExitBadArguments;

    int rc = kExitBadArguments;
    if (batch_start("report", opt) && batch_load("report", opt) && choose_value_set(set_file)) {
        if (mode >= 0)
            settings().values_table_mode = mode;
        const std::vector<Measurement*> standards = batch_standards(opt);
        std::string text;
        for (Measurement* standard : standards) {
            batch_select(standard);
            if (!text.empty())
                text += '\n';
            text += values_report_text(current_report_input());
        }
        rc = kExitOk;
        if (standards.empty())
            std::fprintf(stderr, "tintrack-cli report: no standard with samples in %s\n", tsv_escape(opt.file).c_str());
        if (out_file.empty()) {
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else if (std::string error; !atomic_write_file(out_file, text, &error)) {
            std::fprintf(stderr, "tintrack-cli report: cannot write '%s': %s\n", tsv_escape(out_file).c_str(), error.c_str());
            rc = kExitBadArguments;
        }
    }
    batch_stop();
    return rc;
}

int cli_json(int argc, char** argv)
{
    BatchOptions opt;
    for (int i = 0; i < argc; ++i) {
        if (is_help(argv[i])) {
            std::printf("Usage: tintrack-cli json [--standard NAME] [--illuminant NAME] [--observer NAME] [--percent]\n"
                        "                         FILE\n"
                        "\n"
                        "The values JSON of each standard/sample pair (each standard with its linked samples, or\n"
                        "the standard named by --standard), as one JSON array of documents: each document maps\n"
                        "every visible row of the user's value set (and Name and WebColor always) to\n"
                        "{\"name\": caption, \"std\": the standard's value, \"smp\": the sample's value}.\n"
                        "FILE is read as by 'tintrack-cli report'.\n"
                        "\n%s"
                        "  --help                this text\n",
                        kBatchOptionsUsage);
            return kExitOk;
        }
        const int shared = batch_option("json", argc, argv, i, opt);
        if (shared < 0)
            return kExitBadArguments;
        if (shared == 0 && !file_argument("json", argv[i], opt))
            return kExitBadArguments;
    }
    if (!have_file("json", opt))
        return kExitBadArguments;
    int rc = kExitBadArguments;
    if (batch_start("json", opt) && batch_load("json", opt) && choose_value_set({})) {
        std::string doc = "[";
        const char* separator = "";
        for (Measurement* standard : batch_standards(opt)) {
            batch_select(standard);
            const ValueContext ctx = current_value_context();
            for (Measurement* sample : batch_samples_of(standard)) {
                doc += separator;
                doc += values_json(standard->spectra[0], sample->spectra[0], ctx);
                separator = ",";
            }
        }
        doc += "]\n";
        std::fwrite(doc.data(), 1, doc.size(), stdout);
        rc = kExitOk;
    }
    batch_stop();
    return rc;
}

int cli_check(int argc, char** argv)
{
    BatchOptions opt;
    double tolerance_ecmc = -1.0, tolerance_eab = -1.0;
    for (int i = 0; i < argc; ++i) {
        if (is_help(argv[i])) {
            std::printf("Usage: tintrack-cli check [--ecmc TOL] [--eab TOL] [--standard NAME] [--illuminant NAME]\n"
                        "                          [--observer NAME] [--percent] FILE\n"
                        "\n"
                        "Judges every sample against its linked standard by the tolerance test: the standard's own\n"
                        "tolerances when the file gives them, else the global dE CMC tolerance (default 1), else the\n"
                        "global dE*ab one. Prints a header 'name' and the keys standard, dEab, dEcmc and Pass, then\n"
                        "one line per sample with 'Pass' or 'Fail'. Exit code 0 when every sample passes, 1 when any\n"
                        "fails (or has no standard), 2 on bad arguments or an unreadable file.\n"
                        "FILE is read as by 'tintrack-cli report'.\n"
                        "\n"
                        "  --ecmc TOL            global dE CMC tolerance (0 = none)\n"
                        "  --eab TOL             global dE*ab tolerance, used when there is no dE CMC one\n"
                        "%s"
                        "  --help                this text\n",
                        kBatchOptionsUsage);
            return kExitOk;
        }
        const int shared = batch_option("check", argc, argv, i, opt);
        if (shared < 0)
            return kExitBadArguments;
        if (shared > 0)
            continue;
        if (!std::strcmp(argv[i], "--ecmc") || !std::strcmp(argv[i], "--eab")) {
            double v = 0.0;
            if (i + 1 >= argc || !parse_number(argv[i + 1], v) || v < 0.0) {
                std::fprintf(stderr, "tintrack-cli check: %s wants a tolerance of 0 or more\n", argv[i]);
                return kExitBadArguments;
            }
            (!std::strcmp(argv[i], "--ecmc") ? tolerance_ecmc : tolerance_eab) = v;
            ++i;
        } else if (!file_argument("check", argv[i], opt)) {
            return kExitBadArguments;
        }
    }
    if (!have_file("check", opt))
        return kExitBadArguments;
    if (tolerance_ecmc >= 0.0)
        settings().tolerance_ecmc = tolerance_ecmc;
    if (tolerance_eab >= 0.0)
        settings().tolerance_eab = tolerance_eab;

    int rc = kExitBadArguments;
    if (batch_start("check", opt) && batch_load("check", opt)) {
        rc = kExitOk;
        const ValueContext ctx = current_value_context();
        const ValueEntry& pass_row = value_catalogue()[value_row_by_key("Pass")];
        std::printf("name\tstandard\tdEab\tdEcmc\tPass\n");
        for (Measurement* sample : collections().samples()) {
            if (sample->spectrum_count == 0)
                continue;
            const std::string name = tsv_escape(utf16_to_utf8(name_view(sample->header.name)));
            Measurement* standard = sample->linked_standard;
            if (!opt.standard.empty() && (!standard || utf16_to_utf8(name_view(standard->header.name)) != opt.standard))
                continue;
            if (!standard || standard->spectrum_count == 0) {
                std::printf("%s\t\tnan\tnan\tFail\n", name.c_str());
                std::fprintf(stderr, "tintrack-cli check: '%s' has no standard\n", name.c_str());
                rc = kExitFailed;
                continue;
            }
            SpectrumRecord* s = standard->spectra[0];
            SpectrumRecord* t = sample->spectra[0];
            record_colour_compute(s, ctx.cc);
            record_colour_compute(t, ctx.cc);
            std::array<char16_t, 16> verdict;
            const int n = value_format(pass_row, verdict, ctx, s, t);
            const std::string text = utf16_to_utf8(std::u16string_view(verdict.data(), n));
            std::printf("%s\t%s\t%s\t%s\t%s\n", name.c_str(), tsv_escape(utf16_to_utf8(name_view(standard->header.name))).c_str(),
                        tsv_number(delta_e_ab(*s, *t)).c_str(), tsv_number(delta_e_cmc(*s, *t, ctx.cc.cmc)).c_str(),
                        text.c_str());
            if (text != "Pass")
                rc = kExitFailed;
        }
    }
    batch_stop();
    return rc;
}
