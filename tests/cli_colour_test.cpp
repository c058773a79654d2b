// tintrack-cli colour, run as a program: output against the library, the header, percent input,
// grids outside the visible range, names that would break the table, and inputs it must refuse.
#include "base/settings.h"
#include "cli_run.h"
#include "colour/colour_selections.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "measure/measurement.h"
#include "process_state.h"
#include "record_fixture.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the colour command as a child process and checks its tab-separated output against the
// library computing the same spectra directly. Each test gets a folder named by process id under
// the system temp folder. TearDown adds the owner's rights back to that folder before removing it.
// Inputs are CSVs built by flat_csv or sample_csv and passed as shell-quoted paths. kHeader is the
// exact first line of output. Every later line holds a name plus kColourCacheSize values, which
// the tests parse with strtod and compare within a relative 1e-9.
constexpr const char* kHeader =
    "name\tL\ta\tb\tLCh_L\tC\tH\tX\tY\tZ\tXn\tYn\tZn\tx\ty\txyY_Y\tL99\tC99\th99\ta99\tb99\t"
    "Hunter_L\tHunter_a\tHunter_b";

class CliColour : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tintrack-cli-colour-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }

    // Binary mode writes CRLF line ends and control bytes unchanged, so the program sees exactly
    // the test's text.
    fs::path write(const std::string& name, const std::string& text)
    {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // The file's path, quoted for the shell.
    std::string file(const std::string& name, const std::string& text) { return shell_quoted(write(name, text).string()); }

    // Every call goes to the colour subcommand, so args holds only its options and files.
    CliRun run(const std::string& args) { return run_shell(cli_program() + " colour " + args); }
};

// A CSV of one spectrum on a grid, every value `value`.
std::string flat_csv(int first, int last, int step, const std::string& value, const std::string& name = "s")
{
    std::string csv = "nm," + name + "\n";
    // last is included only when last - first is a multiple of step. For example, 300, 900, 600
    // gives just 300 and 900.
    for (int l = first; l <= last; l += step)
        csv += std::to_string(l) + "," + value + "\n";
    return csv;
}

// Two spectra on 400..700/10 as the CLI reads them, and the same values for the library.
std::string sample_csv(std::vector<double>& ramp, std::vector<double>& step)
{
    // The second name is quoted and the lines end in CRLF, so the CLI's quoting and CR handling
    // are exercised. The output vectors receive exactly the values written.
    std::string csv = "nm,ramp,\"step\"\r\n";
    for (int l = 400, i = 0; l <= 700; l += 10, ++i) {
        // ramp rises from 0.05 at 400 nm to 0.05 + 0.025 * 30 = 0.8 at 700 nm. step is 0.08 below
        // 560 nm and 0.7 from 560 nm on.
        ramp.push_back(0.05 + 0.025 * i);
        step.push_back(l < 560 ? 0.08 : 0.7);
        // std::to_string writes six decimals, which is enough for these values of at most three
        // decimals.
        csv += std::to_string(l) + "," + std::to_string(ramp.back()) + "," + std::to_string(step.back()) + "\r\n";
    }
    return csv;
}

TEST_F(CliColour, PrintsAHeaderAndTheColourBlockOfEverySpectrum)
{
    std::vector<double> ramp, step;
    const CliRun r = run("--illuminant CIE_A --observer CIE1931 " + file("spectra.csv", sample_csv(ramp, step)));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // The library's values for the same spectra, illuminant and observer.
    const ScopedColourState state(true);
    ColourConditions cc;
    cc.illuminant = illuminant_by_name("CIE_A");
    cc.observer = &observer_cie1931;
    ASSERT_NE(cc.illuminant, nullptr);
    // Same 400..700/10 grid as the CSV, so record_colour_compute sees the same 31 points.
    MeasurementPtr m = make_measurement(400, 700, 10);
    // One record is reused for both spectra: its values and point_count are overwritten before
    // each compute.
    SpectrumRecord* rec = spectrum_add(*m, -1, nullptr);

    const std::vector<std::string> lines = split(r.out);
    // The header plus one line per spectrum.
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], kHeader);
    const std::pair<const char*, const std::vector<double>*> expected[] = {{"ramp", &ramp}, {"step", &step}};
    for (size_t s = 0; s < 2; ++s) {
        const auto& [name, values] = expected[s];
        std::copy(values->begin(), values->end(), rec->values.first(values->size()).begin());  // the CSV text holds these values exactly
        rec->point_count = static_cast<int>(values->size());
        record_colour_compute(rec, cc);
        const std::vector<std::string> fields = split(lines[s + 1], '\t');
        ASSERT_EQ(fields.size(), 1u + kColourCacheSize) << lines[s + 1];
        EXPECT_EQ(fields[0], name);
        for (int i = 0; i < kColourCacheSize; ++i) {
            const double v = std::strtod(fields[i + 1].c_str(), nullptr);
            // The tolerance is relative to the value, with a floor of 1 so that values near zero
            // are compared absolutely.
            EXPECT_NEAR(v, rec->colour[i], 1e-9 * std::max(1.0, std::fabs(rec->colour[i]))) << name << " #" << i;
        }
    }
}

