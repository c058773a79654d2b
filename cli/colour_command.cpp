// tintrack-cli colour: the 23 colour values (CIELab, LCh, XYZ with white, xyY, DIN99, Hunter Lab)
// of every spectrum in a CSV file, under one illuminant and observer.
#include "cli/commands.h"
#include "cli/csv_input.h"

#include "base/paths.h"
#include "base/settings.h"
#include "cli/command_args.h"
#include "cli/command_session.h"
#include "cli/tsv_output.h"
#include "colour/colour_conditions.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "colour/tristimulus.h"
#include "colour/weighting.h"
#include "exchange/input_file.h"
#include "exchange/reflectance_csv.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadArguments = 2;

// Column keys of the colour block, in its order. Where the value catalogue has the value, its key
// (L, a, b, C, H, X, Y, Z, x, y, the DIN99 and Hunter keys); the copies and the white get their own.
constexpr const char* kColourKeys[kColourCacheSize] = {
    "L",   "a",   "b",   "LCh_L", "C",   "H",        "X",        "Y",        "Z",  "Xn", "Yn", "Zn",
    "x",   "y",   "xyY_Y", "L99", "C99", "h99", "a99", "b99", "Hunter_L", "Hunter_a", "Hunter_b"};

void usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: tintrack-cli colour [--illuminant NAME] [--observer CIE1931|CIE1964]\n"
                 "                           [--weighting sum|e308-table5|e308-table6]\n"
                 "                           [--illuminant-dir DIR] [--percent] [--verbose] FILE.csv\n"
                 "\n"
                 "Colour values of the spectra in FILE.csv: a header 'nm,<name1>,<name2>,...' and one\n"
                 "line per wavelength (an even grid of whole nanometres, at most %d lines) holding\n"
                 "reflectance fractions (1 = 100 %%), or percent with --percent. Names may be quoted\n"
                 "(\"a,b\"; \"\" for a quote inside). A file whose header is separated by semicolons\n"
                 "may use decimal commas. FILE may be a pipe; it must be at most %zu MB, with lines\n"
                 "of at most %zu bytes. The grid must reach the visible range %d-%d nm.\n"
                 "\n"
                 "Prints a header line 'name' and the keys, then one tab-separated line per spectrum:\n"
                 "its name, then L a b LCh_L C H X Y Z Xn Yn Zn x y xyY_Y L99 C99 h99 a99 b99\n"
                 "Hunter_L Hunter_a Hunter_b (X, Y, Z relative, Yn = 1; H in degrees, h99 in radians;\n"
                 "nan where a value cannot be computed). In names, a tab, line end or other control\n"
                 "character is written escaped (\\t, \\n, \\r, \\x1b), and a backslash as \\\\.\n"
                 "\n"
                 "  --illuminant NAME     illuminant by its name (default CIE_D65)\n"
                 "  --observer NAME       CIE1931 (2 degrees) or CIE1964 (10 degrees, default)\n"
                 "  --weighting MODE      sum (the plain sum over the measured wavelengths, default),\n"
                 "                        e308-table5 or e308-table6 (ASTM E308 weighting factors for\n"
                 "                        data not corrected, or corrected, for bandpass)\n"
                 "  --illuminant-dir DIR  folder of the *.ill files (default: the program folder)\n"
                 "  --percent             the file holds reflectance in percent (100 = 100 %%);\n"
                 "                        without it, values above 3 get a warning\n"
                 "  --verbose             say on stderr which illuminant, observer and grid are used\n"
                 "  --help                this text\n",
                 kMaxPoints, kInputFileLimit >> 20, kReflectanceCsvLineBytes, observer_cie1931.first_wavelength,
                 observer_cie1931.last_wavelength);
}

struct Options {
    std::string illuminant = settings().illuminant_name;
    std::string observer = settings().observer_name;
    Weighting weighting = weighting_from_code(settings().weighting);
    std::string illuminant_dir;
    std::string file;
    bool percent = false;
    bool verbose = false;
};

std::string illuminant_folder(const Options& opt)
{
    return opt.illuminant_dir.empty() ? program_folder() : opt.illuminant_dir;
}

// 0 when the options are complete, -1 after the help text, else the exit code after saying why.
int parse_options(CommandArgs& args, Options& opt)
{
    while (args.next()) {
        if (args.is_help()) {
            usage(stdout);
            return -1;
        }
        std::string weighting;
        if (args.value("--illuminant", opt.illuminant) || args.value("--observer", opt.observer) ||
            args.value("--illuminant-dir", opt.illuminant_dir)) {
            if (args.failed())
                return kExitBadArguments;
        } else if (args.value("--weighting", weighting)) {
            if (args.failed())
                return kExitBadArguments;
            const std::optional<Weighting> w = weighting_from_option_name(weighting);
            if (!w)
                return args.bad("--weighting is sum, e308-table5 or e308-table6, not '" + tsv_escape(weighting) + "'");
            opt.weighting = *w;
        } else if (args.flag("--percent")) {
            opt.percent = true;
        } else if (args.flag("--verbose")) {
            opt.verbose = true;
        } else if (args.is_option()) {
            return args.unknown_option();
        } else if (!opt.file.empty()) {
            return args.bad("only one file, please");
        } else {
            opt.file = args.current();
        }
    }
    if (opt.file.empty()) {
        std::fprintf(stderr, "tintrack-cli colour: no CSV file given\n");
        usage(stderr);
        return kExitBadArguments;
    }
    return kExitOk;
}

