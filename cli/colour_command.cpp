// tintrack-cli colour: the 23 colour values (CIELab, LCh, XYZ with white, xyY, DIN99, Hunter Lab)
// of every spectrum in a CSV file, under one illuminant and observer.
#include "cli/commands.h"

#include "app/core_start.h"
#include "base/paths.h"
#include "base/settings.h"
#include "colour/colour_conditions.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "exchange/reflectance_csv.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadArguments = 2;

void usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: tintrack-cli colour [--illuminant NAME] [--observer CIE1931|CIE1964]\n"
                 "                           [--illuminant-dir DIR] FILE.csv\n"
                 "\n"
                 "Colour values of the spectra in FILE.csv: a header 'nm,<name1>,<name2>,...' and one\n"
                 "line per wavelength (an even grid of whole nanometres, at most 1024 lines) holding\n"
                 "reflectance fractions (1 = 100 %%).\n"
                 "Prints one tab-separated line per spectrum: its name, then L a b L C h X Y Z Xn Yn Zn\n"
                 "x y Y L99 C99 h99 a99 b99 HunterL Huntera Hunterb (X, Y, Z relative, Yn = 1; h99 in radians).\n"
                 "\n"
                 "  --illuminant NAME     illuminant by its name (default CIE_D65)\n"
                 "  --observer NAME       CIE1931 (2 degrees) or CIE1964 (10 degrees, default)\n"
                 "  --illuminant-dir DIR  folder of the *.ill files (default: the program folder)\n"
                 "  --help                this text\n");
}

struct Options {
    std::string illuminant = settings().illuminant_name;
    std::string observer = settings().observer_name;
    std::string illuminant_dir;
    std::string file;
};

// Reads the CSV; on failure prints why to stderr and returns false.
bool read_table(const std::string& path, ReflectanceCsv& table)
{
    table = reflectance_csv_read(path);
    switch (table.error) {
    case ReflectanceCsvError::None:
        return true;
    case ReflectanceCsvError::CannotOpen:
        std::fprintf(stderr, "tintrack-cli colour: %s\n", table.message.c_str());
        return false;
    default:
        if (table.error_line > 0)
            std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), table.error_line, table.message.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", path.c_str(), table.message.c_str());
        return false;
    }
}

// Returns kExitOk when the options are complete, otherwise the exit code (help or bad arguments).
int parse_options(int argc, char** argv, Options& opt, bool& help)
{
    help = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tintrack-cli colour: %s needs a value\n", argv[i]);
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            help = true;
            return kExitOk;
        }
        if (arg == "--illuminant") {
            if (!value(opt.illuminant))
                return kExitBadArguments;
        } else if (arg == "--observer") {
            if (!value(opt.observer))
                return kExitBadArguments;
        } else if (arg == "--illuminant-dir") {
            if (!value(opt.illuminant_dir))
                return kExitBadArguments;
        } else if (arg.size() > 1 && arg.front() == '-') {
            std::fprintf(stderr, "tintrack-cli colour: unknown option '%s'\n", argv[i]);
            return kExitBadArguments;
        } else if (!opt.file.empty()) {
            std::fprintf(stderr, "tintrack-cli colour: only one file, please\n");
            return kExitBadArguments;
        } else {
            opt.file = argv[i];
        }
    }
    if (opt.file.empty()) {
        std::fprintf(stderr, "tintrack-cli colour: no CSV file given\n");
        usage(stderr);
        return kExitBadArguments;
    }
    return kExitOk;
}

// Starts the core on the illuminant folder and puts the chosen observer and illuminant into `cc`;
// prints why on failure.
bool choose_conditions(const Options& opt, ColourConditions& cc)
{
    Observer* observer = observer_by_name(opt.observer.c_str());
    if (!observer) {
        std::fprintf(stderr, "tintrack-cli colour: unknown observer '%s' (CIE1931 or CIE1964)\n",
                     opt.observer.c_str());
        return false;
    }
    const std::string dir = opt.illuminant_dir.empty() ? program_folder() : opt.illuminant_dir;
    core_start({.illuminant_folder = dir});
    Illuminant* illuminant = illuminant_by_name(opt.illuminant.c_str());
    if (!illuminant) {
        std::fprintf(stderr, "tintrack-cli colour: no illuminant named '%s' in '%s'", opt.illuminant.c_str(),
                     dir.c_str());
        const char* separator = "; known:";
        for (const Illuminant* ill : illuminant_list()) {
            std::fprintf(stderr, "%s %s", separator, ill->name);
            separator = ",";
        }
        std::fprintf(stderr, "\n");
        return false;
    }
    cc = current_colour_conditions();
    cc.observer = observer;
    cc.illuminant = illuminant;
    return true;
}

void print_value(double v)
{
    if (std::isnan(v))
        std::printf("\tnan");
    else
        std::printf("\t%.10g", v);
}

} // namespace

int cli_colour(int argc, char** argv)
{
    Options opt;
    bool help = false;
    if (const int rc = parse_options(argc, argv, opt, help); rc != kExitOk || help) {
        if (help)
            usage(stdout);
        return rc;
    }
    ReflectanceCsv table;
    if (!read_table(opt.file, table))
        return kExitBadArguments;
    ColourConditions cc;
    if (!choose_conditions(opt, cc)) {
        core_stop();
        return kExitBadArguments;
    }

    MeasurementPtr m = measurement_new(MeasurementKind::Sample);
    SpectrumRecord* record = m ? spectrum_add(*m, -1, nullptr) : nullptr;
    if (!record) {
        std::fprintf(stderr, "tintrack-cli colour: out of memory\n");
        core_stop();
        return kExitBadArguments;
    }
    set_grid(*m, {.first = table.first, .last = table.last, .step = table.step});
    for (size_t c = 0; c < table.names.size(); ++c) {
        const std::vector<double>& v = table.values[c];
        std::copy(v.begin(), v.end(), record->values);
        record->point_count = static_cast<int32_t>(v.size());
        record_colour_compute(record, cc);
        std::printf("%s", table.names[c].c_str());
        for (double value : record->colour)
            print_value(value);
        std::printf("\n");
    }
    core_stop();
    return kExitOk;
}