TEST_F(CliColour, DefaultsToD65AndTenDegrees)
{
    const std::string csv = file("white.csv", "nm,white\n400,1\n500,1\n600,1\n700,1\n");
    const CliRun r = run(csv);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> lines = split(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    const std::vector<std::string> fields = split(lines[1], '\t');
    ASSERT_GE(fields.size(), 3u);
    EXPECT_EQ(fields[0], "white");
    // A flat reflectance of 1 is a perfect white: L prints as exactly 100 and a as exactly 0.
    EXPECT_EQ(fields[1], "100");
    EXPECT_EQ(fields[2], "0");
    // Output under CIE1931 must differ, so the default observer is not CIE1931.
    const CliRun other = run("--observer CIE1931 " + csv);
    EXPECT_NE(other.out, r.out);
}

// --weighting chooses the tristimulus sums: each mode gives the library's values under it.
TEST_F(CliColour, WeightingChoosesTheTristimulusSums)
{
    std::vector<double> ramp, step;
    const std::string csv = file("spectra.csv", sample_csv(ramp, step));
    const ScopedColourState state(true);
    ColourConditions cc = current_colour_conditions();
    MeasurementPtr m = make_measurement(400, 700, 10);
    SpectrumRecord* rec = spectrum_add(*m, -1, nullptr);
    std::copy(step.begin(), step.end(), rec->values.first(step.size()).begin());
    rec->point_count = static_cast<int>(step.size());
    std::string previous;
    for (Weighting w : {Weighting::Sum, Weighting::E308Table5, Weighting::E308Table6}) {
        const CliRun r = run(std::string("--weighting ") + weighting_option_name(w) + " " + csv);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // Each mode must print something different from the mode before it; the first is compared
        // with an empty string.
        EXPECT_NE(r.out, previous);
        previous = r.out;
        const std::vector<std::string> lines = split(r.out);
        ASSERT_EQ(lines.size(), 3u) << r.out;
        const std::vector<std::string> fields = split(lines[2], '\t');
        ASSERT_EQ(fields.size(), 1u + kColourCacheSize);
        cc.weighting = w;
        record_colour_compute(rec, cc);
        for (int i = 0; i < kColourCacheSize; ++i)
            EXPECT_NEAR(std::strtod(fields[i + 1].c_str(), nullptr), rec->colour[i],
                        1e-9 * std::max(1.0, std::fabs(rec->colour[i])))
                << weighting_option_name(w) << " #" << i;
    }
    // table5 is not an option name; the error quotes the rejected value.
    const CliRun bad = run("--weighting table5 " + csv);
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_NE(bad.err.find("'table5'"), std::string::npos) << bad.err;
    EXPECT_NE(run("--help").out.find("--weighting"), std::string::npos);
}

// --verbose tells on stderr what the values were computed under; the values stay the same.
TEST_F(CliColour, VerboseNamesIlluminantObserverAndGrid)
{
    const std::string csv = file("s.csv", flat_csv(400, 700, 10, "0.5"));
    const CliRun quiet = run("--illuminant CIE_A --observer CIE1931 " + csv);
    const CliRun r = run("--verbose --illuminant CIE_A --observer CIE1931 " + csv);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, quiet.out);
    // 31 points is (700 - 400) / 10 + 1.
    for (const char* part : {"illuminant CIE_A", "observer CIE1931", "grid 400-700 nm by 10 nm (31 points)"})
        EXPECT_NE(r.err.find(part), std::string::npos) << part << " in " << r.err;
}

