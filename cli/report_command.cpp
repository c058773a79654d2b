// tintrack-cli report, json and check: the values report of each standard with its samples, the
// values JSON of each standard/sample pair, and the pass/fail gate of every sample against its
// standard, all through the value catalogue.
#include "cli/commands.h"

#include "base/atomic_file.h"
#include "base/encoding.h"
#include "base/paths.h"
#include "cli/batch_input.h"
#include "cli/command_args.h"
#include "cli/command_session.h"
#include "cli/report_pdf.h"
#include "cli/tsv_output.h"
#include "collections/document.h"
#include "colour/qc_judgement.h"
#include "measure/measurement.h"
#include "values/value_catalogue.h"
#include "values/batch_statistics.h"
#include "values/results_table.h"
#include "values/value_set.h"
#include "values/values_report.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadArguments = 2;

// The value set of the report: --set when given, else the user's default set, each with the
// captions and comments of the program's default.val.
bool choose_value_set(const CommandSession& session, const std::string& set_file)
{
    if (set_file.empty()) {
        value_set_start(data_folder(), program_folder());
        return true;
    }
    if (!value_set_choose(set_file, program_folder())) {
        session.say("cannot read the value set '" + tsv_escape(set_file) + "': " + std::strerror(errno));
        return false;
    }
    return true;
}

// A JSON string: quotes, backslashes and control characters escaped.
std::string json_text(std::string_view s)
{
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + '"';
}

void report_usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: tintrack-cli report [--standard NAME] [--set FILE.val] [--mode 0|1] [--illuminant NAME]\n"
                 "                           [--observer NAME] [--illuminants ILL/OBS,...] [--percent]\n"
                 "                           [--out FILE.txt] [--pdf FILE.pdf] FILE\n"
                 "\n"
                 "The values report of each standard that has samples linked to it (or of the standard named\n"
                 "by --standard), with its samples selected: the heading lines of the standard and the values\n"
                 "of the visible rows of the value set, one line per value (mode 0) or one line per spectrum\n"
                 "(mode 1), cells separated by tabs. Reports of several standards are separated by an empty\n"
                 "line. FILE is a spectra table as 'tintrack-cli colour' reads it; its first spectrum (or the\n"
                 "one named by --standard) is the standard, the others its samples.\n"
                 "With --illuminants a standard's report is given once per illuminant/observer pair, each\n"
                 "block after a line 'Illuminant/observer:<TAB>ILL/OBS', with the values and the verdict\n"
                 "(Pass/Fail) under that pair; the first pair's block adds, per secondary pair P, the lines\n"
                 "'ΔE P' (ΔE by the tolerance's formula), 'Pass/Fail P' and 'MI P' (the metamerism index\n"
                 "against the first pair).\n"
                 "\n"
                 "  --set FILE.val        the value set (default: the user's default.val, else the program's)\n"
                 "  --mode 0|1            one line per value (0, default) or per spectrum (1)\n"
                 "Each standard's report ends with its batch statistics: the tolerance, the number of samples\n"
                 "and how many pass (under every pair), and the mean, the sample standard deviation (n-1) and\n"
                 "the maximum of ΔE (by the tolerance's formula) and of ΔL*, Δa*, Δb* (the one farthest from\n"
                 "zero, with its sign) under the first pair; samples without colours count as failed and are\n"
                 "left out of the means.\n"
                 "\n"
                 "  --out FILE.txt        write the report to FILE.txt (UTF-8) instead of the standard output\n"
                 "  --csv OUT.csv         also write the results table: one row per sample with its name,\n"
                 "                        standard, date (YYYY-MM-DD HH:MM:SS) and the visible values of the\n"
                 "                        value set under their captions; UTF-8 with byte-order mark, commas,\n"
                 "                        point decimals, RFC 4180 quoting, CR LF line ends\n"
                 "  --pdf FILE.pdf        write the report as a PDF document instead: per standard its heading,\n"
                 "                        the values, each sample's differences and Pass/Fail under every pair,\n"
                 "                        the spectral curves and the a*b* diagram with the tolerance\n"
                 "%s"
                 "  --help                this text\n",
                 kBatchOptionsUsage);
}

} // namespace

