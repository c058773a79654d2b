// A spectra table read by the commands of tintrack-cli: every command loads it the same way, so the
// values at a wavelength between the table's agree between 'indices' and 'report'; the report names
// the standard a sample is judged against; '--percent' is taken (and its absence warned of) by every
// command that reads a table; the mean transmittance is given for transmittance spectra only.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CliSpectraTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("tintrack-cli-table-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Steep edges near 532 nm on a 10 nm grid, where a straight line between 530 and 540 nm
        // and the spline through the points part: whole percent, so that the percent table read
        // with --percent holds the very numbers of the fraction table.
        std::ofstream fractions(dir_ / "fractions.csv"), percent(dir_ / "percent.csv");
        fractions << "nm,Std,Batch 1,Batch 2\n";
        percent << "nm,Std,Batch 1,Batch 2\n";
        for (int nm = 380; nm <= 730; nm += 10) {
            fractions << nm;
            percent << nm;
            for (const double centre : {545.0, 550.0, 540.0}) {
                const int p = 4 + static_cast<int>(std::lround(80.0 / (1.0 + std::exp(-(nm - centre) / 8.0))));
                char f[16];
                std::snprintf(f, sizeof f, ",0.%02d", p);
                fractions << f;
                percent << "," << p;
            }
            fractions << "\n";
            percent << "\n";
        }
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string file(const char* name) const { return shell_quoted((dir_ / name).string()); }
    CliRun cli(const std::string& args) const { return run_shell(cli_program() + " " + args); }

    fs::path dir_;
};

// The fields of the line of `text` whose first field is `first`.
std::vector<std::string> line_of(const std::string& text, const std::string& first)
{
    for (const std::string& line : split(text))
        if (line.rfind(first + "\t", 0) == 0)
            return split(line, '\t');
    return {};
}

// `text` without the lines of the creation time, which the report and the JSON give to the second.
std::string without_dates(const std::string& text)
{
    std::string out;
    for (const std::string& line : split(text))
        if (line.rfind("Date:", 0) != 0 && line.rfind("\"Date\":", 0) != 0)
            out += line + "\n";
    return out;
}

// The column of `key` in a header line.
size_t column_of(const std::string& header, const std::string& key)
{
    const std::vector<std::string> keys = split(header, '\t');
    return static_cast<size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
}

TEST_F(CliSpectraTable, IndicesAndTheReportGiveOneAnswerAtAWavelengthBetweenTheGrid)
{
    std::ofstream(dir_ / "set.val") << "Standard\nSWL_wl swl\nSWL_BASF basf\nOD_wl odwl\nODrel_wl odrelwl\n";
    const CliRun report = cli("report --set " + file("set.val") + " " + file("fractions.csv"));
    ASSERT_EQ(report.exit_code, 0) << report.err;
    // The heading names the standard the current sample is judged against, not the sample.
    EXPECT_EQ(split(report.out)[0], "Standard:\tStd (Std) ") << report.out;

    const CliRun indices = cli("indices --standard Std " + file("fractions.csv"));
    ASSERT_EQ(indices.exit_code, 0) << indices.err;
    const std::string header = split(indices.out)[0];
    const struct {
        const char* key;
        const char* caption;
    } rows[] = {{"SWL_wl", "swl:"}, {"SWL_BASF", "basf:"}, {"OD_wl", "odwl:"}, {"ODrel_wl", "odrelwl:"}};
    for (const auto& row : rows) {
        const std::vector<std::string> cells = line_of(report.out, row.caption);
        ASSERT_EQ(cells.size(), 4u) << row.key << "\n" << report.out;
        const size_t column = column_of(header, row.key);
        const char* names[] = {"Std", "Batch 1", "Batch 2"};
        for (size_t i = 0; i < 3; ++i) {
            const std::vector<std::string> line = line_of(indices.out, names[i]);
            ASSERT_LT(column, line.size()) << row.key;
            if (cells[i + 1].empty())  // a difference on the standard's own line
                continue;
            char two[64];
            std::snprintf(two, sizeof two, "%.2f", std::stod(line[column]));
            EXPECT_EQ(two, cells[i + 1]) << row.key << " of " << names[i] << ": " << line[column];
        }
    }
}

TEST_F(CliSpectraTable, EveryCommandReadsPercentWithPercentAndWarnsWithoutIt)
{
    const struct {
        const char* command;
        int exit_code;
    } commands[] = {{"check", 1}, {"report", 0}, {"json", 0}, {"indices --standard Std", 0}, {"colour", 0}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        const CliRun fractions = cli(std::string(c.command) + " " + file("fractions.csv"));
        ASSERT_EQ(fractions.exit_code, c.exit_code) << fractions.err;
        EXPECT_EQ(fractions.err, "");
        const CliRun percent = cli(std::string(c.command) + " --percent " + file("percent.csv"));
        EXPECT_EQ(percent.exit_code, c.exit_code) << percent.err;
        EXPECT_EQ(without_dates(percent.out), without_dates(fractions.out));
        EXPECT_EQ(percent.err, "");
        // Read as fractions, the percent table is another colour altogether: said on stderr.
        const CliRun unsaid = cli(std::string(c.command) + " " + file("percent.csv"));
        EXPECT_NE(without_dates(unsaid.out), without_dates(fractions.out));
        const std::string name = std::string(c.command).substr(0, std::string(c.command).find(' '));
        EXPECT_NE(unsaid.err.find("tintrack-cli " + name + ": "), std::string::npos) << unsaid.err;
        EXPECT_NE(unsaid.err.find("3 of 3 spectra have values above 3"), std::string::npos) << unsaid.err;
        EXPECT_NE(unsaid.err.find("give --percent"), std::string::npos) << unsaid.err;
    }
}

TEST_F(CliSpectraTable, TransmittanceOnlyForTransmittanceSpectra)
{
    std::ofstream(dir_ / "white.csv") << "nm,white\n400,1\n410,1\n420,1\n";
    const struct {
        const char* type;
        const char* value;
    } cases[] = {{"", "nan"}, {"--type reflectance ", "nan"}, {"--type transmittance ", "100"}};
    for (const auto& c : cases) {
        const CliRun r = cli(std::string("indices ") + c.type + file("white.csv"));
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::vector<std::string> lines = split(r.out);
        ASSERT_EQ(lines.size(), 2u) << r.out;
        const size_t column = column_of(lines[0], "Transmittance");
        ASSERT_LT(column, split(lines[1], '\t').size());
        EXPECT_EQ(split(lines[1], '\t')[column], c.value) << c.type;
    }
}

} // namespace
