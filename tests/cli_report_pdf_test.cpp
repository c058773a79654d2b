// tintrack-cli report --pdf: a PDF document whose text (read back with pdftotext) names the
// standard and gives each sample's verdict; written atomically, and refused beside --out.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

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
    for (const char* expected : {"Navy Blue", "Close", "Far", "Годен", "Брак", "CIE_A/CIE1964", "Стр. 1 из ",
                                 "Статистика партии"})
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

// The report's fonts go into the file (subsets of the glyphs used) with their Unicode text; a
// name with a character those fonts lack still makes a report that carries it.
TEST_F(CliReportPdf, FontsAreEmbeddedAndEveryNameComesBackAsText)
{
    struct Case {
        const char* standard;  // the standard's name in the input
        const char* shown;     // what the PDF's text must hold
    };
    const Case cases[] = {{"Navy Blue", "Navy Blue"}, {"Тёмно-синий", "Тёмно-синий"}, {"Blue \xE6\xBC\xA2 7", "Blue "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.standard);
        {
            std::ofstream csv(dir_ / "named.csv");
            csv << "nm," << c.standard << ",Close\n";
            for (int i = 0; i <= 35; ++i)
                csv << 380 + 10 * i << "," << 0.2 + 0.004 * i << "," << 0.201 + 0.004 * i << "\n";
        }
        const CliRun r = cli("report --pdf " + shell_quoted(path("n.pdf")) + " " + shell_quoted(path("named.csv")));
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const CliRun fonts = run_shell("pdffonts " + shell_quoted(path("n.pdf")));
        ASSERT_EQ(fonts.exit_code, 0) << fonts.err;
        const std::vector<std::string> lines = split(fonts.out);
        size_t listed = 0;
        for (size_t i = 2; i < lines.size(); ++i) {
            if (lines[i].empty())
                continue;
            ++listed;
            // ... "emb sub uni object ID": embedded and with Unicode text.
            std::istringstream words(lines[i]);
            const std::vector<std::string> columns{std::istream_iterator<std::string>(words), {}};
            ASSERT_GE(columns.size(), 5u) << lines[i];
            EXPECT_EQ(columns[columns.size() - 5], "yes") << lines[i];
            EXPECT_EQ(columns[columns.size() - 3], "yes") << lines[i];
        }
        EXPECT_GT(listed, 0u) << fonts.out;
        const CliRun text = run_shell("pdftotext " + shell_quoted(path("n.pdf")) + " -");
        ASSERT_EQ(text.exit_code, 0) << text.err;
        EXPECT_NE(text.out.find(c.shown), std::string::npos) << text.out;
        EXPECT_NE(text.out.find("Close"), std::string::npos) << text.out;
    }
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
