// tintrack-cli indices: the whiteness, yellowness, brightness, density, tomato and EN 410 values of
// every spectrum in a CSV file and, against a standard spectrum of the same file, the strength,
// relative density, metamerism, RMSD and colour-fastness values.
#include "cli/commands.h"
#include "cli/csv_input.h"
#include "cli/command_args.h"
#include "cli/command_session.h"
#include "cli/tsv_output.h"

#include "base/number_text.h"
#include "base/paths.h"
#include "base/settings.h"
#include "colour/brightness.h"
#include "colour/colour_conditions.h"
#include "colour/colour_fastness.h"
#include "colour/density.h"
#include "colour/en410.h"
#include "colour/hunter_tomato.h"
#include "colour/illuminant.h"
#include "colour/metamerism.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "colour/rmsd.h"
#include "colour/strength.h"
#include "colour/transmission.h"
#include "colour/weighting.h"
#include "colour/whiteness.h"
#include "colour/yellowness.h"
#include "exchange/reflectance_csv.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The command's exit codes: 0 on success (including after --help) and 2 for every failure, whether
// it comes from the arguments, the CSV file, the conditions or memory.
constexpr int kExitOk = 0;
constexpr int kExitBadArguments = 2;

// Goes to stdout for --help and to stderr when no file is given. The single %s takes
// kPercentOptionUsage, and the literal percent in "%.10g" is written as %% so fprintf prints it as
// text.
void usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: tintrack-cli indices [--illuminant NAME] [--observer NAME] [--mi-illuminant NAME]\n"
                 "                            [--wavelength NM] [--type reflectance|transmittance]\n"
                 "                            [--weighting sum|e308-table5|e308-table6]\n"
                 "                            [--standard NAME] [--illuminant-dir DIR] [--percent] FILE.csv\n"
                 "\n"
                 "Whiteness, yellowness, brightness, density, Hunter tomato and EN 410 values of the spectra in\n"
                 "FILE.csv (as for 'tintrack-cli colour': a header 'nm,<name1>,...' and one line per wavelength).\n"
                 "With --standard, the spectrum of that name is the standard and every other spectrum a sample:\n"
                 "strength, relative density, metamerism, RMSD and ISO 105 values follow (not available on the\n"
                 "standard's own line).\n"
                 "Prints a tab-separated header 'name' and the value keys, then one line per spectrum: its name\n"
                 "and the values (%%.10g; 'nan' where a value is not available). Transmittance is given for\n"
                 "transmittance spectra only.\n"
                 "\n"
                 "  --illuminant NAME     illuminant by its name (default CIE_D65)\n"
                 "  --observer NAME       CIE1931 (2 degrees) or CIE1964 (10 degrees, default)\n"
                 "  --mi-illuminant NAME  second illuminant of the metamerism indices (default CIE_A)\n"
                 "  --wavelength NM       wavelength of the values at one wavelength (default 532)\n"
                 "  --type TYPE           reflectance (default) or transmittance, for every spectrum\n"
                 "  --weighting MODE      tristimulus sums: sum (default), e308-table5 or e308-table6\n"
                 "                        (ASTM E308 weighting factors; see 'tintrack-cli colour --help')\n"
                 "  --standard NAME       the standard spectrum\n"
                 "  --illuminant-dir DIR  folder of the *.ill files (default: the program folder)\n"
                 "%s"
                 "  --help                this text\n",
                 kPercentOptionUsage);
}

// Defaults are read from settings() each time an Options is constructed, so they follow the stored
// settings. The spectrum type is the one exception: it starts as reflectance whatever the settings
// say.
struct Options {
    std::string illuminant = settings().illuminant_name;
    std::string observer = settings().observer_name;
    std::string mi_illuminant = settings().mi_illuminant;
    int wavelength = settings().wavelength;
    int spectrum_type = TT_SPECTRUM_REFLECTANCE;
    // Turns the weighting code stored in the settings into the Weighting enum; --weighting later
    // replaces it through weighting_from_option_name instead.
    Weighting weighting = weighting_from_code(settings().weighting);
    std::string standard;
    // Kept apart from `standard` because `--standard ""` still selects a standard: run then looks
    // for a column whose name is empty.
    bool has_standard = false;
    std::string illuminant_dir;
    std::string file;
    bool percent = false;
};

