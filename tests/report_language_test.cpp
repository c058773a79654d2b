// The reports a lab sends out speak the interface language: the PDF report's captions, the batch
// statistics and the results table's fixed columns are Russian in a Russian interface and English
// in an English one, in the program as in tintrack-cli.
#include "cli_run.h"
#include "process_state.h"
#include "value_fixture.h"

#include "base/text_catalogue.h"
#include "colour/qc_judgement.h"
#include "display/report_document.h"
#include "values/batch_statistics.h"
#include "values/value_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct LanguageCase {
    Language language;
    const char* locale;                 // LC_MESSAGES of the command-line run
    std::vector<const char*> report;    // in the PDF report's text
    const char* statistics;             // the statistics lines of the text report begin so
    const char* summary;                // the status bar's statistics begin so
    const char* csv_header;             // the results table begins so
    std::vector<const char*> pdf;       // in the command line's PDF report, read back as text
};

const LanguageCase kCases[] = {
    {Language::Russian,
     "ru_RU.UTF-8",
     {"Среднее\nСКО (n-1)\nМакс.", "Источник/наблюдатель", "Соответствие допуску", "Годен", "Брак", "Стр. 1 из 1",
      "Статистика партии: образцов: 3, годных: 2 (66.7 %)", "Эталон", "Взвешивание"},
     "Статистика партии:\t",
     "Образцов: 3, годных: 2 (66.67 %), ",
     "Имя,Эталон,Дата,",
     {"Статистика партии", "Источник/наблюдатель", "Стр. 1 из "}},
    {Language::English,
     "en_GB.UTF-8",
     {"Mean\nSD (n-1)\nMax", "Illuminant/observer", "Pass/Fail", "Pass", "Fail", "Page 1 of 1",
      "Batch statistics: 3 samples, 2 pass (66.7 %)", "Standard", "Weighting"},
     "Batch statistics:\t",
     "3 samples, 2 pass (66.67 %), ",
     "Name,Standard,Date,",
     {"Batch statistics", "Illuminant/observer", "Page 1 of "}},
};

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ReportLanguage : public ::testing::Test {
protected:
    ReportLanguage() { value_set_load_text("Standard\nL\na\nb\ndEab\n"); }
    ~ReportLanguage() override
    {
        text_language_set(Language::Russian);
        text_catalogue_clear();
    }

    static void use(Language language)
    {
        text_catalogue_clear();
        if (language == Language::English) {
            ASSERT_GT(text_catalogue_load(read_file(fs::path(TINTRACK_BIN_DIR) / "english.lng")), 0);
        }
        text_language_set(language);
    }

    // A standard with three samples; the third lies far from it and fails.
    ReportInput batch()
    {
        owners_.push_back(value_measurement(u"Std", 1, MeasurementKind::Standard));
        ReportInput in;
        in.values.cc = current_colour_conditions();
        in.standard = owners_.back()->spectra[0];
        for (int i = 0; i < 3; ++i) {
            owners_.push_back(value_measurement(u"S" + utf8_to_utf16(std::to_string(i + 1))));
            SpectrumRecord* r = owners_.back()->spectra[0];
            for (int p = 0; p < 31; ++p)
                r->values[p] = i == 2 ? 0.3 : 0.5;
            in.values.selection.push_back(r);
        }
        return in;
    }

    ScopedColourState colour_{true};
    ScopedValueCatalogue catalogue_;
    std::vector<MeasurementPtr> owners_;
};

TEST_F(ReportLanguage, ReportAndStatisticsCarryTheCaptionsOfTheLanguage)
{
    for (size_t c = 0; c < std::size(kCases); ++c) {
        const LanguageCase& lc = kCases[c];
        const LanguageCase& other = kCases[1 - c];
        SCOPED_TRACE(lc.locale);
        use(lc.language);
        const ReportInput in = batch();
        const ReportDocument doc = report_document(std::span(&in, 1), {.file = "", .created = "", .version = "1"});
        ASSERT_EQ(doc.pages.size(), 1u);
        const std::string text = utf16_to_utf8(report_page_text(doc.pages[0]));
        for (const char* expected : lc.report)
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        for (const char* foreign : {other.report[0], other.report[1], other.report[5]})
            EXPECT_EQ(text.find(foreign), std::string::npos) << foreign;

        std::vector<SpectrumRecord*> samples(in.values.selection.begin(), in.values.selection.end());
        const std::vector<ColourConditions> pairs{in.values.cc};
        const BatchStatistics stats = batch_statistics(*in.standard, samples, pairs);
        EXPECT_EQ(batch_statistics_text(stats).rfind(lc.statistics, 0), 0u) << batch_statistics_text(stats);
        EXPECT_EQ(batch_statistics_summary(stats).rfind(lc.summary, 0), 0u) << batch_statistics_summary(stats);
    }
}

// tintrack-cli takes the language from the locale when no settings are stored: its PDF report and
// results table follow it as its text report does.
TEST(ReportLanguageCli, PdfAndResultsTableFollowTheLocale)
{
    const fs::path dir = fs::path(::testing::TempDir()) / ("tintrack-report-language-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream csv(dir / "batch.csv");
        csv << "nm,Std,Close,Far\n";
        for (int i = 0; i <= 35; ++i)
            csv << 380 + 10 * i << "," << 0.2 + 0.004 * i << "," << 0.201 + 0.004 * i << ",0.6\n";
    }
    for (const LanguageCase& lc : kCases) {
        SCOPED_TRACE(lc.locale);
        const std::string pdf = (dir / "r.pdf").string(), csv = (dir / "r.csv").string();
        const CliRun r = run_shell(std::string("LC_ALL= LC_MESSAGES=") + lc.locale + " " + cli_program() +
                                   " report --pdf " + shell_quoted(pdf) + " --csv " + shell_quoted(csv) + " " +
                                   shell_quoted((dir / "batch.csv").string()));
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(read_file(csv).rfind(std::string("\xEF\xBB\xBF") + lc.csv_header, 0), 0u) << read_file(csv);
        const CliRun text = run_shell("pdftotext -layout " + shell_quoted(pdf) + " -");
        ASSERT_EQ(text.exit_code, 0) << text.err;
        for (const char* expected : lc.pdf)
            EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
