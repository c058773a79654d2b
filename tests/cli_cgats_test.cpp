// tintrack-cli list and convert on CGATS files: a chart exported by profiling software lists as
// samples, converts to a .ti3 under the chosen conditions and back to CxF with the same listing.
#include "cli_run.h"
#include "cxf_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Runs the CLI as a separate program inside a temporary folder named by the process id, which
// SetUp creates and TearDown deletes with everything written into it. Each test writes a small
// CGATS chart, calls list or convert through cli(), and checks the exit code, stdout and a
// fragment of stderr. The round trip passes only if list prints exactly the same text for the
// source chart and for the CxF converted back from the .ti3, so names and spectra survive both
// conversions.
class CliCgats : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir_); }
    void TearDown() override { fs::remove_all(dir_); }
    // Quotes the whole path, so a TempDir containing spaces still reaches the program as one
    // argument.
    std::string path(const char* name) const { return shell_quoted((dir_ / name).string()); }
    static CliRun cli(const std::string& args) { return run_shell(cli_program() + " " + args); }

    const fs::path dir_ = fs::path(::testing::TempDir()) / ("tintrack-cli-cgats-" + std::to_string(::getpid()));
};

// Two samples on four bands, 400-700 by 100. The header has no SPECTRAL_NORM keyword, so list
// warns that the values are read as fractions (checked below).
constexpr std::string_view kChart =
    "CGATS.17\nORIGINATOR \"i1Profiler\"\nBEGIN_DATA_FORMAT\n"
    "SAMPLE_ID SAMPLE_NAME SPECTRAL_NM400 SPECTRAL_NM500 SPECTRAL_NM600 SPECTRAL_NM700\nEND_DATA_FORMAT\n"
    "BEGIN_DATA\n1 A1 0.2 0.3 0.4 0.5\n2 A2 0.9 0.9 0.9 0.9\nEND_DATA\n";

// Each sample line is followed by its spectrum line. The grid 400-700/100 comes from the four
// SPECTRAL_NM columns. The last field is empty, as for the loose sample in the CxF listings.
constexpr std::string_view kListing = "sample\tA1\t1\t400-700/100\t\n"
                                      "\tspectrum\t1\t4\t0\t0\t0\n"
                                      "sample\tA2\t1\t400-700/100\t\n"
                                      "\tspectrum\t1\t4\t0\t0\t0\n";

TEST_F(CliCgats, ChartListsConvertsToTi3AndBackToCxf)
{
    write_file(dir_ / "chart.txt", kChart);
    const CliRun l = cli("list " + path("chart.txt"));
    EXPECT_EQ(l.exit_code, 0) << l.err;
    EXPECT_EQ(l.out, kListing);
    EXPECT_NE(l.err.find("no SPECTRAL_NORM; the values are read as fractions"), std::string::npos) << l.err;

    // The conditions given to convert must appear in the .ti3 header as TINTRACK_ keywords, and
    // the spectral columns must be renamed SPEC_.
    const CliRun c = cli("convert " + path("chart.txt") + " " + path("chart.ti3") +
                         " --illuminant CIE_A --observer CIE1931 --weighting e308-table6");
    EXPECT_EQ(c.exit_code, 0) << c.err;
    const std::string ti3 = read_file(dir_ / "chart.ti3");
    for (const char* part : {"TINTRACK_ILLUMINANT \"CIE_A\"", "TINTRACK_OBSERVER \"CIE1931\"",
                             "TINTRACK_WEIGHTING \"e308-table6\"", "SPEC_400 SPEC_500 SPEC_600 SPEC_700"})
        EXPECT_NE(ti3.find(part), std::string::npos) << part;

    const CliRun back = cli("convert " + path("chart.ti3") + " " + path("chart.cxf"));
    EXPECT_EQ(back.exit_code, 0) << back.err;
    const CliRun l2 = cli("list " + path("chart.cxf"));
    EXPECT_EQ(l2.out, kListing);
}

TEST_F(CliCgats, BadConditionsOrAFileWithoutHeaderExitWithTwo)
{
    write_file(dir_ / "chart.txt", kChart);
    // A CSV with no CGATS header; list must refuse it instead of guessing.
    write_file(dir_ / "notes.txt", "nm,a\n400,1\n");
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"convert " + path("chart.txt") + " " + path("out.ti3") + " --illuminant nothing", "no illuminant named 'nothing'"},
        {"convert " + path("chart.txt") + " " + path("out.ti3") + " --weighting fancy", "--weighting is sum"},
        {"convert " + path("chart.txt") + " " + path("out.ti3") + " --standard A1", "unexpected argument '--standard'"},
        {"list " + path("notes.txt"), "does not start with a CGATS header"},
        {"convert " + path("chart.txt") + " " + path("out.txt"), "no writer for files of this kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Three of the cases target out.ti3, and none of them may leave the file behind.
    EXPECT_FALSE(fs::exists(dir_ / "out.ti3"));
}

} // namespace
