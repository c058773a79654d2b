// tintrack-cli library: files imported into a library in a temporary folder (and once on a
// PostgreSQL server started for the test), then listed, shown, searched, exported, and the
// versions of a standard seen and restored.
#include "cli_run.h"
#include "cxf_fixture.h"
#include "support/postgres_server.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A CGATS chart of standards: "name v400 v500 v600 v700" per row.
std::string standards_chart(const std::vector<std::string>& rows)
{
    std::string text = "CGATS.17\nORIGINATOR \"test\"\nBEGIN_DATA_FORMAT\n"
                       "SAMPLE_ID SAMPLE_NAME TINTRACK_KIND SPECTRAL_NM400 SPECTRAL_NM500 SPECTRAL_NM600 "
                       "SPECTRAL_NM700\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    int id = 0;
    for (const std::string& row : rows) {
        const size_t space = row.find(' ');
        text += std::to_string(++id) + " " + row.substr(0, space) + " standard" + row.substr(space) + "\n";
    }
    return text + "END_DATA\n";
}

std::vector<std::vector<std::string>> table(const std::string& out)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : split(out))
        rows.push_back(split(line + "\t", '\t'));
    return rows;
}

class CliLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        db_ = (dir_ / "library.sqlite").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const char* name) const { return shell_quoted((dir_ / name).string()); }
    std::string plain(const char* name) const { return (dir_ / name).string(); }
    CliRun library(const std::string& args) const
    {
        return run_shell(cli_program() + " library --db " + shell_quoted(db_) + " " + args);
    }

    const fs::path dir_ = fs::path(::testing::TempDir()) / ("tintrack-cli-library-" + std::to_string(::getpid()));
    std::string db_;
};

