// tintrack-cli list and convert on QTX files, and convert to CSV, run as a separate program.
#include "cli_run.h"
#include "qtx_fixture.h"

namespace {

namespace fs = std::filesystem;

class CliQtx : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("cli-qtx-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    CliRun cli(const std::string& args) { return run_shell(cli_program() + " " + args); }
    std::string path(const char* name) const { return shell_quoted((dir_ / name).string()); }

    fs::path dir_;
};

constexpr std::string_view kFile = "[STANDARD_DATA 0]\r\n"
                                   "STD_NAME=Std\r\n"
                                   "STD_REFLPOINTS=3,\r\nSTD_REFLINTERVAL=10,\r\nSTD_REFLLOW=400,\r\n"
                                   "STD_VIEWING=%R LAV SCE d/8 UV 400\r\n"
                                   "STD_R=10,20,30,\r\n"
                                   "[BATCH_DATA 0]\r\n"
                                   "STD_NAME=Std\r\n"
                                   "BAT_NAME=B1\r\n"
                                   "BAT_REFLPOINTS=3,\r\nBAT_REFLINTERVAL=10,\r\nBAT_REFLLOW=400,\r\n"
                                   "BAT_R=11,21,31,\r\n";

TEST_F(CliQtx, ListShowsWhatAQtxFileHolds)
{
    write_file(dir_ / "in.qtx", kFile);
    const CliRun r = cli("list " + path("in.qtx"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "standard\tStd\t1\t400-420/10\n"
                     "\tspectrum\t1\t3\t0\t1\t1\n"
                     "sample\tB1\t1\t400-420/10\tStd\n"
                     "\tspectrum\t1\t3\t0\t0\t0\n");
    // A syntax error: the message and the line on stderr, exit code 2.
    write_file(dir_ / "bad.qtx", "[BATCH_DATA 0]\nBAT_R 1,2\n");
    const CliRun bad = cli("list " + path("bad.qtx"));
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_NE(bad.err.find("Syntax error at line 2"), std::string::npos) << bad.err;
}

TEST_F(CliQtx, ConvertWritesQtxAndCsvAndReadsQtx)
{
    write_file(dir_ / "in.qtx", kFile);
    const CliRun q = cli("convert " + path("in.qtx") + " " + path("out.QTX"));
    EXPECT_EQ(q.exit_code, 0) << q.err;
    const CliRun l = cli("list " + path("out.QTX"));
    EXPECT_EQ(l.exit_code, 0) << l.err;
    // The standard comes back as a standard, the batch linked to it.
    EXPECT_EQ(l.out, "standard\tStd\t1\t400-420/10\n"
                     "\tspectrum\t1\t3\t0\t1\t1\n"
                     "sample\tB1\t1\t400-420/10\tStd\n"
                     "\tspectrum\t1\t3\t0\t0\t0\n");

    const CliRun c = cli("convert " + path("in.qtx") + " " + path("out.csv"));
    EXPECT_EQ(c.exit_code, 0) << c.err;
    const std::vector<std::string> lines = split(read_file(dir_ / "out.csv"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Std 1;;RCEEL;10.00;10.00;10.00;10.00;10.00;20.00;30.00;30.00;", 0), 0u);
    EXPECT_EQ(lines[1].rfind("B1 1;;RCIXS;11.00;", 0), 0u);

    // From CxF to QTX, and CSV is never read.
    const CliRun x = cli("convert " + path("out.csv") + " " + path("again.qtx"));
    EXPECT_EQ(x.exit_code, 2);
    EXPECT_NE(x.err.find("no reader"), std::string::npos);
}

TEST_F(CliQtx, EveryRealQtxFileLists)
{
    const fs::path dir = shared_exchange_dir();
    if (dir.empty())
        GTEST_SKIP() << "no shared exchange files";
    struct Case {
        const char* file;
        int standards, samples;
        const char* first_line;
    };
    const Case cases[] = {
        {"332hs628.qtx", 7, 7, "standard\tBlue Nylon 33445\t1\t360-700/10\n"},
        {"CTMAIL.QTX", 1, 7, "standard\tNEXT_!DarkredNXCW/cott/intl/LD/10860C\t1\t360-700/10\n"},
        {"NEXT_IM.qtx", 1, 11, "standard\tBLACK\t1\t400-700/10\n"},
        {"CARTER1.qtx", 1, 1, "standard\t376-365\t1\t360-700/10\n"},
        {"nyk test.qtx", 1, 1, "standard\tnyk test\t1\t400-700/10\n"},
        {"batches.qtx", 1, 2, "standard\tBlue Nylon 33445\t1\t360-700/10\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const CliRun r = cli("list " + shell_quoted((dir / c.file).string()));
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.first_line, 0), 0u) << r.out;
        int standards = 0, samples = 0;
        for (const std::string& line : split(r.out)) {
            standards += line.rfind("standard\t", 0) == 0;
            if (line.rfind("sample\t", 0) == 0) {
                ++samples;
                EXPECT_NE(line.back(), '\t') << "a sample without its standard: " << line;
            }
        }
        EXPECT_EQ(standards, c.standards);
        EXPECT_EQ(samples, c.samples);
    }
}

} // namespace