int cli_report(int argc, char** argv)
{
    BatchOptions opt;
    std::string set_file, out_file, csv_file, pdf_file;
    int mode = -1;
    CommandArgs args("report", argc, argv);
    while (args.next()) {
        if (args.is_help()) {
            report_usage(stdout);
            return kExitOk;
        }
        std::string m;
        if (batch_option(args, opt) || args.value("--set", set_file) || args.value("--out", out_file) ||
            args.value("--csv", csv_file) || args.value("--pdf", pdf_file)) {
            if (args.failed())
                return kExitBadArguments;
        } else if (args.value("--mode", m)) {
            if (args.failed())
                return kExitBadArguments;
            if (m != "0" && m != "1")
                return args.bad("--mode is 0 or 1, not '" + tsv_escape(m) + "'");
            mode = m[0] - '0';
        } else if (const int rc = batch_file_argument(args, opt); rc != 0) {
            return rc;
        }
    }
    if (const int rc = batch_have_file(args, opt); rc != 0)
        return rc;
    if (!pdf_file.empty() && !out_file.empty())
        return args.bad("--out and --pdf exclude each other");

    const CommandSession session("report", batch_core(opt));
    Document doc;
    std::vector<ColourConditions> pairs;
    if (!batch_conditions(session, opt, doc) || !batch_pairs(session, opt, doc, pairs) ||
        !batch_load(session, opt, doc) || !choose_value_set(session, set_file))
        return kExitBadArguments;
    const std::vector<Measurement*> standards = batch_standards(doc, opt);
    std::vector<Measurement*> table_samples;
    std::string text;
    std::vector<ReportInput> inputs;
    for (Measurement* standard : standards) {
        batch_select(doc, standard);
        std::vector<SpectrumRecord*> sample_spectra;
        for (Measurement* sample : batch_samples_of(doc, standard)) {
            table_samples.push_back(sample);
            if (sample->spectrum_count() > 0)
                sample_spectra.push_back(sample->spectra[0]);
        }
        ReportInput input = current_report_input(doc.collections(), doc.conditions());
        if (mode >= 0)
            input.table_mode = mode;
        if (!pdf_file.empty()) {
            input.values.cc = pairs[0];
            input.values.secondary.assign(pairs.begin() + 1, pairs.end());
            inputs.push_back(std::move(input));
            continue;
        }
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (!text.empty())
                text += '\n';
            // With several pairs, a block per pair under its heading; the primary block also
            // lists the secondary pairs' ΔE, verdict and metamerism index.
            input.values.cc = pairs[i];
            input.values.secondary.assign(i == 0 ? pairs.begin() + 1 : pairs.end(), pairs.end());
            if (pairs.size() > 1)
                text += "Illuminant/observer:\t" + pair_text(pairs[i].illuminant, pairs[i].observer) + "\n";
            text += values_report_text(input);
        }
        if (standard->spectrum_count() > 0)
            text += "\n" + batch_statistics_text(batch_statistics(*standard->spectra[0], sample_spectra, pairs));
    }
    int rc = kExitOk;
    const auto cannot_write = [&](const std::string& file, const std::string& error) {
        session.say("cannot write '" + tsv_escape(file) + "': " + error);
        rc = kExitBadArguments;
    };
    if (!csv_file.empty()) {
        ValueContext ctx = current_value_context(doc.collections(), doc.conditions());
        ctx.cc = pairs[0];
        ctx.secondary.assign(pairs.begin() + 1, pairs.end());
        if (const Result r = results_table_export(csv_file, table_samples, ctx); !r)
            cannot_write(csv_file, r.message());
    }
    if (standards.empty())
        session.say("no standard with samples in " + tsv_escape(opt.file));
    if (!pdf_file.empty()) {
        if (std::string error; !write_report_pdf(inputs, opt.file, pdf_file, &error))
            cannot_write(pdf_file, error);
    } else if (out_file.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else if (std::string error; !atomic_write_file(out_file, text, &error)) {
        cannot_write(out_file, error);
    }
    return rc;
}

