// tintrack-cli delta, run as a separate program the way scripts use it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct CliRun {
    int status;
    std::string out, err;
};

std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs tintrack-cli delta with the arguments, optional standard input, and collects the output.
CliRun run_delta(const std::vector<std::string>& args, const std::string& input = "")
{
    const std::string base = ::testing::TempDir() + "cli_delta_" + std::to_string(::getpid());
    const std::string in = base + ".in", err = base + ".err";
    std::ofstream(in) << input;
    std::string cmd = quoted(std::string(TINTRACK_BIN_DIR) + "/tintrack-cli") + " delta";
    for (const std::string& a : args)
        cmd += " " + quoted(a);
    cmd += " <" + quoted(in) + " 2>" + quoted(err);
    CliRun r{-1, {}, {}};
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            r.out.append(buf, n);
        const int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::stringstream e;
    e << std::ifstream(err).rdbuf();
    r.err = e.str();
    std::remove(in.c_str());
    std::remove(err.c_str());
    return r;
}

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}

TEST(CliDelta, SixNumbersGiveNineKeyedLines)
{
    // Sharma, Wu and Dalal pair 1; the first colour is the standard.
    const CliRun r = run_delta({"50", "2.6772", "-79.7751", "50", "0", "-82.7485"});
    ASSERT_EQ(r.status, 0) << r.err;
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
    ASSERT_EQ(one.status, 0);
    ASSERT_EQ(two.status, 0);
    EXPECT_NE(one.out.find("dEcmc\t9.188529591\n"), std::string::npos) << one.out;
    EXPECT_NE(two.out.find("dEcmc\t4.594264796\n"), std::string::npos) << two.out;
}

TEST(CliDelta, StdinPairsOneLineEach)
{
    const CliRun r = run_delta({"--stdin"}, "50 0 0 50 -1 2\n\n  2.0776\t0.0795 -1.1350 0.9033 -0.0636 -0.5514\r\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = split(r.out, '\n');
    ASSERT_EQ(lines.size(), 2u) << r.out;
    for (const std::string& line : lines)
        EXPECT_EQ(split(line, '\t').size(), 9u) << line;
    EXPECT_EQ(split(lines[0], '\t')[3], "2.366858819");  // Sharma pair 7
    EXPECT_EQ(split(lines[1], '\t')[3], "0.9082328396");  // Sharma pair 34
    EXPECT_EQ(split(lines[1], '\t')[4], "-1.1743");
}

TEST(CliDelta, BadStdinLineStopsWithItsNumber)
{
    const CliRun r = run_delta({"--stdin"}, "50 10 10 50 10 10\n50 10 10 60 10 10\n50 10 x 60 10 10\n1 2 3 4 5 6\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(split(r.out, '\n').size(), 2u) << r.out;
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;

    const CliRun seven = run_delta({"--stdin"}, "1 2 3 4 5 6 7\n");
    EXPECT_EQ(seven.status, 2);
    EXPECT_NE(seven.err.find("line 1"), std::string::npos) << seven.err;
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
        EXPECT_EQ(r.status, 2) << joined;
        EXPECT_TRUE(r.out.empty()) << joined;
        EXPECT_FALSE(r.err.empty()) << joined;
    }
}

TEST(CliDelta, HelpGoesToStdout)
{
    const CliRun r = run_delta({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: tintrack-cli delta", 0), 0u) << r.out;
}

} // namespace