// Values above 3 look like percent: a warning, not a refusal (fluorescent samples reach 2 to 3).
TEST_F(CliColour, PercentReflectance)
{
    const std::string fractions = file("fractions.csv", flat_csv(400, 700, 10, "0.5"));
    const std::string percent = file("percent.csv", flat_csv(400, 700, 10, "50"));
    const std::string fluorescent = file("fluorescent.csv", flat_csv(400, 700, 10, "2.9"));
    // The other cases are compared against this run of 0.5 given as a fraction.
    const CliRun reference = run(fractions);
    ASSERT_EQ(reference.exit_code, 0) << reference.err;

    const struct {
        const char* what;
        std::string args;
        bool same_as_fractions;
        bool warns;
    } cases[] = {
        {"fractions", fractions, true, false},
        {"percent given as percent", "--percent " + percent, true, false},
        {"percent taken as fractions", percent, false, true},
        {"fluorescent fractions", fluorescent, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out == reference.out, c.same_as_fractions) << r.out;
        EXPECT_EQ(r.err.find("--percent") != std::string::npos, c.warns) << r.err;
        if (c.warns) {
            EXPECT_NE(r.err.find("above 3"), std::string::npos) << r.err;
        }
    }
}

// A grid must reach the observer's range, and the illuminant must shine on it: otherwise every
// value would be nan.
TEST_F(CliColour, RefusesGridsWithoutLight)
{
    const fs::path ill_dir = dir / "ill";
    fs::create_directories(ill_dir);
    // An illuminant covering only 400-500 nm, for the cases where the grid lies outside it or
    // overlaps it.
    std::ofstream(ill_dir / "narrow.ill") << "Name=Narrow\nShortName=N\nWl_min=400\nWl_max=500\nWl_step=50\n"
                                             "400, 100\n450, 100\n500, 100\n";
    const std::string narrow = "--illuminant-dir " + shell_quoted(ill_dir.string()) + " --illuminant Narrow ";
    const struct {
        int first, last, step;
        std::string options;
        const char* message;  // nullptr: read
        bool finite;          // every value a number
    } cases[] = {
        {100, 110, 10, "", "the grid 100-110 nm does not reach the visible range 360-830 nm", false},
        {99990, 100000, 10, "", "the grid 99990-100000 nm does not reach the visible range 360-830 nm", false},
        {831, 901, 10, "", "visible range", false},
        {300, 359, 1, "", "visible range", false},
        {300, 900, 600, "", "visible range", false},  // steps over 360..830 without a point in it
        {300, 360, 10, "", nullptr, true},     // one point, at 360
        {820, 900, 10, "", nullptr, false},    // z̄ is 0 up there: Zn = 0 and b* cannot be had
        {600, 700, 10, narrow, "illuminant Narrow has no power at the wavelengths of the grid 600-700 nm", false},
        {450, 700, 10, narrow, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last) + " " + c.options);
        // grid.csv is rewritten for each case.
        const CliRun r = run(c.options + file("grid.csv", flat_csv(c.first, c.last, c.step, "0.5")));
        if (c.message) {
            EXPECT_EQ(r.exit_code, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.exit_code, 0) << r.err;
            EXPECT_EQ(r.out.find("nan") == std::string::npos, c.finite) << r.out;
        }
    }
}

