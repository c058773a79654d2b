#include "cli/batch_input.h"

#include "app/core_start.h"
#include "base/encoding.h"
#include "base/paths.h"
#include "base/settings.h"
#include "cli/csv_input.h"
#include "cli/result_print.h"
#include "cli/tsv_output.h"
#include "collections/collections.h"
#include "collections/document.h"
#include "colour/colour_selections.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/qc_judgement.h"
#include "colour/secondary_pairs.h"
#include "colour/weighting.h"
#include "exchange/exchange_files.h"
#include "exchange/reflectance_csv.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <unistd.h>

const char* const kBatchOptionsUsage =
    "  --standard NAME       the standard (default: the first spectrum of the file)\n"
    "  --illuminant NAME     illuminant by its name (default CIE_D65)\n"
    "  --observer NAME       CIE1931 (2 degrees) or CIE1964 (10 degrees, default)\n"
    "  --illuminants ILL/OBS,ILL/OBS,...\n"
    "                        up to three illuminant/observer pairs, the first the primary one (in place\n"
    "                        of --illuminant and --observer), e.g. CIE_D65/CIE1964,CIE_A/CIE1964; an\n"
    "                        illuminant by its name or short name (D65), an observer as CIE1931 or 2,\n"
    "                        CIE1964 or 10 (default: the current pair, then the \"Secondary pairs\"\n"
    "                        setting of the window)\n"
    "  --illuminant-dir DIR  folder of the *.ill files (default: the program folder)\n"
    "  --weighting MODE      sum (default), e308-table5 or e308-table6 (ASTM E308 weighting factors)\n"
    "  --percent             a spectra table holds reflectance in percent (100 = 100 %);\n"
    "                        without it, values above 3 get a warning\n";

bool batch_is_help(const char* arg)
{
    return !std::strcmp(arg, "--help") || !std::strcmp(arg, "-h");
}

bool batch_file_argument(const char* command, const char* arg, BatchOptions& opt)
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

bool batch_have_file(const char* command, const BatchOptions& opt)
{
    if (!opt.file.empty())
        return true;
    std::fprintf(stderr, "tintrack-cli %s: no file given (--help describes the command)\n", command);
    return false;
}

int batch_option(const char* command, int argc, char** argv, int& i, BatchOptions& opt)
{
    const char* arg = argv[i];
    if (!std::strcmp(arg, "--percent")) {
        opt.percent = true;
        return 1;
    }
    std::string* target = !std::strcmp(arg, "--standard")         ? &opt.standard
                          : !std::strcmp(arg, "--illuminant")     ? &opt.illuminant
                          : !std::strcmp(arg, "--observer")       ? &opt.observer
                          : !std::strcmp(arg, "--illuminant-dir") ? &opt.illuminant_dir
                          : !std::strcmp(arg, "--weighting")      ? &opt.weighting
                          : !std::strcmp(arg, "--illuminants")    ? &opt.illuminants
                                                                  : nullptr;
    if (!target)
        return 0;
    if (i + 1 >= argc) {
        std::fprintf(stderr, "tintrack-cli %s: %s needs a value\n", command, arg);
        return -1;
    }
    *target = argv[++i];
    return 1;
}

bool batch_start(const char* command, const BatchOptions& opt)
{
    const std::string observer_name = opt.observer.empty() ? settings().observer_name : opt.observer;
    const std::string illuminant_name = opt.illuminant.empty() ? settings().illuminant_name : opt.illuminant;
    const std::string dir = opt.illuminant_dir.empty() ? program_folder() : opt.illuminant_dir;
    if (!opt.weighting.empty()) {
        const std::optional<Weighting> w = weighting_from_option_name(opt.weighting);
        if (!w) {
            std::fprintf(stderr, "tintrack-cli %s: --weighting is sum, e308-table5 or e308-table6, not '%s'\n",
                         command, tsv_escape(opt.weighting).c_str());
            return false;
        }
        // The batch commands compute under the current conditions, which read the setting.
        settings().weighting = static_cast<int32_t>(*w);
    }
    core_start({.illuminant_folder = dir});
    Observer* observer = observer_by_name(observer_name.c_str());
    if (!observer) {
        std::fprintf(stderr, "tintrack-cli %s: unknown observer '%s' (CIE1931 or CIE1964)\n", command,
                     tsv_escape(observer_name).c_str());
        return false;
    }
    const Illuminant* illuminant = illuminant_by_name(illuminant_name.c_str());
    if (!illuminant) {
        std::fprintf(stderr, "tintrack-cli %s: no illuminant named '%s' in '%s'\n", command,
                     tsv_escape(illuminant_name).c_str(), tsv_escape(dir).c_str());
        return false;
    }
    colour_selections().observer = observer;
    colour_selections().illuminant = illuminant;
    return true;
}

