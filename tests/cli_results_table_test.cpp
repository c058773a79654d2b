// tintrack-cli report's results table (--csv) read back by an RFC 4180 reader, and the batch
// statistics of the text report and the JSON documents against the report's own per-sample values.
#include "cli_run.h"
#include "process_state.h"

#include "values/value_catalogue.h"
#include "values/value_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Records of RFC 4180 text: fields separated by commas, records by CR LF; a quoted field may hold
// commas, CR, LF and doubled quotes. `strict` fails on a bare LF or CR outside quotes.
bool read_rfc4180(const std::string& text, std::vector<std::vector<std::string>>& records)
{
    records.clear();
    std::vector<std::string> record;
    std::string field;
    size_t i = 0;
    bool at_field_start = true;
    while (i < text.size()) {
        const char c = text[i];
        if (at_field_start && c == '"') {
            ++i;
            for (;;) {
                if (i >= text.size())
                    return false;  // unterminated quote
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            at_field_start = false;
            if (i < text.size() && text[i] != ',' && text[i] != '\r')
                return false;  // text after a closing quote
            continue;
        }
        if (c == ',') {
            record.push_back(std::move(field));
            field.clear();
            at_field_start = true;
            ++i;
        } else if (c == '\r') {
            if (i + 1 >= text.size() || text[i + 1] != '\n')
                return false;
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
            at_field_start = true;
            i += 2;
        } else if (c == '\n' || c == '"') {
            return false;  // bare LF, or a quote inside an unquoted field
        } else {
            field += c;
            at_field_start = false;
            ++i;
        }
    }
    return record.empty() && field.empty();  // the last record ends with CR LF
}

class CliResultsTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("tintrack-cli-results-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // A standard, a close sample and a far one whose name holds a comma and quotes.
        std::ofstream csv(dir_ / "batch.csv");
        csv << "nm,Std,Close,\"Far, \"\"2\"\"\"\n";
        for (int i = 0; i <= 35; ++i)
            csv << 380 + 10 * i << "," << 0.5 + 0.001 * i << "," << 0.51 + 0.001 * i << ",0.6\n";
        csv.close();
        value_set_load_text("L Lightness\ndEcmc dE, cmc\ndL\nda\ndb\nPass\n");
        ASSERT_TRUE(value_set_save((dir_ / "short.val").string()));
        value_catalogue_reset();
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string file(const char* name) const { return shell_quoted((dir_ / name).string()); }
    CliRun cli(const std::string& args) const { return run_shell(cli_program() + " " + args); }
    std::string read(const char* name) const
    {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    ScopedValueCatalogue catalogue_;
    fs::path dir_;
};

// The cells of the report line that starts with `caption` and a colon.
std::vector<std::string> report_cells(const std::string& report, const std::string& caption)
{
    for (const std::string& line : split(report))
        if (line.rfind(caption + ":", 0) == 0)
            return split(line.substr(caption.size() + 1), '\t');
    return {};
}

double number(const std::string& s)
{
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    EXPECT_TRUE(!s.empty() && end == s.c_str() + s.size()) << "not a number: '" << s << "'";
    return v;
}

TEST_F(CliResultsTable, CsvReadsBackWithItsNamesAndTheReportsValues)
{
    const CliRun r = cli("report --set " + file("short.val") + " --csv " + file("out.csv") + " " + file("batch.csv"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string csv = read("out.csv");
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
    std::vector<std::vector<std::string>> records;
    ASSERT_TRUE(read_rfc4180(csv.substr(3), records)) << csv;
    ASSERT_EQ(records.size(), 3u) << csv;
    EXPECT_EQ(records[0], (std::vector<std::string>{"Имя", "Эталон", "Дата", "Lightness", "dE, cmc", "ΔL*", "Δa*",
                                                     "Δb*", "Pass/Fail"}));
    EXPECT_EQ(records[1][0], "Close");
    EXPECT_EQ(records[2][0], "Far, \"2\"");
    const std::vector<std::string> lightness = report_cells(r.out, "Lightness");
    const std::vector<std::string> verdict = report_cells(r.out, "Pass/Fail");
    ASSERT_EQ(lightness.size(), 4u) << r.out;
    for (size_t i = 1; i < records.size(); ++i) {
        SCOPED_TRACE(records[i][0]);
        ASSERT_EQ(records[i].size(), records[0].size());
        EXPECT_EQ(records[i][1], "Std");
        // YYYY-MM-DD HH:MM:SS
        EXPECT_EQ(records[i][2].size(), 19u) << records[i][2];
        EXPECT_EQ(records[i][2][4], '-');
        // Column i + 1 of the report is sample i; the values are plain numbers with a point.
        EXPECT_DOUBLE_EQ(number(records[i][3]), number(lightness[i + 1]));
        for (size_t col = 4; col <= 7; ++col)
            number(records[i][col]);
        EXPECT_EQ(records[i][8], verdict[i + 1]);
    }
}

TEST_F(CliResultsTable, CsvThatCannotBeWrittenFails)
{
    fs::create_directories(dir_ / "folder.csv");
    const CliRun r = cli("report --csv " + file("folder.csv") + " " + file("batch.csv"));
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

TEST_F(CliResultsTable, StatisticsFollowTheSamplesInReportAndJson)
{
    const CliRun r = cli("report --set " + file("short.val") + " " + file("batch.csv"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The global tolerance (dE CMC 1) passes the close sample and fails the far one.
    EXPECT_EQ(report_cells(r.out, "Образцов"), (std::vector<std::string>{"", "2"})) << r.out;
    EXPECT_EQ(report_cells(r.out, "Годных"), (std::vector<std::string>{"", "1", "(50.00 %)"})) << r.out;
    const std::vector<std::string> de = report_cells(r.out, "dE, cmc");
    ASSERT_EQ(de.size(), 4u) << r.out;
    const double a = number(de[2]), b = number(de[3]);
    const std::vector<std::string> stats = report_cells(r.out, "ΔE");
    ASSERT_EQ(stats.size(), 4u) << r.out;
    EXPECT_NEAR(number(stats[1]), (a + b) / 2, 0.011);
    EXPECT_NEAR(number(stats[2]), std::abs(a - b) / std::sqrt(2.0), 0.011);  // n - 1 = 1
    EXPECT_NEAR(number(stats[3]), std::max(a, b), 0.011);

    const CliRun json = cli("json " + file("batch.csv"));
    ASSERT_EQ(json.exit_code, 0) << json.err;
    EXPECT_NE(json.out.find("{\n\"statistics\":{\"standard\":\"Std\",\"count\":2,\"passed\":1,\"pass_rate\":50.0000,"),
              std::string::npos)
        << json.out;
}

} // namespace