// Values of one spectrum alone.
struct SingleValue {
    // Used both as the header column name and, in the same table order, to line up with the value
    // printed on each row.
    const char* key;
    // A plain function pointer, so the captureless lambdas below convert to it and the table can
    // be constexpr.
    double (*value)(const SpectrumRecord* record, const ColourConditions& cc);
};

// The order of this table is the column order of the output. Both the header loop and the per-row
// loop walk it in the same order, so adding an entry adds one column in step on every line.
constexpr SingleValue kSingleValues[] = {
    {"CIE_WI", [](const SpectrumRecord* r, const ColourConditions& cc) { return cie_whiteness(r, cc); }},
    {"CIE_WI_raw", [](const SpectrumRecord* r, const ColourConditions& cc) { return cie_whiteness_unlimited(r, cc); }},
    {"CIE_T", [](const SpectrumRecord* r, const ColourConditions& cc) { return cie_tint(r, cc); }},
    {"ASTM_E313_WI", [](const SpectrumRecord* r, const ColourConditions& cc) { return whiteness_d65_10(r, cc); }},
    {"GOST_ISO_11476", [](const SpectrumRecord* r, const ColourConditions& cc) { return whiteness_c_2(r, cc); }},
    {"Berger_WI", [](const SpectrumRecord* r, const ColourConditions& cc) { return berger_whiteness(r, cc); }},
    {"GOST_16873_92_W", [](const SpectrumRecord* r, const ColourConditions& cc) { return gost16873_whiteness(r, cc); }},
    {"ASTM_E313_00_YI", [](const SpectrumRecord* r, const ColourConditions& cc) { return yellowness_e313_00(r, cc); }},
    {"ASTM_E313_73_YI", [](const SpectrumRecord* r, const ColourConditions& cc) { return yellowness_e313_73(r, cc); }},
    {"ASTM_D1925_YI", [](const SpectrumRecord* r, const ColourConditions& cc) { return yellowness_d1925(r, cc); }},
    {"ISO_Brightness", [](const SpectrumRecord* r, const ColourConditions&) { return brightness_r457(r); }},
    {"GOST_30113", [](const SpectrumRecord* r, const ColourConditions&) { return brightness_gost30113(r); }},
    {"GOST_30116", [](const SpectrumRecord* r, const ColourConditions&) { return mean_reflectance_400_700(r); }},
    {"OD", [](const SpectrumRecord* r, const ColourConditions&) { return density_mean(r); }},
    {"OD_wl", [](const SpectrumRecord* r, const ColourConditions& cc) { return density_at_wavelength(r, cc.wavelength); }},
    {"OD_max", [](const SpectrumRecord* r, const ColourConditions&) { return density_max(r); }},
    {"OD_ISO_AK", [](const SpectrumRecord* r, const ColourConditions&) { return density_status(r, DensityStatus::AK); }},
    {"OD_ISO_AY", [](const SpectrumRecord* r, const ColourConditions&) { return density_status(r, DensityStatus::AY); }},
    {"OD_ISO_AM", [](const SpectrumRecord* r, const ColourConditions&) { return density_status(r, DensityStatus::AM); }},
    {"OD_ISO_AC", [](const SpectrumRecord* r, const ColourConditions&) { return density_status(r, DensityStatus::AC); }},
    {"OD_ISO_EK", [](const SpectrumRecord* r, const ColourConditions&) { return density_status(r, DensityStatus::EK); }},
    {"OD_ISO_EY", [](const SpectrumRecord* r, const ColourConditions&) { return density_status(r, DensityStatus::EY); }},
    {"OD_ISO_EM", [](const SpectrumRecord* r, const ColourConditions&) { return density_status(r, DensityStatus::EM); }},
    {"OD_ISO_EC", [](const SpectrumRecord* r, const ColourConditions&) { return density_status(r, DensityStatus::EC); }},
    // The mean transmittance means nothing for a reflectance spectrum (a white would read 100).
    {"Transmittance", [](const SpectrumRecord* r, const ColourConditions&) {
         // A reflectance spectrum gets NAN here, which print_value writes as "nan".
         return r->spectrum_type == TT_SPECTRUM_TRANSMITTANCE ? mean_transmittance(r) : NAN;
     }},
    {"Hunter_FTCI", [](const SpectrumRecord* r, const ColourConditions&) { return hunter_tomato_score(r, TomatoScore::FTCI); }},
    {"Hunter_TJS", [](const SpectrumRecord* r, const ColourConditions&) { return hunter_tomato_score(r, TomatoScore::TJS); }},
    {"Hunter_TPS", [](const SpectrumRecord* r, const ColourConditions&) { return hunter_tomato_score(r, TomatoScore::TPS); }},
    {"Hunter_TSS", [](const SpectrumRecord* r, const ColourConditions&) { return hunter_tomato_score(r, TomatoScore::TSS); }},
    {"Hunter_TCS", [](const SpectrumRecord* r, const ColourConditions&) { return hunter_tomato_score(r, TomatoScore::TCS); }},
    {"Hunter_Tab", [](const SpectrumRecord* r, const ColourConditions&) { return hunter_tomato_score(r, TomatoScore::Tab); }},
    {"EN410_tau", [](const SpectrumRecord* r, const ColourConditions&) { return en410_light_transmittance(r); }},
    {"EN410_rho", [](const SpectrumRecord* r, const ColourConditions&) { return en410_light_reflectance(r); }},
    {"EN410_Ra", [](const SpectrumRecord* r, const ColourConditions& cc) { return en410_colour_rendering(r, cc); }},
    {"EN410_UV", [](const SpectrumRecord* r, const ColourConditions&) { return en410_uv_transmittance(r); }},
};

