// tintrack-cli measure, run as scripts run it: its arguments, a driver that does not load, and
// the output file it cannot write while the build has no CxF writer.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string out_file()
{
    return ::testing::TempDir() + "cli-measure-" + std::to_string(::getpid()) + ".cxf";
}

// Without a controlling terminal, as under cron or a CI runner.
CliRun measure(const std::string& args)
{
    return run_shell("setsid -w " + cli_program() + " measure " + args);
}

TEST(CliMeasure, HelpNamesEveryOption)
{
    const CliRun r = measure("--help");
    EXPECT_EQ(r.exit_code, 0);
    for (const char* option : {"--driver", "--port", "--as", "--average", "--period", "--name", "--calibrate", "--yes",
                               "OUT.cxf"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(CliMeasure, BadArgumentsExitWithTwo)
{
    const std::string out = shell_quoted(out_file());
    const struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"", "OUT.cxf is missing"},
        {"--average 0 " + out, "--average takes a whole number 1..100"},
        {"--average 101 " + out, "--average takes a whole number 1..100"},
        {"--period -1 " + out, "--period takes a whole number 0..600"},
        {"--period 2x " + out, "--period takes a whole number 0..600"},
        {"--as plate " + out, "--as takes 'standard' or 'sample'"},
        {"--name '' " + out, "--name takes 1 to 255 characters"},
        {out + " " + out, "one output file only"},
        {"--colour " + out, "unknown option '--colour'"},
        {"--calibrate " + out, "calibrating needs a terminal or --yes"},
        {out + " --driver", "--driver needs a value"},
    };
    for (const auto& c : cases) {
        const CliRun r = measure(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
    EXPECT_FALSE(fs::exists(out_file()));
}

TEST(CliMeasure, ADriverThatDoesNotLoadExitsWithTwo)
{
    const std::string missing = ::testing::TempDir() + "no-such-driver.drv";
    const CliRun r = measure("--driver " + shell_quoted(missing) + " " + shell_quoted(out_file()));
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("does not load"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out_file()));
}

// Until the CxF writer is in the build, nothing is measured that could not be kept.
TEST(CliMeasure, NothingIsMeasuredWhenTheResultCannotBeWritten)
{
    const CliRun r = measure("--driver simulator.drv --yes " + shell_quoted(out_file()));
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("this build has no CxF writer yet"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out_file()));
}

} // namespace