// Names are written so that each stays one field of one line, reversibly.
TEST_F(CliColour, EscapesControlCharactersInNames)
{
    // The names hold a tab, an ESC sequence, a backslash, a newline, a CR, a DEL, a CSV-doubled
    // quote with a comma inside quotes, and non-ASCII UTF-8 text.
    const CliRun r = run(file("names.csv",
                              "nm,\"tab\there\",\"esc\x1b[31mred\",back\\slash,\"two\nlines\",\"cr\r\",\"del\x7f\",\"\"\"q\"\",x\",Зелёный\n"
                              "400,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5\n410,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5\n"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> lines = split(r.out);
    // Control bytes come out as \t, \n, \r or \xHH, and a backslash is doubled. The comma and the
    // non-ASCII text pass through unchanged, since neither breaks a tab-separated line.
    const std::vector<std::string> names = {"tab\\there", "esc\\x1b[31mred", "back\\\\slash", "two\\nlines",
                                            "cr\\r", "del\\x7f", "\"q\",x", "Зелёный"};
    ASSERT_EQ(lines.size(), names.size() + 1) << r.out;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::vector<std::string> fields = split(lines[i + 1], '\t');
        EXPECT_EQ(fields.size(), 1u + kColourCacheSize) << lines[i + 1];
        EXPECT_EQ(fields[0], names[i]);
    }
}

// Pipes are read like files; the output is the same.
TEST_F(CliColour, ReadsAPipe)
{
    const fs::path csv = write("s.csv", flat_csv(400, 700, 10, "0.5"));
    const CliRun from_file = run(shell_quoted(csv.string()));
    // The pipe from cat reaches the program as /dev/stdin, which is a pipe and not a regular file.
    const CliRun from_pipe = run_shell("cat " + shell_quoted(csv.string()) + " | " + cli_program() + " colour /dev/stdin");
    ASSERT_EQ(from_pipe.exit_code, 0) << from_pipe.err;
    EXPECT_EQ(from_pipe.out, from_file.out);
}

TEST_F(CliColour, BadArgumentsAndInputsExitWithTwo)
{
    const std::string good = file("good.csv", "nm,a\n400,0.5\n410,0.5\n420,0.5\n");
    const fs::path large = dir / "large.csv";
    std::ofstream(large) << "nm,a\n";
    // One byte over the 256 MB limit. The extension is sparse, so the test costs no disk space.
    fs::resize_file(large, (size_t{256} << 20) + 1);  // sparse: nothing is written
    const std::string absent = (dir / "absent.csv").string();
    const struct {
        const char* what;
        std::string args;
        std::string message;
    } cases[] = {
        {"uneven grid", file("uneven.csv", "nm,a\n400,0.5\n410,0.5\n425,0.5\n"), "even"},
        {"descending grid", file("down.csv", "nm,a\n420,0.5\n410,0.5\n400,0.5\n"), "even"},
        {"too many points", file("long.csv", flat_csv(0, 1024, 1, "0.5")), "1024"},
        {"not a number", file("nan.csv", "nm,a\n400,0.5\n410,x\n"), ":3: 'x' is not a number"},
        {"missing field", file("short.csv", "nm,a,b\n400,0.5,0.5\n410,0.5\n"), "fields"},
        {"no header", file("head.csv", "400,0.5\n410,0.5\n"), ":1: the header must read 'nm,<name1>,<name2>,...', found '400,0.5'"},
        {"one wavelength", file("one.csv", "nm,a\n400,0.5\n"), "two wavelengths"},
        {"missing file", shell_quoted(absent), "cannot open '" + absent + "': No such file or directory"},
        {"folder", shell_quoted(dir.string()), "'" + dir.string() + "' is a folder, not a file or a pipe"},
        {"endless device", "/dev/zero", "'/dev/zero' is a character device, not a file or a pipe"},
        {"over the size limit", shell_quoted(large.string()), "'" + large.string() + "' is larger than 256 MB"},
        {"no file", "", "no CSV file"},
        {"two files", good + " " + good, "only one file"},
        {"unknown illuminant", "--illuminant CIE_X " + good, "CIE_X"},
        {"unknown observer", "--observer CIE2006 " + good, "CIE2006"},
        {"empty illuminant folder", "--illuminant-dir " + shell_quoted(dir.string()) + " " + good, "CIE_D65"},
        {"unknown option", "--bogus " + good, "--bogus"},
        {"option without value", good + " --observer", "needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }

    // The same option pointed at the binary folder must succeed.
    const CliRun ok = run("--illuminant-dir " + shell_quoted(TINTRACK_BIN_DIR) + " " + good);
    EXPECT_EQ(ok.exit_code, 0) << ok.err;
}

TEST_F(CliColour, SaysWhyAFileCannotBeOpened)
{
    const fs::path locked = write("locked.csv", "nm,a\n400,0.5\n410,0.5\n");
    // The file keeps no permission bits. Inside run_unprivileged, the message must give the
    // system's reason after the path.
    fs::permissions(locked, fs::perms::none);
    run_unprivileged([&] {
        const CliRun r = run(shell_quoted(locked.string()));
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.err.find("cannot open '" + locked.string() + "': Permission denied"), std::string::npos)
            << r.err;
    });
}

TEST_F(CliColour, HelpStatesTheLimitsAndConventions)
{
    const CliRun help = run("--help");
    EXPECT_EQ(help.exit_code, 0);
    // rfind with position 0 checks that the help text starts with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: tintrack-cli colour", 0), 0u) << help.out;
    // The help must state the size limits, the visible range, the options and the escape notation
    // used for names.
    for (const char* fact : {"256 MB", "32768 bytes", "360-830 nm", "--percent", "--verbose", "\\t", "\\x1b", "\\\\"})
        EXPECT_NE(help.out.find(fact), std::string::npos) << fact;
}

} // namespace