// Values of a sample against the standard (standard first, as the value catalogue calls them).
struct PairValue {
    // Header column name of this pair value; these columns are printed only when --standard is
    // given.
    const char* key;
    // Each lambda below receives the standard as `s` and the sample as `t`.
    double (*value)(const SpectrumRecord* standard, const SpectrumRecord* sample, const ColourConditions& cc);
};

using Rec = const SpectrumRecord*;
using Cc = const ColourConditions&;
// Every entry passes (standard, sample) straight through, except the two metamerism entries, which
// swap the order.
constexpr PairValue kPairValues[] = {
    {"SUM_Strength", [](Rec s, Rec t, Cc) { return strength_sum(s, t); }},
    {"WSUM_Strength", [](Rec s, Rec t, Cc) { return strength_wsum(s, t); }},
    {"SWL_wl", [](Rec s, Rec t, Cc cc) { return strength_at_wavelength(s, t, cc.wavelength); }},
    {"SWL_BASF", [](Rec s, Rec t, Cc cc) { return strength_at_wavelength_corrected(s, t, cc.wavelength); }},
    {"ODrel", [](Rec s, Rec t, Cc) { return density_mean_relative(s, t); }},
    {"ODrel_wl", [](Rec s, Rec t, Cc cc) { return density_at_wavelength_relative(s, t, cc.wavelength); }},
    {"ODrel_max", [](Rec s, Rec t, Cc) { return density_max_relative(s, t); }},
    {"ODrel_ISO_AK", [](Rec s, Rec t, Cc) { return density_status_relative(s, t, DensityStatus::AK); }},
    {"ODrel_ISO_AY", [](Rec s, Rec t, Cc) { return density_status_relative(s, t, DensityStatus::AY); }},
    {"ODrel_ISO_AM", [](Rec s, Rec t, Cc) { return density_status_relative(s, t, DensityStatus::AM); }},
    {"ODrel_ISO_AC", [](Rec s, Rec t, Cc) { return density_status_relative(s, t, DensityStatus::AC); }},
    {"ODrel_ISO_EK", [](Rec s, Rec t, Cc) { return density_status_relative(s, t, DensityStatus::EK); }},
    {"ODrel_ISO_EY", [](Rec s, Rec t, Cc) { return density_status_relative(s, t, DensityStatus::EY); }},
    {"ODrel_ISO_EM", [](Rec s, Rec t, Cc) { return density_status_relative(s, t, DensityStatus::EM); }},
    {"ODrel_ISO_EC", [](Rec s, Rec t, Cc) { return density_status_relative(s, t, DensityStatus::EC); }},
    // The metamerism indices take the sample first.
    {"DINAdd_MI", [](Rec s, Rec t, Cc cc) { return metamerism_additive(t, s, cc); }},
    {"DINMul_MI", [](Rec s, Rec t, Cc cc) { return metamerism_multiplicative(t, s, cc); }},
    {"RMSD", [](Rec s, Rec t, Cc) { return rmsd(s, t); }},
    {"ISO_105_A05_dEF", [](Rec s, Rec t, Cc) { return iso105_a05_delta_e(s, t); }},
    {"ISO_105_A05_GSc", [](Rec s, Rec t, Cc) { return iso105_a05_grade(s, t); }},
    {"ISO_105_A04_dEGS", [](Rec s, Rec t, Cc) { return iso105_a04_delta_e(s, t); }},
    {"ISO_105_A04_SSR", [](Rec s, Rec t, Cc) { return iso105_a04_grade(s, t); }},
};

