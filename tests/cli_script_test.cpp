// tintrack-cli script, run as a lab runs it: its arguments, scripts with errors, answers from a
// file, and the three shipped scripts against the simulated instrument, each saving what it
// measured (also after an error).
#include "cli_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string temp(const std::string& name)
{
    return ::testing::TempDir() + "cli-script-" + std::to_string(::getpid()) + "-" + name;
}

std::string write(const std::string& name, const std::string& text)
{
    const std::string path = temp(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string slurp(const std::string& path)
{
    std::stringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}

std::string shipped(const char* name)
{
    return std::string(TINTRACK_BIN_DIR) + "/" + name;
}

// Without a controlling terminal, as under cron or a CI runner.
CliRun script(const std::string& args)
{
    return run_shell("setsid -w " + cli_program() + " script " + args, 120);
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(CliScript, HelpAndBadArguments)
{
    const CliRun help = script("--help");
    EXPECT_EQ(help.exit_code, 0);
    for (const char* option : {"--driver", "--answers", "FILE.scr", "OUT.cxf"})
        EXPECT_TRUE(contains(help.out, option)) << option;

    const std::string scr = shell_quoted(write("ok.scr", "$a = 1\n"));
    const std::string out = shell_quoted(temp("bad.cxf"));
    const struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"", "the script FILE.scr is missing"},
        {scr, "the output file OUT.cxf is missing"},
        {scr + " " + out + " third", "one script and one output file only"},
        {"--colour " + scr + " " + out, "unknown option '--colour'"},
        {scr + " " + out + " --answers", "--answers needs a value"},
        {"--answers /nonexistent/answers " + scr + " " + out, "the answers '/nonexistent/answers' cannot be read"},
        {"/nonexistent/x.scr " + out, "the script '/nonexistent/x.scr' cannot be read"},
        {"/ " + out, "the script '/' cannot be read"},
    };
    for (const auto& c : cases) {
        const CliRun r = script(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.args;
        EXPECT_TRUE(contains(r.err, c.says)) << c.args << "\n" << r.err;
    }
    EXPECT_FALSE(fs::exists(temp("bad.cxf")));
}

// Errors are reported with their lines, the script goes on, and what it made is saved.
TEST(CliScript, ErrorsExitWithOneAndTheFileIsSaved)
{
    const std::string scr = write("errors.scr", "CreateMeasurement \"Kept\" $m\n"
                                                "MeasureMessage \"Hello\"\n"
                                                "SetComment $nope \"x\"\n"
                                                "\n"
                                                "MinReflWl $m 1 $w\n"
                                                "SetValue $m 0x10 2\n");
    const std::string out = temp("errors.cxf");
    fs::remove(out);
    const CliRun r = script(shell_quoted(scr) + " " + shell_quoted(out));
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "line 2: Hello")) << r.err;
    EXPECT_TRUE(contains(r.err, "Script ERROR: At line number 3:\nmeasurement $nope not found\nfor function SetComment"))
        << r.err;
    EXPECT_TRUE(contains(r.err, "At line number 5:\nSpectrum 1 not found in $m\nfor function MinReflWl")) << r.err;
    EXPECT_TRUE(contains(r.err, "Script finished")) << r.err;
    EXPECT_EQ(r.out, "name\tkind\tspectra\tstandard\nKept\tsample\t0\t\n");
    const std::string cxf = slurp(out);
    EXPECT_TRUE(contains(cxf, "ColorName=\"Kept\"")) << cxf;
    EXPECT_TRUE(contains(cxf, "GSValue2")) << cxf;

    // A clean script exits with 0.
    const CliRun again = script(shell_quoted(write("clean.scr", "CreateStandard \"Std\" $s\n")) + " " + shell_quoted(out));
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_TRUE(contains(again.out, "\nStd\tstandard\t0\t\n")) << again.out;
}

