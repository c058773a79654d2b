// tintrack-cli report --pdf: a PDF document whose text (read back with pdftotext) names the
// standard and gives each sample's verdict; written atomically, and refused beside --out.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class CliReportPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("tintrack-cli-pdf-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ofstream csv(dir_ / "batch.csv");
        csv << "nm,Navy Blue,Close,Far\n";
        for (int i = 0; i <= 35; ++i)
            csv << 380 + 10 * i << "," << 0.2 + 0.004 * i << "," << 0.201 + 0.004 * i << ",0.6\n";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    CliRun cli(const std::string& args) const { return run_shell(cli_program() + " " + args); }

    fs::path dir_;
};

TEST_F(CliReportPdf, PdfNamesTheStandardAndEachVerdict)
{
    const CliRun r = cli("report --illuminants CIE_D65/CIE1964,A/10 --pdf " + shell_quoted(path("r.pdf")) + " " +
                         shell_quoted(path("batch.csv")));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::ifstream in(path("r.pdf"), std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    // Only the document: no temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);

    const CliRun text = run_shell("pdftotext -layout " + shell_quoted(path("r.pdf")) + " -");
    ASSERT_EQ(text.exit_code, 0) << text.err;
    for (const char* expected : {"Navy Blue", "Close", "Far", "Pass", "Fail", "CIE_A/CIE1964", "Page 1 of ",
                                 "Batch statistics"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
}

TEST_F(CliReportPdf, PdfAndResultsTableTogether)
{
    const CliRun r = cli("report --pdf " + shell_quoted(path("r.pdf")) + " --csv " + shell_quoted(path("r.csv")) + " " +
                         shell_quoted(path("batch.csv")));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(path("r.pdf")));
    std::ifstream in(path("r.csv"), std::ios::binary);
    const std::string csv(std::istreambuf_iterator<char>(in), {});
    // Every sample has its row, also when the report goes to a PDF.
    EXPECT_NE(csv.find("\r\nClose,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\nFar,"), std::string::npos) << csv;
}

TEST_F(CliReportPdf, RefusedTargetsKeepTheirFiles)
{
    std::ofstream(path("old.pdf")) << "old";
    const CliRun both = cli("report --out " + shell_quoted(path("r.txt")) + " --pdf " + shell_quoted(path("old.pdf")) +
                            " " + shell_quoted(path("batch.csv")));
    EXPECT_EQ(both.exit_code, 2);
    EXPECT_FALSE(fs::exists(path("r.txt")));
    const CliRun folder = cli("report --pdf " + shell_quoted(dir_.string()) + " " + shell_quoted(path("batch.csv")));
    EXPECT_EQ(folder.exit_code, 2);
    EXPECT_NE(folder.err.find("cannot write"), std::string::npos) << folder.err;
    std::ifstream old(path("old.pdf"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
}

} // namespace