// Puts the chosen observer and illuminant (of the loaded list) into `cc`; prints why on failure.
bool choose_conditions(const Options& opt, ColourConditions& cc)
{
    Observer* observer = observer_by_name(opt.observer.c_str());
    if (!observer) {
        std::fprintf(stderr, "tintrack-cli colour: unknown observer '%s' (CIE1931 or CIE1964)\n",
                     tsv_escape(opt.observer).c_str());
        return false;
    }
    const std::string dir = illuminant_folder(opt);
    Illuminant* illuminant = illuminant_by_name(opt.illuminant.c_str());
    if (!illuminant) {
        std::fprintf(stderr, "tintrack-cli colour: no illuminant named '%s' in '%s'", tsv_escape(opt.illuminant).c_str(),
                     tsv_escape(dir).c_str());
        const char* separator = "; known:";
        for (const Illuminant* ill : illuminant_list()) {
            std::fprintf(stderr, "%s %s", separator, tsv_escape(ill->name).c_str());
            separator = ",";
        }
        std::fprintf(stderr, "\n");
        return false;
    }
    if (opt.verbose) {
        std::fprintf(stderr, "tintrack-cli colour: illuminant %s from '%s'\n", tsv_escape(illuminant->name).c_str(),
                     tsv_escape(dir).c_str());
        std::fprintf(stderr, "tintrack-cli colour: observer %s (%d degrees)\n", observer->name, observer->field_angle);
        std::fprintf(stderr, "tintrack-cli colour: weighting %s\n", weighting_option_name(opt.weighting));
    }
    cc = current_colour_conditions();
    cc.observer = observer;
    cc.illuminant = illuminant;
    cc.weighting = opt.weighting;
    return true;
}

// Whether a wavelength of the grid lies in first..last.
bool grid_meets(const WavelengthGrid& grid, int first, int last)
{
    if (grid.step <= 0 || grid.last < first || grid.first > last)
        return false;
    if (grid.first >= first)
        return true;
    // The first grid point at or above `first`.
    const long long k = (static_cast<long long>(first) - grid.first + grid.step - 1) / grid.step;
    const long long lambda = grid.first + k * grid.step;
    return lambda <= grid.last && lambda <= last;
}

// Refuses a grid on which every value would be nan: none of its wavelengths within the
// observer's range, or the illuminant without power on all of them.
bool check_grid(const std::string& file, const WavelengthGrid& grid, const SpectrumRecord* record,
                const ColourConditions& cc)
{
    const Observer& obs = *cc.observer;
    if (!grid_meets(grid, obs.first_wavelength, obs.last_wavelength)) {
        std::fprintf(stderr, "tintrack-cli colour: %s: the grid %d-%d nm does not reach the visible range %d-%d nm\n",
                     tsv_escape(file).c_str(), grid.first, grid.last, obs.first_wavelength, obs.last_wavelength);
        return false;
    }
    TristimulusSums sums;
    if (tristimulus_sums(record, cc.illuminant, cc.observer, sums, cc.weighting) && sums.k == 0.0) {
        std::fprintf(stderr, "tintrack-cli colour: %s: illuminant %s has no power at the wavelengths of the grid %d-%d nm\n",
                     tsv_escape(file).c_str(), tsv_escape(cc.illuminant->name).c_str(), grid.first, grid.last);
        return false;
    }
    return true;
}

} // namespace

int cli_colour(int argc, char** argv)
{
    Options opt;
    CommandArgs args("colour", argc, argv);
    if (const int rc = parse_options(args, opt); rc != 0)
        return rc < 0 ? kExitOk : rc;
    ReflectanceCsv table;
    if (!read_spectra_csv("colour", opt.file, opt.percent, table))
        return kExitBadArguments;
    const CommandSession session("colour", {.illuminant_folder = illuminant_folder(opt)});
    ColourConditions cc;
    if (!choose_conditions(opt, cc))
        return kExitBadArguments;

    // One record on the file's grid takes each spectrum in turn, as every command loads them.
    MeasurementPtr m = reflectance_csv_measurement(table, 0, MeasurementKind::Sample);
    if (!m) {
        session.say("out of memory");
        return kExitBadArguments;
    }
    SpectrumRecord* record = m->spectra[0];
    const WavelengthGrid grid = grid_of(*m);
    if (!check_grid(opt.file, grid, record, cc))
        return kExitBadArguments;
    if (opt.verbose)
        std::fprintf(stderr, "tintrack-cli colour: grid %d-%d nm by %d nm (%d points), %zu spectra, reflectance %s\n",
                     grid.first, grid.last, grid.step, grid.points(), table.names.size(),
                     opt.percent ? "in percent" : "as fractions");

    std::printf("name");
    for (const char* key : kColourKeys)
        std::printf("\t%s", key);
    std::printf("\n");
    for (size_t c = 0; c < table.names.size(); ++c) {
        reflectance_csv_spectrum(table, c, *record);
        record_colour_compute(record, cc);
        std::printf("%s", tsv_escape(table.names[c]).c_str());
        for (double value : record->colour)
            std::printf("\t%s", tsv_number(value).c_str());
        std::printf("\n");
    }
    return kExitOk;
}
