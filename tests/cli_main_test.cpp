// tintrack-cli as a whole: its version, its commands, and output that cannot be written.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// The project version as CMakeLists.txt declares it.
std::string project_version()
{
    std::stringstream s;
    s << std::ifstream(std::string(TINTRACK_SOURCE_DIR) + "/CMakeLists.txt").rdbuf();
    const std::string text = s.str();
    std::smatch m;
    return std::regex_search(text, m, std::regex(R"(project\(Tintrack\s+VERSION\s+([0-9.]+))")) ? m[1].str() : "";
}

TEST(CliMain, VersionIsTheProjectVersion)
{
    const std::string version = project_version();
    ASSERT_FALSE(version.empty());
    const CliRun r = run_shell(cli_program() + " --version");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "tintrack-cli " + version + "\n");
}

TEST(CliMain, UsageNamesCommandsAndUnknownOnesExitTwo)
{
    const CliRun help = run_shell(cli_program() + " --help");
    EXPECT_EQ(help.exit_code, 0);
    for (const char* word : {"colour", "delta", "--version"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    const CliRun none = run_shell(cli_program());
    EXPECT_EQ(none.exit_code, 2);
    const CliRun unknown = run_shell(cli_program() + " paint");
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_NE(unknown.err.find("unknown command 'paint'"), std::string::npos) << unknown.err;
}

// Results that could not be written are not a success.
TEST(CliMain, OutputThatCannotBeWrittenExitsTwo)
{
    const CliRun r = run_shell(cli_program() + " delta 50 0 0 50 1 1 >/dev/full");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("tintrack-cli: cannot write the results: No space left on device"), std::string::npos)
        << r.err;
}

} // namespace
