// tintrack-cli list and convert, run as a separate program on CxF files.
#include "cxf_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs list and convert on CxF input through popen. Stdout is captured through the pipe and stderr
// through a file named by process id. The exit status is kept only when the child exited normally,
// and is -1 otherwise. kGroups builds CxF 2 content in three StandardAndMeasurement groups:
// standards S10 and S2, a sample tied to S10 whose name holds an escaped tab, and a loose sample.
// The listings put S2 before S10 and print the tab as a space. The CxF 3 listing moves the loose
// sample before the tied one.
struct CliRun {
    int status = -1;
    std::string out, err;
};

CliRun run_cli(const std::string& args)
{
    const std::string err = ::testing::TempDir() + "cli_cxf_" + std::to_string(::getpid()) + ".err";
    // The shell does the stderr redirection, so args must already be quoted.
    const std::string cmd = std::string(TINTRACK_BIN_DIR) + "/tintrack-cli " + args + " 2>" + err;
    CliRun r;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        // Reads to end of file before pclose, so the child never blocks on a full pipe.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            r.out.append(buf, n);
        const int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    r.err = read_file(err);
    std::remove(err.c_str());
    return r;
}

std::string quoted(const fs::path& p)
{
    // Wraps the path in single quotes without escaping, so a path containing a single quote would
    // break the command.
    return "'" + p.string() + "'";
}

class CliCxf : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("cli-cxf-" + std::to_string(::getpid()));
        // Clears anything left by an earlier run under the same process id.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

// Standards out of natural order, a sample of each kind, conditions and a name with a tab.
const std::string kGroups =
    "<StandardAndMeasurement><Standard><Color ColorName=\"S10\">" +
    spectral("SCI", "<ColorSpecificationSpectrumSpectral><DeviceFilter CustomOrPartial=\"0\">Filter_UVD65</DeviceFilter>"
                    "<GeometryChoice><Angle>45</Angle></GeometryChoice></ColorSpecificationSpectrumSpectral>",
             reflectance_points(400, 10, 31, 0.25, 0)) +
    spectral("SCE", "<ColorSpecificationSpectrumSpectral><GeometryChoice><SphereGeometry>Sphere_Excluded"
                    "</SphereGeometry></GeometryChoice></ColorSpecificationSpectrumSpectral>",
             reflectance_points(400, 10, 31, 0.5, 0)) +
    "</Color></Standard><Measurement><Color ColorName=\"x&#9;1\">" + spectral("1", "", reflectance_points(400, 10, 31, 0.125, 0)) +
    "</Color></Measurement></StandardAndMeasurement>"
    "<StandardAndMeasurement><Standard><Color ColorName=\"S2\">" + spectral("a", "", reflectance_points(360, 20, 3, 0.5, 0)) +
    "</Color></Standard></StandardAndMeasurement>"
    "<StandardAndMeasurement><Measurement><Color ColorName=\"loose\">" +
    spectral("b", "", reflectance_points(400, 10, 31, 0.5, 0)) + "</Color></Measurement></StandardAndMeasurement>";

// The third field counts spectra: S10 has SCI and SCE. S2's 3 points from 360 by 20 make
// 360-400/20. The last field of a sample line names its standard, and "x&#9;1" appears as "x 1".
const char* const kListing =
    "standard\tS2\t1\t360-400/20\n"
    "\tspectrum\ta\t3\t0\t0\t0\n"
    "standard\tS10\t2\t400-700/10\n"
    "\tspectrum\tSCI\t31\t0\t2\t7\n"
    "\tspectrum\tSCE\t31\t0\t1\t0\n"
    "sample\tx 1\t1\t400-700/10\tS10\n"
    "\tspectrum\t1\t31\t0\t0\t0\n"
    "sample\tloose\t1\t400-700/10\t\n"
    "\tspectrum\tb\t31\t0\t0\t0\n";