bool batch_pairs(const char* command, const BatchOptions& opt, std::vector<ColourConditions>& pairs)
{
    pairs.clear();
    if (opt.illuminants.empty()) {
        // The user's secondary pairs join the primary one, as in the window; a setting that names
        // an illuminant not loaded is said and the primary pair judged alone.
        std::string error;
        pairs = current_pair_conditions(&error);
        if (!error.empty())
            std::fprintf(stderr, "tintrack-cli %s: %s; judged under the first pair alone\n", command,
                         tsv_escape(error).c_str());
        return true;
    }
    if (!opt.illuminant.empty() || !opt.observer.empty()) {
        std::fprintf(stderr, "tintrack-cli %s: --illuminants names the primary pair; give it without --illuminant and --observer\n",
                     command);
        return false;
    }
    std::vector<IlluminantObserverPair> given;
    std::string error;
    if (!parse_pairs(opt.illuminants, 1 + kMaxSecondaryPairs, given, error) || given.empty()) {
        std::fprintf(stderr, "tintrack-cli %s: --illuminants: %s\n", command,
                     tsv_escape(given.empty() && error.empty() ? "no pair given" : error).c_str());
        return false;
    }
    colour_selections().illuminant = given[0].illuminant;
    colour_selections().observer = given[0].observer;
    pairs = pair_conditions(current_colour_conditions(), std::span(given).subspan(1));
    return true;
}

void batch_stop()
{
    collections().reset();
    core_stop();
}

namespace {

bool load_reflectance_csv(const char* command, const BatchOptions& opt)
{
    ReflectanceCsv table;
    if (!read_spectra_csv(command, opt.file, opt.percent, table))
        return false;
    size_t standard_column = 0;
    if (!opt.standard.empty()) {
        standard_column = std::find(table.names.begin(), table.names.end(), opt.standard) - table.names.begin();
        if (standard_column == table.names.size()) {
            std::fprintf(stderr, "tintrack-cli %s: no spectrum named '%s' in %s\n", command,
                         tsv_escape(opt.standard).c_str(), tsv_escape(opt.file).c_str());
            return false;
        }
    }
    // Each column becomes a measurement of one spectrum, made from a template on the file's grid.
    Collections& c = collections();
    auto make = [&](size_t column, MeasurementKind kind, Measurement* linked) -> Measurement* {
        const MeasurementPtr tmpl = reflectance_csv_measurement(table, column, kind);
        return tmpl ? c.create_measurement(tmpl.get(), kind, linked) : nullptr;
    };
    Measurement* standard = make(standard_column, MeasurementKind::Standard, nullptr);
    if (!standard) {
        std::fprintf(stderr, "tintrack-cli %s: out of memory\n", command);
        return false;
    }
    for (size_t column = 0; column < table.names.size(); ++column)
        if (column != standard_column && !make(column, MeasurementKind::Sample, standard)) {
            std::fprintf(stderr, "tintrack-cli %s: out of memory\n", command);
            return false;
        }
    return true;
}

} // namespace

bool batch_load(const char* command, const BatchOptions& opt)
{
    if (exchange_extension(opt.file) == "csv")
        return load_reflectance_csv(command, opt);
    // Any other file goes to the reader its extension chooses, as Open does in the program.
    if (::access(opt.file.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "tintrack-cli %s: cannot open '%s': %s\n", command, tsv_escape(opt.file).c_str(),
                     std::strerror(errno));
        return false;
    }
    ExchangeNotice notice;
    const Result read = exchange_open_file(program_document(), opt.file, {}, &notice);
    print_result(read);
    print_notice(notice);
    if (!read.ok()) {
        std::fprintf(stderr, "tintrack-cli %s: cannot read '%s' (not a file of a format the program reads)\n",
                     command, tsv_escape(opt.file).c_str());
        return false;
    }
    if (!opt.standard.empty() && !collections().find_standard(utf8_to_utf16(opt.standard))) {
        std::fprintf(stderr, "tintrack-cli %s: no standard named '%s' in %s\n", command,
                     tsv_escape(opt.standard).c_str(), tsv_escape(opt.file).c_str());
        return false;
    }
    return true;
}

std::vector<Measurement*> batch_samples_of(const Measurement* standard)
{
    std::vector<Measurement*> out;
    for (Measurement* m : collections().samples())
        if (m->linked_standard == standard && m->spectrum_count() > 0)
            out.push_back(m);
    return out;
}

std::vector<Measurement*> batch_standards(const BatchOptions& opt)
{
    std::vector<Measurement*> out;
    Collections& c = collections();
    if (!opt.standard.empty()) {
        if (Measurement* m = c.find_standard(utf8_to_utf16(opt.standard)); m && m->spectrum_count() > 0)
            out.push_back(m);
        return out;
    }
    for (Measurement* m : c.standards())
        if (m->spectrum_count() > 0 && !batch_samples_of(m).empty())
            out.push_back(m);
    return out;
}

void batch_select(Measurement* standard)
{
    Collections& c = collections();
    c.set_current_standard(standard->spectra[0]);
    c.selection_clear();
    SpectrumRecord* first = nullptr;
    for (Measurement* m : batch_samples_of(standard)) {
        c.selection_add(m->spectra[0]);
        if (!first)
            first = m->spectra[0];
    }
    c.set_current_sample(first);
}
