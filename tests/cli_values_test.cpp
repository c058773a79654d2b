// tintrack-cli report, json and check, run as programs on spectra files the test writes and on a
// value set the program itself saved: the report's lines in both modes, the JSON documents, the
// pass/fail gate and its exit codes, and unreadable input.
#include "cli_run.h"
#include "process_state.h"

#include "collections/collections.h"
#include "collections/document.h"
#include "exchange/exchange_files.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "values/value_catalogue.h"
#include "values/value_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class CliValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("tintrack-cli-values-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // A standard, a close sample and a far one, 380..730 nm by 10 nm.
        std::ofstream csv(dir_ / "batch.csv");
        csv << "nm,Std,Close,\"Far \"\"2\"\"\"\n";
        for (int i = 0; i <= 35; ++i)
            csv << 380 + 10 * i << "," << 0.5 + 0.001 * i << "," << 0.51 + 0.001 * i << ",0.6\n";
        csv.close();
        // A set the program saved itself: L* and ΔEab* captioned, the pass/fail verdict.
        value_set_load_text("L Lightness\ndEab dE*ab\nPass\n");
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

TEST_F(CliValues, ReportInBothModesWithASavedValueSet)
{
    const CliRun r = cli("report --set " + file("short.val") + " " + file("batch.csv"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The heading lines end in an empty line; then the columns: the standard and both samples.
    const std::vector<std::string> lines = split(r.out);
    const auto blank = std::find(lines.begin(), lines.end(), "");
    ASSERT_NE(blank, lines.end()) << r.out;
    EXPECT_EQ(*(blank + 1), "Sample:\tStd\tClose\tFar \"2\"");
    EXPECT_EQ(*(blank + 2), "\t(Std)\t(Close)\t(Far \"2\")");
    const std::vector<std::string> L = report_cells(r.out, "Lightness");
    ASSERT_EQ(L.size(), 4u) << r.out;
    EXPECT_EQ(L[0], "");
    const std::vector<std::string> dE = report_cells(r.out, "dE*ab");
    ASSERT_EQ(dE.size(), 4u) << r.out;
    EXPECT_EQ(dE[1], "");  // no difference of the standard from itself
    EXPECT_EQ(report_cells(r.out, "Pass/Fail"), (std::vector<std::string>{"", "", "Pass", "Fail"}));
    EXPECT_TRUE(report_cells(r.out, "a*").empty());  // rows outside the set are not reported

    const CliRun by_spectrum = cli("report --mode 1 --set " + file("short.val") + " " + file("batch.csv"));
    ASSERT_EQ(by_spectrum.exit_code, 0) << by_spectrum.err;
    const std::vector<std::string> rows = split(by_spectrum.out);
    const auto header = std::find(rows.begin(), rows.end(), "\tLightness\tdE*ab\tPass/Fail");
    ASSERT_NE(header, rows.end()) << by_spectrum.out;
    EXPECT_EQ(*(header + 1), "Std(Std):\t" + L[1] + "\t\t");
    EXPECT_EQ(*(header + 3), "Far \"2\"(Far \"2\"):\t" + L[3] + "\t" + dE[3] + "\tFail");

    // --out writes the same text as a file.
    ASSERT_EQ(cli("report --set " + file("short.val") + " --out " + file("out.txt") + " " + file("batch.csv")).exit_code, 0);
    std::ifstream in(dir_ / "out.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), r.out);

    // --standard picks another spectrum as the standard.
    const CliRun other = cli("report --standard Close --set " + file("short.val") + " " + file("batch.csv"));
    ASSERT_EQ(other.exit_code, 0) << other.err;
    EXPECT_EQ(report_cells(other.out, "Sample"), (std::vector<std::string>{"", "Close", "Std", "Far \"2\""}));
}

TEST_F(CliValues, JsonPerPairAgreesWithTheReport)
{
    const CliRun report = cli("report " + file("batch.csv"));
    ASSERT_EQ(report.exit_code, 0) << report.err;
    const std::vector<std::string> dE = report_cells(report.out, "ΔEab*");
    ASSERT_EQ(dE.size(), 4u) << report.out;

    const CliRun r = cli("json " + file("batch.csv"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 3), "[{\n");
    EXPECT_EQ(r.out.substr(r.out.size() - 5), "\n}\n]\n");
    EXPECT_NE(r.out.find("\n}\n,{\n"), std::string::npos);  // two documents: one per sample
    EXPECT_NE(r.out.find("\"dEab\":{\"name\":\"ΔEab*\",\"std\":\"\",\"smp\":\"" + dE[2] + "\"}"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"dEab\":{\"name\":\"ΔEab*\",\"std\":\"\",\"smp\":\"" + dE[3] + "\"}"), std::string::npos);
    EXPECT_NE(r.out.find("\"Name\":{\"name\":\"Name\",\"std\":\"Std\",\"smp\":\"Far \\\"2\\\"\"}"), std::string::npos);
}

TEST_F(CliValues, CheckGatesOnTheTolerance)
{
    const CliRun r = cli("check " + file("batch.csv"));
    EXPECT_EQ(r.exit_code, 1) << r.err;
    const std::vector<std::string> lines = split(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // The first columns stay where scripts read them: name, standard, dEab, dEcmc.
    EXPECT_EQ(lines[0], "name\tstandard\tdEab\tdEcmc\tdE00\tverdict\ttolerance\tPass\treason");
    const std::vector<std::string> close = split(lines[1], '\t');
    const std::vector<std::string> far = split(lines[2], '\t');
    ASSERT_EQ(close.size(), 8u);  // the empty reason of a pass ends the line
    ASSERT_EQ(far.size(), 9u);
    EXPECT_EQ(close[0], "Close");
    EXPECT_EQ(close[1], "Std");
    EXPECT_EQ(close[5], "Pass");
    EXPECT_EQ(close[6], "dEcmc(1:1) 1.00");
    EXPECT_EQ(close[7], "Pass");
    EXPECT_EQ(far[0], "Far \"2\"");
    EXPECT_EQ(far[7], "Fail");
    EXPECT_EQ(far[8], "CIE_D65/CIE1964: dE");
    // The default tolerance is dE CMC 1: the verdicts follow the printed differences.
    EXPECT_LE(std::stod(close[3]), 1.0);
    EXPECT_GT(std::stod(far[3]), 1.0);

    const CliRun wide = cli("check --ecmc " + std::to_string(std::stod(far[3]) + 0.01) + " " + file("batch.csv"));
    EXPECT_EQ(wide.exit_code, 0) << wide.out << wide.err;
    EXPECT_EQ(split(split(wide.out)[2], '\t')[7], "Pass");
    // Without a CMC tolerance the dE*ab one is used.
    const CliRun by_ab = cli("check --ecmc 0 --eab " + close[2] + " " + file("batch.csv"));
    EXPECT_EQ(by_ab.exit_code, 1);
    EXPECT_EQ(split(split(by_ab.out)[1], '\t')[7], "Pass");
}

TEST_F(CliValues, CheckReadsTheProgramsOwnCxfFiles)
{
    // The same standard and samples saved by the program as CxF give the same verdicts.
    {
        const ScopedCollections collections_state;
        const ScopedColourState colour(true);
        Collections& c = collections();
        auto make = [&](const char16_t* name, MeasurementKind kind, Measurement* linked, double base, double slope) {
            MeasurementPtr tmpl = measurement_new(kind);
            set_grid(*tmpl, {.first = 380, .last = 730, .step = 10});
            SpectrumRecord* r = spectrum_add(*tmpl, -1, nullptr);
            set_name(tmpl->header.name, name);
            for (int i = 0; i <= 35; ++i)
                r->values[i] = base + slope * i;
            r->point_count = 36;
            return c.create_measurement(tmpl.get(), kind, linked);
        };
        Measurement* standard = make(u"Std", MeasurementKind::Standard, nullptr, 0.5, 0.001);
        ASSERT_NE(make(u"Close", MeasurementKind::Sample, standard, 0.51, 0.001), nullptr);
        ASSERT_NE(make(u"Far \"2\"", MeasurementKind::Sample, standard, 0.6, 0.0), nullptr);
        ASSERT_TRUE(exchange_save_file(test_document(), (dir_ / "batch.cxf").string(), static_cast<int>(SaveFilter::Cxf2), nullptr).ok());
    }
    const CliRun from_csv = cli("check " + file("batch.csv"));
    const CliRun from_cxf = cli("check " + file("batch.cxf"));
    EXPECT_EQ(from_cxf.exit_code, 1) << from_cxf.err;
    const std::vector<std::string> csv_lines = split(from_csv.out), cxf_lines = split(from_cxf.out);
    ASSERT_EQ(cxf_lines.size(), 3u) << from_cxf.out << from_cxf.err;
    for (size_t i = 0; i < cxf_lines.size(); ++i) {
        const std::vector<std::string> a = split(csv_lines[i], '\t'), b = split(cxf_lines[i], '\t');
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(a[0], b[0]);          // sample
        EXPECT_EQ(a[1], b[1]);          // its standard
        EXPECT_EQ(a.back(), b.back());  // the verdict
    }
    // Under the ASTM E308 weighting the same file still reads and judges; a mode it does not know is refused.
    const CliRun e308 = cli("check --weighting e308-table6 " + file("batch.cxf"));
    EXPECT_EQ(e308.exit_code, 1) << e308.err;
    ASSERT_EQ(split(e308.out).size(), 3u);
    EXPECT_NE(split(split(e308.out)[1], '\t')[2], split(cxf_lines[1], '\t')[2]);  // dE*ab differs by mode
    const CliRun bad_mode = cli("check --weighting table7 " + file("batch.cxf"));
    EXPECT_EQ(bad_mode.exit_code, 2);
    EXPECT_NE(bad_mode.err.find("table7"), std::string::npos) << bad_mode.err;
    const CliRun missing = cli("check " + file("absent.cxf"));
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
}

TEST_F(CliValues, BadArgumentsAndUnreadableFiles)
{
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"report " + file("missing.csv"), "missing.csv"},
        {"json " + file("missing.csv"), "missing.csv"},
        {"check " + file("missing.csv"), "missing.csv"},
        {"report", "no file given"},
        {"report --mode 2 " + file("batch.csv"), "--mode is 0 or 1"},
        {"report --set " + file("none.val") + " " + file("batch.csv"), "cannot read the value set"},
        {"check --standard Nobody " + file("batch.csv"), "no spectrum named 'Nobody'"},
        {"check --ecmc -1 " + file("batch.csv"), "--ecmc wants a tolerance"},
        {"json --frobnicate " + file("batch.csv"), "unknown option"},
        {"report --observer CIE2000 " + file("batch.csv"), "unknown observer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    for (const char* command : {"report", "json", "check"}) {
        const CliRun help = cli(std::string(command) + " --help");
        EXPECT_EQ(help.exit_code, 0);
        EXPECT_EQ(help.out.rfind(std::string("Usage: tintrack-cli ") + command, 0), 0u);
    }
}

} // namespace

// The report's captions and shift words are those of the interface language: the locale's when
// no settings are stored. Value keys in the set file stay the same in both.
TEST_F(CliValues, ReportCaptionsFollowTheInterfaceLanguage)
{
    value_set_load_text("dL_text\nSUM_Strength\n");
    ASSERT_TRUE(value_set_save((dir_ / "words.val").string()));
    value_catalogue_reset();
    const std::string args = " report --set " + file("words.val") + " " + file("batch.csv");
    const CliRun english = run_shell("LC_ALL= LC_MESSAGES=en_GB.UTF-8 " + cli_program() + args);
    const CliRun russian = run_shell("LC_ALL= LC_MESSAGES=ru_RU.UTF-8 " + cli_program() + args);
    ASSERT_EQ(english.exit_code, 0) << english.err;
    ASSERT_EQ(russian.exit_code, 0) << russian.err;
    EXPECT_NE(english.out.find("Str. SUM:"), std::string::npos) << english.out;
    EXPECT_NE(english.out.find(" Lighter"), std::string::npos) << english.out;
    EXPECT_EQ(english.out.find("Све"), std::string::npos) << english.out;
    EXPECT_NE(russian.out.find("К.С. SUM:"), std::string::npos) << russian.out;
    EXPECT_NE(russian.out.find(" Све"), std::string::npos) << russian.out;
}