// The same after CxF 3, which puts the samples without standard first.
const char* const kListingCxf3 =
    "standard\tS2\t1\t360-400/20\n"
    "\tspectrum\ta\t3\t0\t0\t0\n"
    "standard\tS10\t2\t400-700/10\n"
    "\tspectrum\tSCI\t31\t0\t2\t7\n"
    "\tspectrum\tSCE\t31\t0\t1\t0\n"
    "sample\tloose\t1\t400-700/10\t\n"
    "\tspectrum\tb\t31\t0\t0\t0\n"
    "sample\tx 1\t1\t400-700/10\tS10\n"
    "\tspectrum\t1\t31\t0\t0\t0\n";

TEST_F(CliCxf, ListShowsStandardsSortedThenSamplesWithTheirSpectra)
{
    write_file(dir_ / "in.cxf", cxf2_text(kGroups));
    const CliRun r = run_cli("list " + quoted(dir_ / "in.cxf"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kListing);
    // stderr reports the CxF version that was read.
    EXPECT_NE(r.err.find("CxF: v2"), std::string::npos);
}

TEST_F(CliCxf, ConvertWritesEitherLayoutThatListsTheSame)
{
    write_file(dir_ / "in.cxf", cxf2_text(kGroups));
    // The empty string writes the default CxF 2 layout; --cxf3 writes the CxF 3 layout.
    for (const char* layout : {"", " --cxf3"}) {
        SCOPED_TRACE(layout);
        // The upper-case .CXF extension must still choose the CxF writer.
        const CliRun c = run_cli("convert " + quoted(dir_ / "in.cxf") + " " + quoted(dir_ / "out.CXF") + layout);
        EXPECT_EQ(c.status, 0) << c.err;
        EXPECT_EQ(c.out, "");
        const std::string text = read_file(dir_ / "out.CXF");
        EXPECT_NE(text.find(*layout ? "CxF3-core" : "colorexchangeformat.com/v2"), std::string::npos);
        const CliRun l = run_cli("list " + quoted(dir_ / "out.CXF"));
        EXPECT_EQ(l.status, 0) << l.err;
        EXPECT_EQ(l.out, *layout ? kListingCxf3 : kListing);
    }
}

TEST_F(CliCxf, UnreadableInputAndUnwritableOutputExitWithTwo)
{
    write_file(dir_ / "in.cxf", cxf2_text(kGroups));
    write_file(dir_ / "bad.cxf", "<CxF><unclosed></CxF>");
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"list " + quoted(dir_ / "missing.cxf"), "CxF open error!: Can't open CxF file for reading!"},
        {"list " + quoted(dir_ / "bad.cxf"), "CxF open error!: mismatched tag at line 1, column 17"},
        {"list " + quoted(dir_ / "in.xyz"), "no reader for files of this kind"},
        {"list", "Usage: tintrack-cli list FILE"},
        {"list a.cxf b.cxf", "unexpected argument 'b.cxf'"},
        {"convert " + quoted(dir_ / "bad.cxf") + " " + quoted(dir_ / "out.cxf"), "cannot read"},
        {"convert " + quoted(dir_ / "in.cxf") + " " + quoted(dir_ / "out.xyz"), "no writer for files of this kind"},
        {"convert " + quoted(dir_ / "in.cxf") + " " + quoted(dir_ / "no" / "out.cxf"), "cannot write"},
        {"convert " + quoted(dir_ / "in.cxf"), "Usage: tintrack-cli convert IN OUT [--cxf3]"},
        {"convert --cxf4 a.cxf b.cxf", "unexpected argument '--cxf4'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = run_cli(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Neither failed convert may leave out.cxf behind, including the one aimed at a missing
    // folder.
    EXPECT_FALSE(fs::exists(dir_ / "out.cxf"));
    // --help on each command exits 0 and starts with that command's usage line.
    for (const char* command : {"list", "convert"}) {
        const CliRun r = run_cli(std::string(command) + " --help");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(std::string("Usage: tintrack-cli ") + command, 0), 0u) << r.out;
    }
}

} // namespace