// 0 when the options are complete, -1 after the help text, else the exit code after saying why.
int parse_options(CommandArgs& args, Options& opt)
{
    // Options and the file name may come in any order. Each pass handles one argument.
    while (args.next()) {
        if (args.is_help()) {
            usage(stdout);
            // The -1 tells cli_indices to exit with 0 without reading any file.
            return -1;
        }
        const std::string arg(args.current());
        std::string text;
        // Every option that takes a value reads it here, once, into `text`. --percent is left out
        // because it is a bare flag.
        if (arg == "--illuminant" || arg == "--observer" || arg == "--mi-illuminant" || arg == "--standard" ||
            arg == "--illuminant-dir" || arg == "--wavelength" || arg == "--type" || arg == "--weighting") {
            // Comma operator: args.value is called for its effect, and only args.failed() decides
            // the condition. A missing value therefore ends parsing with exit code 2.
            if (args.value(arg, text), args.failed())
                return kExitBadArguments;
        }
        if (arg == "--illuminant") {
            opt.illuminant = text;
        } else if (arg == "--observer") {
            opt.observer = text;
        } else if (arg == "--mi-illuminant") {
            opt.mi_illuminant = text;
        } else if (arg == "--standard") {
            opt.standard = text;
            opt.has_standard = true;
        } else if (arg == "--illuminant-dir") {
            opt.illuminant_dir = text;
        } else if (arg == "--wavelength") {
            double nm = 0.0;
            // Only a whole number from 1 to 100000 is accepted. "532.0" passes and becomes 532,
            // while "532.5" fails the floor test. NaN fails because NaN != floor(NaN), and
            // infinity fails the upper bound.
            if (!parse_number(text, nm) || nm != std::floor(nm) || nm < 1.0 || nm > 100000.0)
                return args.bad("--wavelength wants whole nanometres (1..100000), not '" + tsv_escape(text) + "'");
            opt.wavelength = static_cast<int>(nm);
        } else if (arg == "--type") {
            if (text == "reflectance") {
                opt.spectrum_type = TT_SPECTRUM_REFLECTANCE;
            } else if (text == "transmittance") {
                opt.spectrum_type = TT_SPECTRUM_TRANSMITTANCE;
            } else {
                return args.bad("--type is reflectance or transmittance, not '" + tsv_escape(text) + "'");
            }
        } else if (arg == "--percent") {
            opt.percent = true;
        } else if (arg == "--weighting") {
            const std::optional<Weighting> w = weighting_from_option_name(text);
            if (!w)
                return args.bad("--weighting is sum, e308-table5 or e308-table6, not '" + tsv_escape(text) + "'");
            opt.weighting = *w;
        } else if (args.is_option()) {
            return args.unknown_option();
        } else if (!opt.file.empty()) {
            return args.bad("only one file, please");
        } else {
            opt.file = arg;
        }
    }
    // With no file, the error and then the usage text both go to stderr.
    if (opt.file.empty()) {
        std::fprintf(stderr, "tintrack-cli indices: no CSV file given\n");
        usage(stderr);
        return kExitBadArguments;
    }
    return kExitOk;
}