TEST_F(CliLibrary, ImportedStandardsAreListedShownSearchedExportedAndRestored)
{
    write_file(dir_ / "a.txt", standards_chart({"Red 0.20 0.10 0.60 0.70", "Grey 0.50 0.50 0.50 0.50"}));
    write_file(dir_ / "b.txt", standards_chart({"Grey 0.40 0.42 0.44 0.46", "Blue 0.60 0.40 0.20 0.10"}));

    CliRun r = library("import " + path("a.txt") + " " + path("b.txt"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "file\tstandards\tsaved\tunchanged\n" + plain("a.txt") + "\t2\t2\t0\n" + plain("b.txt") +
                         "\t2\t2\t0\n");
    const std::string grey_of_b = table(library("--illuminant A show Grey").out).at(2).at(1);
    // Again: Red is the same, Grey goes back to a.txt's.
    r = library("import " + path("a.txt"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(table(r.out).at(1), (std::vector<std::string>{plain("a.txt"), "2", "1", "1"}));

    // list: the lines tintrack-cli list prints for the same standards (which it orders by name).
    r = library("list");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const CliRun listed_a = run_shell(cli_program() + " list " + path("a.txt"));
    const CliRun listed_b = run_shell(cli_program() + " list " + path("b.txt"));
    ASSERT_EQ(listed_a.exit_code, 0) << listed_a.err;
    const std::vector<std::string> a = split(listed_a.out), b = split(listed_b.out);
    ASSERT_EQ(a.size(), 4u) << listed_a.out;
    ASSERT_EQ(b.size(), 4u) << listed_b.out;
    EXPECT_EQ(split(r.out), (std::vector<std::string>{b[0], b[1], a[0], a[1], a[2], a[3]}));

    // show: the same lines and the colour under the conditions, which they change.
    r = library("show Red");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto shown = table(r.out);
    ASSERT_EQ(shown.size(), 3u) << r.out;
    EXPECT_EQ(split(r.out)[0], a[2]);
    ASSERT_EQ(shown[2].size(), 4u);
    EXPECT_EQ(shown[2][0], "Lab");
    const std::string red_lab = shown[2][1] + "," + shown[2][2] + "," + shown[2][3];
    const CliRun under_a = library("--illuminant A --observer 2 show Red");
    ASSERT_EQ(under_a.exit_code, 0) << under_a.err;
    EXPECT_NE(table(under_a.out)[2], shown[2]);

    // search by that colour and by the spectrum itself: Red first, at 0, with its file.
    r = library("search --lab " + red_lab + " --top 2");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto found = table(r.out);
    ASSERT_EQ(found.size(), 3u) << r.out;
    EXPECT_EQ(found[0], (std::vector<std::string>{"name", "dE00", "L", "a", "b", "source"}));
    EXPECT_EQ(found[1][0], "Red");
    EXPECT_LT(std::stod(found[1][1]), 1e-6);
    EXPECT_EQ(found[1][5], plain("a.txt"));
    EXPECT_GT(std::stod(found[2][1]), 1.0);
    write_file(dir_ / "query.csv", "nm,mine\n400,0.20\n500,0.10\n600,0.60\n700,0.70\n");
    r = library("search --spectrum " + path("query.csv") + " mine");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    found = table(r.out);
    ASSERT_EQ(found.size(), 4u) << r.out;  // the header and all three (fewer than --top's 5)
    EXPECT_EQ(found[1][0], "Red");
    EXPECT_LT(std::stod(found[1][1]), 1e-6);

    // history and restore: Grey of a.txt, of b.txt, of a.txt again; version 2 comes back as 4.
    r = library("history Grey");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto versions = table(r.out);
    ASSERT_EQ(versions.size(), 4u) << r.out;
    EXPECT_EQ(versions[0], (std::vector<std::string>{"version", "state", "user", "host", "time", "change", "source"}));
    EXPECT_EQ(versions[1][0], "1");
    EXPECT_EQ(versions[1][1], "saved");
    EXPECT_EQ(versions[2][6], plain("b.txt"));
    EXPECT_EQ(versions[3][6], plain("a.txt"));
    EXPECT_EQ(versions[3][5], "spectra changed");
    EXPECT_NE(table(library("--illuminant A show Grey").out).at(2).at(1), grey_of_b);
    r = library("restore Grey 2");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "Grey\t4\n");
    versions = table(library("history Grey").out);
    ASSERT_EQ(versions.size(), 5u);
    EXPECT_EQ(versions[4][5], "restored version 2");
    EXPECT_EQ(table(library("--illuminant A show Grey").out).at(2).at(1), grey_of_b);

    // export: a file that tintrack-cli list reads back with the three standards.
    r = library("export " + path("out.cxf"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const CliRun exported = run_shell(cli_program() + " list " + path("out.cxf"));
    ASSERT_EQ(exported.exit_code, 0) << exported.err;
    std::vector<std::string> names;
    for (const auto& row : table(exported.out))
        if (row[0] == "standard")
            names.push_back(row[1]);
    EXPECT_EQ(names, (std::vector<std::string>{"Blue", "Grey", "Red"}));
}

TEST_F(CliLibrary, WrongArgumentsAndUnknownStandardsExitWithTwoAndChangeNothing)
{
    write_file(dir_ / "a.txt", standards_chart({"Red 0.20 0.10 0.60 0.70"}));
    write_file(dir_ / "samples.txt", "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME SPECTRAL_NM400 SPECTRAL_NM500 "
                                     "SPECTRAL_NM600 SPECTRAL_NM700\nEND_DATA_FORMAT\nBEGIN_DATA\n"
                                     "1 S1 0.2 0.3 0.4 0.5\nEND_DATA\n");
    ASSERT_EQ(library("import " + path("a.txt")).exit_code, 0);
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"", "what to do"},
        {"frobnicate", "unknown action 'frobnicate'"},
        {"show", "show takes the name of a standard"},
        {"list extra", "list takes nothing more"},
        {"show Blue", "no standard \"Blue\""},
        {"history Blue", "no standard \"Blue\""},
        {"restore Red 9", "has no version 9"},
        {"restore Red two", "the version is a number"},
        {"search", "either --lab"},
        {"search --lab 50,0 ", "--lab takes three numbers"},
        {"search --lab 50,0,0 --top 0", "--top takes"},
        {"search --spectrum " + path("a.txt"), "--spectrum takes"},
        {"show --lab 1,2,3 Red", "--lab and --spectrum are for search"},
        {"--observer CIE1900 show Red", "unknown observer 'CIE1900'"},
        {"export " + path("out.xyz"), "no writer"},
        // A file that cannot be read, or holds no standards, stops the import before any is saved.
        {"import " + path("a.txt") + " " + path("missing.cxf"), "missing.cxf"},
        {"import " + path("samples.txt"), "holds no standards"},
    };
    for (const auto& c : cases) {
        const CliRun r = library(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
    EXPECT_EQ(table(library("history Red").out).size(), 2u);  // one version still
    const CliRun bad_db = run_shell(cli_program() + " library --db " + shell_quoted("mysql://x") + " list");
    EXPECT_EQ(bad_db.exit_code, 2);
    EXPECT_NE(bad_db.err.find("mysql"), std::string::npos) << bad_db.err;
    const CliRun folder = run_shell(cli_program() + " library --db " + shell_quoted(dir_.string()) + " list");
    EXPECT_EQ(folder.exit_code, 2);
    EXPECT_NE(folder.err.find("folder"), std::string::npos) << folder.err;
}

TEST(CliLibraryServer, ImportAndSearchOnAPostgresServer)
{
    PostgresServer& server = PostgresServer::shared();
    if (!server.binaries_found())
        GTEST_SKIP() << "no PostgreSQL server programs under /usr/lib/postgresql (package postgresql)";
    ASSERT_TRUE(server.running()) << server.error();
    const std::string uri = server.new_database();
    ASSERT_FALSE(uri.empty()) << server.error();
    const fs::path dir = fs::path(::testing::TempDir()) / ("tintrack-cli-library-pg-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    write_file(dir / "a.txt", standards_chart({"Red 0.20 0.10 0.60 0.70", "Grey 0.50 0.50 0.50 0.50"}));
    const std::string library = cli_program() + " library --db " + shell_quoted(uri) + " ";
    CliRun r = run_shell(library + "import " + shell_quoted((dir / "a.txt").string()));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    r = run_shell(library + "search --lab 50,0,0 --top 1");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto found = table(r.out);
    ASSERT_EQ(found.size(), 2u) << r.out;
    EXPECT_EQ(found[1][0], "Grey");
    fs::remove_all(dir);
}

} // namespace
