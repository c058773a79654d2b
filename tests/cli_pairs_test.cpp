// tintrack-cli check, report and json under several illuminant/observer pairs (--illuminants), the
// global formula flags of check, and the reasons a sample fails.
#include "cli_run.h"
#include "process_state.h"

#include "collections/document.h"
#include "exchange/exchange_files.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "measure/tolerance_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class CliPairs : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("tintrack-cli-pairs-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // A flat grey standard and a sloped sample close to it under D65: a metameric pair that
        // parts under illuminant A.
        std::ofstream csv(dir_ / "metameric.csv");
        csv << "nm,Std,Slope\n";
        for (int i = 0; i <= 30; ++i)
            csv << 400 + 10 * i << "," << 0.40 << "," << 0.385 + 0.001 * i << "\n";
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

// The cell of `line` under the header key `key`; empty when there is no such column.
std::string cell(const std::string& header, const std::string& line, const std::string& key)
{
    const std::vector<std::string> keys = split(header, '\t'), cells = split(line, '\t');
    const size_t at = std::find(keys.begin(), keys.end(), key) - keys.begin();
    return at < cells.size() ? cells[at] : std::string();
}

constexpr const char* kThreePairs = "--illuminants CIE_D65/CIE1964,A/10,CIE_F11/CIE1931 ";

TEST_F(CliPairs, CheckJudgesUnderEveryPair)
{
    const CliRun wide = cli(std::string("check --ecmc 100 ") + kThreePairs + file("metameric.csv"));
    ASSERT_EQ(wide.exit_code, 0) << wide.err;
    const std::vector<std::string> lines = split(wide.out);
    ASSERT_EQ(lines.size(), 2u) << wide.out;
    const std::string& h = lines[0];
    EXPECT_EQ(h,
              "name\tstandard\tdEab\tdEcmc\tdE00\tverdict"
              "\tdEab@CIE_A/CIE1964\tdEcmc@CIE_A/CIE1964\tdE00@CIE_A/CIE1964\tMI@CIE_A/CIE1964\tverdict@CIE_A/CIE1964"
              "\tdEab@CIE_F11/CIE1931\tdEcmc@CIE_F11/CIE1931\tdE00@CIE_F11/CIE1931\tMI@CIE_F11/CIE1931"
              "\tverdict@CIE_F11/CIE1931\ttolerance\tPass\treason");
    const double primary = std::stod(cell(h, lines[1], "dEcmc"));
    const double under_a = std::stod(cell(h, lines[1], "dEcmc@CIE_A/CIE1964"));
    ASSERT_LT(primary, under_a) << wide.out;
    EXPECT_GT(std::stod(cell(h, lines[1], "MI@CIE_A/CIE1964")), 0.1);
    EXPECT_EQ(cell(h, lines[1], "tolerance"), "dEcmc(1:1) 100.00");

    // A limit between the two: passes under the primary pair, fails under A, and says so.
    const std::string between = std::to_string(0.5 * (primary + under_a));
    const CliRun r = cli("check --ecmc " + between + " " + kThreePairs + file("metameric.csv"));
    EXPECT_EQ(r.exit_code, 1) << r.err;
    const std::vector<std::string> judged = split(r.out);
    ASSERT_EQ(judged.size(), 2u);
    EXPECT_EQ(cell(h, judged[1], "verdict"), "Pass");
    EXPECT_EQ(cell(h, judged[1], "verdict@CIE_A/CIE1964"), "Fail");
    EXPECT_EQ(cell(h, judged[1], "Pass"), "Fail");
    EXPECT_NE(cell(h, judged[1], "reason").find("CIE_A/CIE1964: dE"), std::string::npos) << r.out;
    EXPECT_EQ(cell(h, judged[1], "reason").find("CIE_D65/CIE1964"), std::string::npos) << r.out;

    // Under the primary pair alone the same limit passes.
    const CliRun alone = cli("check --ecmc " + between + " " + file("metameric.csv"));
    EXPECT_EQ(alone.exit_code, 0) << alone.out << alone.err;
}