std::string illuminant_folder(const Options& opt)
{
    // An empty --illuminant-dir means the program folder. The same folder is passed to the session
    // and quoted in find_illuminant's messages.
    return opt.illuminant_dir.empty() ? program_folder() : opt.illuminant_dir;
}

// The illuminant of that name, or nullptr after saying which ones there are.
const Illuminant* find_illuminant(const std::string& name, const char* option, const std::string& dir)
{
    // The lookup goes through illuminant_by_name. `dir` is used only in the error message.
    if (const Illuminant* ill = illuminant_by_name(name.c_str()))
        return ill;
    // On failure one stderr line is built up, for example "...: no illuminant named 'X' in 'dir';
    // known: A, B".
    std::fprintf(stderr, "tintrack-cli indices: %s: no illuminant named '%s' in '%s'", option, name.c_str(),
                 dir.c_str());
    // The first name follows "; known:" and each later one follows ","; the format's own space
    // separates each name from its separator.
    const char* separator = "; known:";
    for (const Illuminant* ill : illuminant_list()) {
        std::fprintf(stderr, "%s %s", separator, ill->name);
        separator = ",";
    }
    std::fprintf(stderr, "\n");
    return nullptr;
}

// Fills `cc` with the chosen conditions (of the loaded lists); prints why on failure.
bool choose_conditions(const Options& opt, ColourConditions& cc)
{
    // The observer is checked first, and a failure here returns before any illuminant is looked
    // up.
    Observer* observer = observer_by_name(opt.observer.c_str());
    if (!observer) {
        std::fprintf(stderr, "tintrack-cli indices: unknown observer '%s' (CIE1931 or CIE1964)\n",
                     opt.observer.c_str());
        return false;
    }
    const std::string dir = illuminant_folder(opt);
    const Illuminant* illuminant = find_illuminant(opt.illuminant, "--illuminant", dir);
    // The metamerism illuminant is looked up only when the main one was found. This means a single
    // failing run prints at most one illuminant error.
    const Illuminant* mi = illuminant ? find_illuminant(opt.mi_illuminant, "--mi-illuminant", dir) : nullptr;
    if (!illuminant || !mi)
        return false;
    // Starts from the current conditions, so any field not overwritten below keeps its current
    // value.
    cc = current_colour_conditions();
    cc.observer = observer;
    cc.illuminant = illuminant;
    cc.mi_illuminant = mi;
    cc.wavelength = opt.wavelength;
    cc.weighting = opt.weighting;
    return true;
}

// Not available prints "nan"; an infinite value (a density or strength at a wavelength where the
// sample reflects nothing) prints as such, as the formulas define it.
void print_value(double v)
{
    // Every value is printed after a tab, following the name column. %.10g prints an infinite
    // value as "inf" or "-inf".
    if (std::isnan(v))
        std::printf("\tnan");
    else
        std::printf("\t%.10g", v);
}

// Puts spectrum `column` of the table into `record` with its colour block computed.
void load_spectrum(const ReflectanceCsv& table, size_t column, int type, SpectrumRecord& record,
                   const ColourConditions& cc)
{
    // The type from --type replaces the record's type before the colour block is computed, so the
    // computation runs with that type in place.
    reflectance_csv_spectrum(table, column, record);
    record.spectrum_type = type;
    record_colour_compute(&record, cc);
}