int cli_json(int argc, char** argv)
{
    BatchOptions opt;
    CommandArgs args("json", argc, argv);
    while (args.next()) {
        if (args.is_help()) {
            std::printf("Usage: tintrack-cli json [--standard NAME] [--illuminant NAME] [--observer NAME]\n"
                        "                         [--illuminants ILL/OBS,...] [--percent] FILE\n"
                        "\n"
                        "The values JSON of each standard/sample pair (each standard with its linked samples, or\n"
                        "the standard named by --standard), as one JSON array of documents: each document maps\n"
                        "every visible row of the user's value set (and Name and WebColor always) to\n"
                        "{\"name\": caption, \"std\": the standard's value, \"smp\": the sample's value}.\n"
                        "With --illuminants each sample has one document per illuminant/observer pair, in the\n"
                        "order given, with the values under that pair and a first member \"Pair\" naming it\n"
                        "(\"std\" and \"smp\" both ILL/OBS); the first pair's document also holds, per secondary\n"
                        "pair P, \"dE@P\" (dE by the tolerance's formula), \"Pass@P\" (Pass or Fail under P) and\n"
                        "\"MI@P\" (the metamerism index against the first pair) as sample values. The \"Pass\" member\n"
                        "of each document is the verdict under its own pair.\n"
                        "After the documents of a standard's samples comes one document of its batch statistics,\n"
                        "{\"statistics\":{\"standard\": name, \"count\", \"passed\", \"pass_rate\" (percent),\n"
                        "\"tolerance\" (formula and limit), \"dE\", \"dL\", \"da\", \"db\"}}, each difference as\n"
                        "{\"mean\", \"sd\" (sample standard deviation, n-1), \"max\"} under the first pair (ΔE by\n"
                        "the tolerance's formula; for ΔL, Δa, Δb the value farthest from zero, with its sign); a\n"
                        "value that cannot be computed is null.\n"
                        "FILE is read as by 'tintrack-cli report'.\n"
                        "\n%s"
                        "  --help                this text\n",
                        kBatchOptionsUsage);
            return kExitOk;
        }
        if (batch_option(args, opt)) {
            if (args.failed())
                return kExitBadArguments;
        } else if (const int rc = batch_file_argument(args, opt); rc != 0) {
            return rc;
        }
    }
    if (const int rc = batch_have_file(args, opt); rc != 0)
        return rc;
    const CommandSession session("json", batch_core(opt));
    Document doc;
    std::vector<ColourConditions> pairs;
    if (!batch_conditions(session, opt, doc) || !batch_pairs(session, opt, doc, pairs) ||
        !batch_load(session, opt, doc) || !choose_value_set(session, {}))
        return kExitBadArguments;
    std::string json = "[";
    const char* separator = "";
    for (Measurement* standard : batch_standards(doc, opt)) {
        batch_select(doc, standard);
        ValueContext ctx = current_value_context(doc.collections(), doc.conditions());
        std::vector<SpectrumRecord*> sample_spectra;
        for (Measurement* sample : batch_samples_of(doc, standard)) {
            sample_spectra.push_back(sample->spectra[0]);
            for (size_t i = 0; i < pairs.size(); ++i) {
                ctx.cc = pairs[i];
                ctx.secondary.assign(i == 0 ? pairs.begin() + 1 : pairs.end(), pairs.end());
                std::string one = values_json(standard->spectra[0], sample->spectra[0], ctx);
                // With several pairs each document says its pair first.
                if (pairs.size() > 1) {
                    const std::string pair = pair_text(pairs[i].illuminant, pairs[i].observer);
                    one.insert(1, "\n\"Pair\":{\"name\":\"Pair\",\"std\":\"" + pair + "\",\"smp\":\"" + pair + "\"},");
                }
                json += separator;
                json += one;
                separator = ",";
            }
        }
        std::string stats = batch_statistics_json(batch_statistics(*standard->spectra[0], sample_spectra, pairs));
        stats.insert(1, "\"standard\":" + json_text(utf16_to_utf8(name_view(standard->header.name))) + ",");
        json += separator;
        json += "{\n\"statistics\":" + stats + "\n}\n";
        separator = ",";
    }
    json += "]\n";
    std::fwrite(json.data(), 1, json.size(), stdout);
    return kExitOk;
}