TEST_F(CliPairs, FormulaFlagsDecideTheGlobalTolerance)
{
    struct Case {
        std::string flags;
        std::string label;
    };
    const Case cases[] = {
        {"", "dEcmc(1:1) 1.00"},
        {"--cmc 2:1", "dEcmc(2:1) 1.00"},
        {"--de2000 0.8", "dE00 0.80"},
        {"--de94 1.5 --cmc 2:1", "dE94 1.50"},  // the CMC default is cleared
        {"--eab 2", "dEab 2.00"},
        {"--de2000 0.8 --eab 2", "dE00 0.80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const CliRun r = cli("check " + c.flags + " " + file("metameric.csv"));
        const std::vector<std::string> lines = split(r.out);
        ASSERT_EQ(lines.size(), 2u) << r.out << r.err;
        EXPECT_EQ(cell(lines[0], lines[1], "tolerance"), c.label);
    }
    // --cmc changes the printed dE CMC: its lightness term halves.
    const CliRun one = cli("check " + file("metameric.csv")), two = cli("check --cmc 2:1 " + file("metameric.csv"));
    EXPECT_NE(cell(split(one.out)[0], split(one.out)[1], "dEcmc"), cell(split(two.out)[0], split(two.out)[1], "dEcmc"));
}

TEST_F(CliPairs, ComponentLimitOfTheStandardNamesItself)
{
    {
        const ScopedCollections collections_state;
        const ScopedColourState colour(true);
        Collections& c = collections();
        auto make = [&](const char16_t* name, MeasurementKind kind, Measurement* linked, double slope) {
            MeasurementPtr tmpl = measurement_new(kind);
            set_grid(*tmpl, {.first = 400, .last = 700, .step = 10});
            SpectrumRecord* r = spectrum_add(*tmpl, -1, nullptr);
            set_name(tmpl->header.name, name);
            for (int i = 0; i <= 30; ++i)
                r->values[i] = 0.40 + slope * (i - 15);
            r->point_count = 31;
            if (kind == MeasurementKind::Standard) {
                ToleranceSet set;
                set.formula = ToleranceFormula::Eab;
                set.limit = 50.0;
                set.dl = 0.01;
                set_tolerance_set(*tmpl, set);
            }
            return c.create_measurement(tmpl.get(), kind, linked);
        };
        Measurement* standard = make(u"Std", MeasurementKind::Standard, nullptr, 0.0);
        ASSERT_NE(make(u"Lighter", MeasurementKind::Sample, standard, 0.002), nullptr);
        ASSERT_TRUE(exchange_save_file(test_document(), (dir_ / "limits.cxf").string(), static_cast<int>(SaveFilter::Cxf2), nullptr).ok());
    }
    const CliRun r = cli("check " + file("limits.cxf"));
    EXPECT_EQ(r.exit_code, 1) << r.err;
    const std::vector<std::string> lines = split(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out << r.err;
    EXPECT_EQ(cell(lines[0], lines[1], "verdict"), "Fail");
    EXPECT_EQ(cell(lines[0], lines[1], "tolerance"), "dEab 50.00");
    EXPECT_EQ(cell(lines[0], lines[1], "reason"), "CIE_D65/CIE1964: dL");
}

TEST_F(CliPairs, ReportAndJsonPerPair)
{
    const CliRun check = cli(std::string("check ") + kThreePairs + file("metameric.csv"));
    const std::vector<std::string> lines = split(check.out);
    ASSERT_EQ(lines.size(), 2u) << check.out << check.err;
    const std::string de_a = cell(lines[0], lines[1], "dEab@CIE_A/CIE1964");
    const std::string mi_a = cell(lines[0], lines[1], "MI@CIE_A/CIE1964");

    const CliRun report = cli(std::string("report ") + kThreePairs + file("metameric.csv"));
    ASSERT_EQ(report.exit_code, 0) << report.err;
    const std::vector<std::string> text = split(report.out);
    std::vector<size_t> headings;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i].rfind("Illuminant/observer:\t", 0) == 0)
            headings.push_back(i);
    ASSERT_EQ(headings.size(), 3u) << report.out;
    EXPECT_EQ(text[headings[0]], "Illuminant/observer:\tCIE_D65/CIE1964");
    EXPECT_EQ(text[headings[1]], "Illuminant/observer:\tCIE_A/CIE1964");
    EXPECT_EQ(text[headings[2]], "Illuminant/observer:\tCIE_F11/CIE1931");
    // The block under A shows the difference under A (rounded to two places in the report).
    auto row = [&](size_t from, size_t to, const std::string& caption) {
        for (size_t i = from; i < to; ++i)
            if (text[i].rfind(caption + ":", 0) == 0)
                return split(text[i], '\t');
        return std::vector<std::string>{};
    };
    const std::vector<std::string> de_row = row(headings[1], headings[2], "ΔEab*");
    ASSERT_EQ(de_row.size(), 3u) << report.out;
    EXPECT_NEAR(std::stod(de_row[2]), std::stod(de_a), 0.006);
    // The primary block lists the secondary pairs' ΔE, verdict and index.
    const std::vector<std::string> mi_row = row(headings[0], headings[1], "MI CIE_A/CIE1964");
    ASSERT_EQ(mi_row.size(), 3u) << report.out;
    EXPECT_NEAR(std::stod(mi_row[2]), std::stod(mi_a), 0.006);
    EXPECT_EQ(row(headings[0], headings[1], "Pass/Fail CIE_F11/CIE1931").size(), 3u);
    EXPECT_TRUE(row(headings[1], headings[2], "MI CIE_A/CIE1964").empty());

    const CliRun json = cli(std::string("json ") + kThreePairs + file("metameric.csv"));
    ASSERT_EQ(json.exit_code, 0) << json.err;
    size_t documents = 0;
    for (size_t at = 0; (at = json.out.find("\n\"Pair\":{", at)) != std::string::npos; ++at)
        ++documents;
    EXPECT_EQ(documents, 3u) << json.out;
    EXPECT_NE(json.out.find("[{\n\"Pair\":{\"name\":\"Pair\",\"std\":\"CIE_D65/CIE1964\",\"smp\":\"CIE_D65/CIE1964\"},"),
              std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"MI@CIE_A/CIE1964\":{\"name\":\"MI CIE_A/CIE1964\",\"std\":\"\",\"smp\":\"" + mi_row[2] + "\"}"),
              std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"dE@CIE_F11/CIE1931\""), std::string::npos);
}

TEST_F(CliPairs, BadPairs)
{
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"check --illuminants D65/10,A/10,F11/10,D50/2 ", "at most 3"},
        {"report --illuminants D65/10,Q/10 ", "no illuminant named 'Q'"},
        {"json --illuminants D65/12 ", "unknown observer '12'"},
        {"check --illuminants D65/10 --illuminant CIE_A ", "without --illuminant"},
        {"check --illuminants , ", "is not ILLUMINANT/OBSERVER"},
        {"check --cmc 2 ", "--cmc wants L:C"},
        {"check --cmc 0:1 ", "--cmc wants L:C"},
        {"check --de2000 -1 ", "--de2000 wants a tolerance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = cli(c.args + file("metameric.csv"));
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