int run(const Options& opt, const ReflectanceCsv& table, const ColourConditions& cc)
{
    // names.size() is a column that cannot exist. It stands for "no standard", so the `c ==
    // standard_column` test in the row loop never matches when --standard is absent.
    size_t standard_column = table.names.size();
    if (opt.has_standard) {
        // With duplicate names, std::find takes the first match. Only that column gets "nan" pair
        // values; a later column with the same name is compared against it like any other sample.
        standard_column = std::find(table.names.begin(), table.names.end(), opt.standard) - table.names.begin();
        if (standard_column == table.names.size()) {
            std::fprintf(stderr, "tintrack-cli indices: no spectrum named '%s' in %s\n", opt.standard.c_str(),
                         opt.file.c_str());
            return kExitBadArguments;
        }
    }
    // The standard and the samples in measurements of their own on the file's grid, loaded as
    // every command loads the spectra of a table.
    MeasurementPtr standard_m = reflectance_csv_measurement(table, 0, MeasurementKind::Standard);
    MeasurementPtr sample_m = reflectance_csv_measurement(table, 0, MeasurementKind::Sample);
    // A null measurement is reported as out of memory and ends the command with exit code 2.
    if (!standard_m || !sample_m) {
        std::fprintf(stderr, "tintrack-cli indices: out of memory\n");
        return kExitBadArguments;
    }
    // The two records act as working slots. The standard record is filled once; the sample record
    // is refilled for every column and read before the next refill.
    SpectrumRecord* standard = standard_m->spectra[0];
    SpectrumRecord* sample = sample_m->spectra[0];
    // Without --standard, the standard record keeps column 0 unprocessed. The pair values that
    // would read it are never called in that case.
    if (opt.has_standard)
        load_spectrum(table, standard_column, opt.spectrum_type, *standard, cc);

    // The header lists the single keys and, only when a standard is given, the pair keys. Each
    // data row follows the same condition, so the column counts match.
    std::printf("name");
    for (const SingleValue& v : kSingleValues)
        std::printf("\t%s", v.key);
    if (opt.has_standard)
        for (const PairValue& v : kPairValues)
            std::printf("\t%s", v.key);
    std::printf("\n");

    // Every column gets a line, the standard's own included. For each column the sample record is
    // reloaded, and its colour block is recomputed under `cc`.
    for (size_t c = 0; c < table.names.size(); ++c) {
        load_spectrum(table, c, opt.spectrum_type, *sample, cc);
        std::printf("%s", tsv_escape(table.names[c]).c_str());
        for (const SingleValue& v : kSingleValues)
            print_value(v.value(sample, cc));
        if (opt.has_standard)
            for (const PairValue& v : kPairValues)
                print_value(c == standard_column ? NAN : v.value(standard, sample, cc));
        std::printf("\n");
    }
    return kExitOk;
}

} // namespace

// Steps run in this order: parse the arguments, read the CSV, open the session, choose the
// conditions, then print. A bad file is therefore reported before any observer or illuminant name
// is checked.
int cli_indices(int argc, char** argv)
{
    Options opt;
    CommandArgs args("indices", argc, argv);
    // rc < 0 means the help text was printed, which exits with 0. A positive rc is returned as it
    // is.
    if (const int rc = parse_options(args, opt); rc != 0)
        return rc < 0 ? kExitOk : rc;
    ReflectanceCsv table;
    if (!read_spectra_csv("indices", opt.file, opt.percent, table))
        return kExitBadArguments;
    // The session gets the same folder that illuminant_folder reports, and it stays in scope
    // through choose_conditions and run.
    const CommandSession session("indices", {.illuminant_folder = illuminant_folder(opt)});
    ColourConditions cc;
    if (!choose_conditions(opt, cc))
        return kExitBadArguments;
    return run(opt, table, cc);
}