TEST(CliScript, StandardAndThreeSamples)
{
    const std::string out = temp("samples.cxf");
    fs::remove(out);
    const CliRun r =
        script("--driver simulator.drv " + shell_quoted(shipped("standard_and_samples.scr")) + " " + shell_quoted(out));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "name\tkind\tspectra\tstandard\n"
                     "Standard\tstandard\t1\t\n"
                     "Sample 1\tsample\t1\tStandard\n"
                     "Sample 2\tsample\t1\tStandard\n"
                     "Sample 3\tsample\t1\tStandard\n")
        << r.err;
    EXPECT_TRUE(contains(r.err, "Measure sample 3")) << r.err;
    EXPECT_TRUE(contains(r.err, "Script finished")) << r.err;

    // What was saved opens again with the same measurements and links.
    const CliRun list = run_shell(cli_program() + " list " + shell_quoted(out));
    ASSERT_EQ(list.exit_code, 0) << list.err;
    EXPECT_TRUE(contains(list.out, "standard\tStandard\t1\t400-700/10")) << list.out;
    EXPECT_TRUE(contains(list.out, "sample\tSample 3\t1\t400-700/10\tStandard")) << list.out;
    EXPECT_TRUE(contains(list.out, "\tspectrum\tStandard reading\t")) << list.out;
}

TEST(CliScript, Iso787TintingStrength)
{
    const std::string out = temp("iso.cxf");
    fs::remove(out);
    const std::string answers = write("iso.answers", "2\n1,5\n");
    const CliRun r = script("--driver simulator.drv --answers " + shell_quoted(answers) + " " +
                            shell_quoted(shipped("iso787_26_tinting_strength.scr")) + " " + shell_quoted(out));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "name\tkind\tspectra\tstandard\n"
                     "ISO 787-26 standard\tstandard\t1\t\n"
                     "ISO 787-26 sample\tsample\t3\tISO 787-26 standard\n")
        << r.err;
    const std::string cxf = slurp(out);
    EXPECT_TRUE(contains(cxf, "Comments=\"ISO 787-26\"")) << cxf;
    // The strength was computed: the third custom value is there.
    EXPECT_TRUE(contains(cxf, "GSValue2")) << cxf;
}

TEST(CliScript, MinimumReflectanceWavelength)
{
    const std::string out = temp("minimum.cxf");
    fs::remove(out);
    const std::string answers = write("minimum.answers", "550\n");
    const CliRun r = script("--driver simulator.drv --answers " + shell_quoted(answers) + " " +
                            shell_quoted(shipped("minimum_reflectance.scr")) + " " + shell_quoted(out));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "550 nm\n")) << r.err;  // marked before anything was measured
    std::smatch found;
    ASSERT_TRUE(std::regex_search(r.err, found, std::regex("\n(\\d+) nm : (\\d+\\.\\d\\d)\n"))) << r.err;
    const int lowest = std::stoi(found[1]);
    EXPECT_GE(lowest, 400);
    EXPECT_LE(lowest, 700);
    // The same wavelength is kept with the sample.
    const std::string cxf = slurp(out);
    EXPECT_TRUE(std::regex_search(cxf, std::regex("<Name>GSValue0</Name>\\s*<ValueChoice>\\s*<DoubleValue>" + std::string(found[1]) + "<")))
        << cxf;

    // Without an answer the wavelength wait cannot end: an error, and the file is still written.
    fs::remove(out);
    const CliRun none = script("--driver simulator.drv " + shell_quoted(shipped("minimum_reflectance.scr")) + " " +
                               shell_quoted(out));
    EXPECT_EQ(none.exit_code, 1) << none.err;
    EXPECT_TRUE(contains(none.err, "no wavelength was given")) << none.err;
    EXPECT_TRUE(contains(none.err, "Script cancelled")) << none.err;
}

TEST(CliScript, ADriverThatDoesNotLoadKeepsWhatWasMade)
{
    const std::string out = temp("nodriver.cxf");
    fs::remove(out);
    const std::string scr = write("nodriver.scr", "CreateStandard \"Made first\" $s\nWaitForMeasurement \"x\" $m\n");
    const CliRun r = script("--driver " + shell_quoted(temp("none.drv")) + " " + shell_quoted(scr) + " " + shell_quoted(out));
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_TRUE(contains(r.err, "does not load")) << r.err;
    EXPECT_TRUE(contains(slurp(out), "ColorName=\"Made first\""));
}

} // namespace
