// tintrack-cli delta, run as a separate program the way scripts use it.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs tintrack-cli delta with the arguments and the given standard input.
CliRun run_delta(const std::vector<std::string>& args, const std::string& input = "")
{
    const std::string in = ::testing::TempDir() + "cli_delta_" + std::to_string(::getpid()) + ".in";
    std::ofstream(in, std::ios::binary) << input;
    std::string cmd = cli_program() + " delta";
    for (const std::string& a : args)
        cmd += " " + shell_quoted(a);
    const CliRun r = run_shell(cmd + " <" + shell_quoted(in));
    std::remove(in.c_str());
    return r;
}

TEST(CliDelta, SixNumbersGiveNineKeyedLines)
{
    // Sharma, Wu and Dalal pair 1; the first colour is the standard.
    const CliRun r = run_delta({"50", "2.6772", "-79.7751", "50", "0", "-82.7485"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "dEab\t4.001063284\n"
              "dEcmc\t1.738736106\n"
              "dE94\t1.380129538\n"
              "dE2000\t2.04245968\n"
              "dL\t0\n"
              "da\t-2.6772\n"
              "db\t-2.9734\n"
              "dC\t2.928490104\n"
              "dH\t-2.726252577\n");
}

TEST(CliDelta, CmcFactorsFromOptions)
{
    // Lightness-only difference: ΔE CMC(2:1) is half of ΔE CMC(1:1).
    const CliRun one = run_delta({"50", "10", "10", "60", "10", "10"});
    const CliRun two = run_delta({"--l", "2", "--c", "1.5", "50", "10", "10", "60", "10", "10"});
    ASSERT_EQ(one.exit_code, 0);
    ASSERT_EQ(two.exit_code, 0);
    EXPECT_NE(one.out.find("dEcmc\t9.188529591\n"), std::string::npos) << one.out;
    EXPECT_NE(two.out.find("dEcmc\t4.594264796\n"), std::string::npos) << two.out;
}

TEST(CliDelta, StdinPairsOneLineEach)
{
    // LF, CRLF and CR-only line ends, blank lines skipped.
    const CliRun r = run_delta({"--stdin"}, "50 0 0 50 -1 2\n\n  2.0776\t0.0795 -1.1350 0.9033 -0.0636 -0.5514\r\n"
                                            "50 0 0 50 -1 2\r\r50 0 0 50 -1 2");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto lines = split(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    for (const std::string& line : lines)
        EXPECT_EQ(split(line, '\t').size(), 9u) << line;
    EXPECT_EQ(split(lines[0], '\t')[3], "2.366858819");   // Sharma pair 7
    EXPECT_EQ(split(lines[1], '\t')[3], "0.9082328396");  // Sharma pair 34
    EXPECT_EQ(split(lines[1], '\t')[4], "-1.1743");
    EXPECT_EQ(lines[3], lines[0]);
}

// Every bad line is reported with its number; the good ones around it are still computed.
TEST(CliDelta, ReportsEveryBadLineAndGoesOn)
{
    const std::string at_limit = "50 10 10 60 10 10" + std::string(4096 - 17, ' ');
    const CliRun r = run_delta({"--stdin"}, "50 10 10 50 10 10\n"     // 1
                                            "50 10 x 60 10 10\n"      // 2: not a number
                                            "1 2 3 4 5 6\n"           // 3
                                            "1 2 3 4 5 6 7\n"         // 4: seven numbers
                                            "\n"                      // 5
                                            + at_limit + "\n"         // 6: just fits
                                            + at_limit + " \n"        // 7: one byte too long
                                            "1 2 3 4 5\r"             // 8: five numbers
                                            "50 10 10 60 10 10\n");   // 9
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(split(r.out).size(), 4u) << r.out;
    const std::vector<std::string> messages = split(r.err);
    ASSERT_EQ(messages.size(), 4u) << r.err;
    EXPECT_EQ(messages[0], "tintrack-cli: delta: line 2: expected six numbers L1 a1 b1 L2 a2 b2");
    EXPECT_EQ(messages[1], "tintrack-cli: delta: line 4: expected six numbers L1 a1 b1 L2 a2 b2");
    EXPECT_EQ(messages[2], "tintrack-cli: delta: line 7: longer than 4096 bytes");
    EXPECT_EQ(messages[3], "tintrack-cli: delta: line 8: expected six numbers L1 a1 b1 L2 a2 b2");
}

// Differences that overflow print nan, as colour values do: never inf or -nan.
TEST(CliDelta, NonFiniteResultsPrintNan)
{
    const std::vector<std::vector<std::string>> cases = {
        {"1e308", "0", "0", "-1e308", "0", "0"},
        {"50", "1e308", "1e308", "50", "-1e308", "-1e308"},
        {"50", "-1.7e308", "0", "50", "1.7e308", "1"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        std::string line;
        for (const std::string& a : args)
            line += a + " ";
        for (const bool from_stdin : {false, true}) {
            const CliRun r = from_stdin ? run_delta({"--stdin"}, line + "\n") : run_delta(args);
            ASSERT_EQ(r.exit_code, 0) << r.err;
            int nans = 0;
            for (const std::string& row : split(r.out))
                for (const std::string& field : split(row, '\t')) {
                    if (field == "nan")
                        ++nans;
                    EXPECT_EQ(field.find("inf"), std::string::npos) << r.out;
                    EXPECT_EQ(field.find("-nan"), std::string::npos) << r.out;
                }
            EXPECT_GT(nans, 0) << r.out;
        }
    }
}

// Standard input that never ends is refused when it is a device, and read a bounded line at a
// time when it comes through a pipe.
TEST(CliDelta, EndlessInputStaysBounded)
{
    const CliRun device = run_shell(cli_program() + " delta --stdin </dev/zero");
    EXPECT_EQ(device.exit_code, 2);
    EXPECT_NE(device.err.find("standard input is a character device, not a file, a pipe or a terminal"),
              std::string::npos) << device.err;

    const CliRun empty = run_shell(cli_program() + " delta --stdin </dev/null");
    EXPECT_EQ(empty.exit_code, 0) << empty.err;
    EXPECT_EQ(empty.out, "");

    const CliRun small = run_shell("echo 50 0 0 50 1 1 | " + cli_program() + " delta --stdin");
    ASSERT_EQ(small.exit_code, 0) << small.err;
    const CliRun big = run_shell("{ head -c 67108864 /dev/zero; echo; echo 50 0 0 50 1 1; } | " + cli_program() +
                                 " delta --stdin");
    EXPECT_EQ(big.exit_code, 2);
    EXPECT_EQ(big.err, "tintrack-cli: delta: line 1: longer than 4096 bytes\n");
    EXPECT_EQ(big.out, small.out);
    // 64 MB went through; at most a line's worth of it may stay (plus allocator noise).
    EXPECT_LT(big.max_rss_kb, small.max_rss_kb + 16 * 1024) << small.max_rss_kb;
}

TEST(CliDelta, BadArgumentsExitTwo)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"50", "10", "10", "60", "10"},
        {"50", "10", "10", "60", "10", "10", "1"},
        {"50", "10", "ten", "60", "10", "10"},
        {"50", "10", "10,5", "60", "10", "10"},
        {"50", "10", "nan", "60", "10", "10"},
        {"50", "10", "inf", "60", "10", "10"},
        {"--l"},
        {"--l", "x", "50", "10", "10", "60", "10", "10"},
        {"--c", "0", "50", "10", "10", "60", "10", "10"},
        {"--frobnicate", "50", "10", "10", "60", "10", "10"},
        {"--stdin", "50"},
    };
    for (const auto& args : cases) {
        const CliRun r = run_delta(args);
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        EXPECT_EQ(r.exit_code, 2) << joined;
        EXPECT_TRUE(r.out.empty()) << joined;
        EXPECT_FALSE(r.err.empty()) << joined;
    }
}

TEST(CliDelta, HelpGoesToStdout)
{
    const CliRun r = run_delta({"--help"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.rfind("Usage: tintrack-cli delta", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("4096 bytes"), std::string::npos) << r.out;
}

} // namespace
