// tintrack-cli measure, run as scripts run it: its arguments, a driver that does not load, and
// readings into a new and an existing CxF file, and a failed reading.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// Two runs into one file: the first creates it, the second adds its result to what is there.
TEST(CliMeasure, ReadingsGoIntoTheFileWithoutLosingWhatIsThere)
{
    const std::string out = out_file();
    fs::remove(out);
    const CliRun first = measure("--driver simulator.drv --yes --average 2 --name First " + shell_quoted(out));
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const std::vector<std::string> lines = split(first.out);
    ASSERT_EQ(lines.size(), 4u) << first.out;  // the average and two readings of the instrument's geometry
    EXPECT_EQ(lines[0], "name\tkind\tspectrum\tgeometry\treadings\tL\ta\tb");
    EXPECT_EQ(lines[1].rfind("First\tsample\tAverage ", 0), 0u) << lines[1];
    EXPECT_TRUE(fs::exists(out));

    const CliRun second = measure("--driver simulator.drv --yes --as standard --name Second " + shell_quoted(out));
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(split(second.out).size(), 2u) << second.out;
    const CliRun list = run_shell(cli_program() + " list " + shell_quoted(out));
    EXPECT_NE(list.out.find("First"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("Second"), std::string::npos) << list.out;
    fs::remove(out);
}

// --standard links the new sample to a standard of OUT.cxf; a standard that is not there, or a
// standard measured with --standard, is a bad argument that leaves the file as it is.
TEST(CliMeasure, ASampleIsLinkedToTheStandardNamed)
{
    const std::string out = out_file();
    const std::string q = shell_quoted(out);
    fs::remove(out);
    for (const char* name : {"Red", "Blue"})
        ASSERT_EQ(measure("--driver simulator.drv --yes --as standard --name " + std::string(name) + " " + q).exit_code, 0);
    const CliRun sample = measure("--driver simulator.drv --yes --standard Red --name Lot1 " + q);
    ASSERT_EQ(sample.exit_code, 0) << sample.err;
    // `list` ends a sample's line with the name of its standard.
    const CliRun list = run_shell(cli_program() + " list " + q);
    const size_t at = list.out.find("sample\tLot1\t");
    ASSERT_NE(at, std::string::npos) << list.out;
    const std::string line = list.out.substr(at, list.out.find('\n', at) - at);
    EXPECT_TRUE(line.ends_with("\tRed")) << line;

    const std::string before = run_shell(cli_program() + " list " + q).out;
    const struct {
        std::string args;
        const char* says;
    } bad[] = {
        {"--standard Green " + q, "holds no standard 'Green'"},
        {"--as standard --standard Red " + q, "does not go with --as standard"},
    };
    for (const auto& b : bad) {
        const CliRun r = measure("--driver simulator.drv --yes " + b.args);
        EXPECT_EQ(r.exit_code, 2) << b.args;
        EXPECT_NE(r.err.find(b.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(run_shell(cli_program() + " list " + q).out, before);
    fs::remove(out);
}

// "Device period" as the settings store holds it is taken into 0..600 s: a negative one is 0, so
// the further reading of the run is confirmed (--yes) rather than waited for.
TEST(CliMeasure, AStoredPeriodOutsideItsRangeIsTakenIntoIt)
{
    const fs::path config = fs::path(::testing::TempDir()) / ("cli-measure-config-" + std::to_string(::getpid()));
    fs::create_directories(config / "Tintrack");
    std::ofstream(config / "Tintrack" / "settings.reg") << "\"Device period\"=\"-1\"\n";
    const std::string out = out_file();
    fs::remove(out);
    const CliRun r = run_shell("XDG_CONFIG_HOME=" + shell_quoted(config.string()) + " setsid -w " + cli_program() +
                               " measure --driver simulator.drv --yes --average 2 " + shell_quoted(out));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(split(r.out).size(), 4u) << r.out;  // the average and the two readings
    fs::remove_all(config);
    fs::remove(out);
}

// A failing reading exits with 1 and writes nothing new.
// A terminal that ends (EOF) at a calibration prompt stops the calibration at once: no reference
// is measured unconfirmed, and the command does not sit out the calibration's time limit.
// `script` gives the command a terminal whose input ends at once.
TEST(CliMeasure, ATerminalThatEndsStopsTheCalibration)
{
    const std::string out = out_file();
    for (const char* mode : {"", "TT_SIM_CALIBRATION=ask "}) {
        SCOPED_TRACE(mode);
        fs::remove(out);
        const std::string command =
            std::string(mode) + cli_program() + " measure --driver simulator.drv --calibrate " + shell_quoted(out);
        const CliRun r = run_shell("timeout 60 script -qec " + shell_quoted(command) + " /dev/null < /dev/null");
        EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find("the calibration stopped: the terminal gave no answer"), std::string::npos)
            << r.out << r.err;
        EXPECT_EQ((r.out + r.err).find("Измерение белой плитки"), std::string::npos) << r.out << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(CliMeasure, AFailedReadingExitsWithOne)
{
    const std::string out = out_file();
    fs::remove(out);
    const CliRun r = run_shell("TT_SIM_READING_ERROR='-7:lamp failure' setsid -w " + cli_program() +
                               " measure --driver simulator.drv --yes " + shell_quoted(out));
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("lamp failure"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
}

} // namespace

namespace {

// The instrument's messages follow the interface language, and the command still recognises them:
// a calibration that completes lets the reading go on, a failed reading exits with one.
TEST(CliMeasure, InstrumentMessagesFollowTheInterfaceLanguage)
{
    const std::string out = out_file();
    const struct {
        const char* locale;
        const char* failure;
    } cases[] = {
        {"ru_RU.UTF-8", "Ошибка измерения -7"},
        {"en_GB.UTF-8", "Measurement error -7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const std::string env = std::string("LC_ALL= LC_MESSAGES=") + c.locale + " ";
        fs::remove(out);
        const CliRun calibrated = run_shell(env + "setsid -w " + cli_program() +
                                            " measure --driver simulator.drv --calibrate --yes " + shell_quoted(out));
        EXPECT_EQ(calibrated.exit_code, 0) << calibrated.err;
        EXPECT_TRUE(fs::exists(out));
        fs::remove(out);
        const CliRun failed = run_shell(env + "TT_SIM_READING_ERROR='-7:lamp failure' setsid -w " + cli_program() +
                                        " measure --driver simulator.drv --yes " + shell_quoted(out));
        EXPECT_EQ(failed.exit_code, 1) << failed.err;
        EXPECT_NE(failed.err.find(c.failure), std::string::npos) << failed.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

} // namespace
