// tintrack-cli compare: two charts read into two documents, paired by name.
#include "cli_run.h"
#include "cxf_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs compare as a child program on two CGATS charts written into a temporary folder named by the
// process id, and parses its tab-separated stdout with table(). Samples with the same name in both
// charts are paired regardless of row order and get difference columns. Names found in only one
// chart follow, with empty differences and "only in A" or "only in B". The same pair exits 0 with
// --max 50 and 1 with --max 0.01. Bad arguments and unreadable files exit 2 with empty stdout.
class CliCompare : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir_); }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return shell_quoted((dir_ / name).string()); }
    static CliRun cli(const std::string& args) { return run_shell(cli_program() + " " + args); }

    const fs::path dir_ = fs::path(::testing::TempDir()) / ("tintrack-cli-compare-" + std::to_string(::getpid()));
};

// The rows supply SAMPLE_ID, SAMPLE_NAME and four values on 400-700 by 100.
std::string chart(std::string_view rows)
{
    return "CGATS.17\nORIGINATOR \"test\"\nBEGIN_DATA_FORMAT\n"
           "SAMPLE_ID SAMPLE_NAME SPECTRAL_NM400 SPECTRAL_NM500 SPECTRAL_NM600 SPECTRAL_NM700\nEND_DATA_FORMAT\n"
           "BEGIN_DATA\n" +
           std::string(rows) + "END_DATA\n";
}

// Splits each line on every tab and keeps empty fields, so "a\t\tb" gives three fields and a
// trailing tab gives a final "".
std::vector<std::vector<std::string>> table(const std::string& out)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        rows.push_back(fields);
    }
    return rows;
}

TEST_F(CliCompare, PairsByNameListsTheRestAndJudgesAgainstMax)
{
    write_file(dir_ / "ours.txt", chart("1 Red 0.20 0.10 0.60 0.70\n2 Grey 0.50 0.50 0.50 0.50\n3 Ours 0.3 0.3 0.3 0.3\n"));
    write_file(dir_ / "theirs.txt",
               chart("1 Grey 0.50 0.50 0.50 0.50\n2 Red 0.22 0.10 0.58 0.70\n3 Theirs 0.3 0.3 0.3 0.3\n"));
    const CliRun r = cli("compare " + path("ours.txt") + " " + path("theirs.txt"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto rows = table(r.out);
    ASSERT_EQ(rows.size(), 5u) << r.out;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "dE00", "dEcmc", "dL", "da", "db", "found"}));
    // Rows follow chart A's order: Red, then Grey, then the unpaired names. Red differs at 400 and
    // 600 nm, while Grey is identical and prints exactly "0".
    EXPECT_EQ(rows[1][0], "Red");
    EXPECT_GT(std::stod(rows[1][1]), 0.3);
    EXPECT_EQ(rows[1][6], "");
    EXPECT_EQ(rows[2][0], "Grey");
    EXPECT_EQ(rows[2][1], "0");
    EXPECT_EQ(rows[3], (std::vector<std::string>{"Ours", "", "", "", "", "", "only in A"}));
    EXPECT_EQ(rows[4], (std::vector<std::string>{"Theirs", "", "", "", "", "", "only in B"}));

    // --max: within it 0, over it 1; the conditions change the differences.
    EXPECT_EQ(cli("compare --max 50 " + path("ours.txt") + " " + path("theirs.txt")).exit_code, 0);
    // --max may also appear between the two files.
    EXPECT_EQ(cli("compare " + path("ours.txt") + " --max 0.01 " + path("theirs.txt")).exit_code, 1);
    // The short forms A and 2 are accepted. Under them Red's dE00 must change.
    const CliRun under_a =
        cli("compare --illuminant A --observer 2 " + path("ours.txt") + " " + path("theirs.txt"));
    ASSERT_EQ(under_a.exit_code, 0) << under_a.err;
    EXPECT_NE(table(under_a.out)[1][1], rows[1][1]);
}

TEST_F(CliCompare, BadArgumentsAndUnreadableFilesExitWithTwo)
{
    write_file(dir_ / "ours.txt", chart("1 Red 0.20 0.10 0.60 0.70\n"));
    write_file(dir_ / "notes.txt", "nm,a\n400,1\n");
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"compare " + path("ours.txt"), "two files to compare"},
        {"compare --max " + path("ours.txt") + " " + path("ours.txt"), "--max takes"},
        {"compare --max -1 " + path("ours.txt") + " " + path("ours.txt"), "--max takes"},
        {"compare --colour " + path("ours.txt") + " " + path("ours.txt"), "unknown option '--colour'"},
        {"compare --observer CIE1900 " + path("ours.txt") + " " + path("ours.txt"), "unknown observer 'CIE1900'"},
        {"compare " + path("ours.txt") + " " + path("missing.cxf"), "missing.cxf"},
        {"compare " + path("notes.txt") + " " + path("ours.txt"), "notes.txt"},
    };
    for (const auto& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

} // namespace
