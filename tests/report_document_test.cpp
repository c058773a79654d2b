// The printed report's layout: what a standard's pages hold, tables that continue on the next
// page under their header row, values tables split into column groups, and the page numbers.
#include "process_state.h"
#include "value_fixture.h"

#include "display/qc_verdict.h"
#include "display/report_document.h"
#include "values/value_set.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ReportDocumentTest : public ::testing::Test {
protected:
    ReportDocumentTest() { value_set_load_text("Standard\nL\na\nb\ndEab\n"); }

    // A standard with `n` samples; every third sample lies far from it (fails), the others match.
    ReportInput standard_with(std::u16string_view name, int n)
    {
        owners_.push_back(value_measurement(name, 1, MeasurementKind::Standard));
        ReportInput in;
        in.values.cc = current_colour_conditions();
        in.standard = owners_.back()->spectra[0];
        for (int i = 0; i < n; ++i) {
            owners_.push_back(value_measurement(u"S" + utf8_to_utf16(std::to_string(i + 1))));
            SpectrumRecord* r = owners_.back()->spectra[0];
            for (int p = 0; p < 31; ++p)
                r->values[p] = i % 3 == 2 ? 0.3 : 0.5;
            in.values.selection.push_back(r);
        }
        return in;
    }

    static ReportHeading version(const char* v)
    {
        ReportHeading h;
        h.version = v;
        return h;
    }
    // The verdicts of the judgement table (drawn in the verdict colours), of all pages.
    static size_t verdicts(const ReportDocument& doc, std::u16string_view verdict)
    {
        size_t n = 0;
        for (const ReportPage& page : doc.pages)
            for (const ReportBox& b : page.boxes)
                n += b.text == verdict && (b.colour == kVerdictPassColour || b.colour == kVerdictFailColour);
        return n;
    }
    static std::string page_text(const ReportPage& page) { return utf16_to_utf8(report_page_text(page)); }
    static size_t count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
            ++n;
        return n;
    }

    ScopedColourState colour_{true};
    ScopedValueCatalogue catalogue_;
    std::vector<MeasurementPtr> owners_;
};

TEST_F(ReportDocumentTest, StandardPageHoldsHeadingJudgementAndPlots)
{
    const std::vector<ReportInput> inputs{standard_with(u"Blue 42", 3)};
    const ReportDocument doc = report_document(inputs, {.file = "batch.cxf", .created = "2026-12-13 18:00", .version = "9.8"});
    ASSERT_EQ(doc.pages.size(), 1u);
    const std::string text = page_text(doc.pages[0]);
    for (const char* expected : {"Blue 42", "batch.cxf", "2026-12-13 18:00", "Tintrack 9.8", "Стр. 1 из 1", "S1 (R1)",
                                 "S3 (R1)", "Источник/наблюдатель", "Соответствие допуску"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // Two samples match the standard, one lies far off: one row each, under the primary pair.
    EXPECT_EQ(verdicts(doc, u"Годен"), 2u);
    EXPECT_EQ(verdicts(doc, u"Брак"), 1u);
    // The batch statistics count the same verdicts.
    EXPECT_NE(text.find("Статистика партии: образцов: 3, годных: 2 (66.7 %)"), std::string::npos) << text;
    EXPECT_NE(text.find("СКО (n-1)"), std::string::npos);

    const auto& boxes = doc.pages[0].boxes;
    const auto kind_count = [&](ReportBoxKind k) {
        return std::count_if(boxes.begin(), boxes.end(), [k](const ReportBox& b) { return b.kind == k; });
    };
    // The standard's and each sample's curve, and the tolerance outline; a mark per sample.
    EXPECT_GE(kind_count(ReportBoxKind::Polyline), 5);
    EXPECT_EQ(kind_count(ReportBoxKind::Ellipse), 3);
    for (const ReportBox& b : boxes) {
        EXPECT_GE(b.x, 0);
        EXPECT_LE(b.x + std::max(b.w, 0), kReportPageWidth);
        EXPECT_GE(b.y, 0);
        EXPECT_LE(b.y + std::max(b.h, 0), kReportPageHeight - kReportMargin / 2);
        for (const PlotPoint& p : b.points) {
            EXPECT_TRUE(p.x >= 0 && p.x <= kReportPageWidth && p.y >= 0 && p.y <= kReportPageHeight);
        }
    }
}

TEST_F(ReportDocumentTest, LongTablesContinueOnNextPagesAndPagesAreNumbered)
{
    // Secondary pairs triple the judgement table; 40 samples need several pages.
    ReportInput in = standard_with(u"Std", 40);
    ColourConditions second = in.values.cc;
    in.values.secondary = {second, second};
    const std::vector<ReportInput> inputs{in, standard_with(u"Other", 1)};
    const ReportDocument doc = report_document(inputs, version("1"));
    ASSERT_GE(doc.pages.size(), 3u);
    const size_t n = doc.pages.size();
    std::string all;
    for (size_t i = 0; i < n; ++i) {
        const std::string text = page_text(doc.pages[i]);
        all += text;
        EXPECT_EQ(count(text, "Стр. " + std::to_string(i + 1) + " из " + std::to_string(n)), 1u) << i;
        // Nothing but the footer runs into the bottom margin.
        for (const ReportBox& b : doc.pages[i].boxes) {
            if (b.kind == ReportBoxKind::Text && b.text.find(u"Стр. ") == std::u16string::npos &&
                b.text.find(u"Tintrack") == std::u16string::npos) {
                EXPECT_LE(b.y + b.h, kReportPageHeight - kReportMargin) << utf16_to_utf8(b.text);
            }
        }
    }
    // Every sample is judged once under each of the three pairs, whatever the page.
    EXPECT_EQ(verdicts(doc, u"Годен"), 3u * 27 + 1);
    EXPECT_EQ(verdicts(doc, u"Брак"), 3u * 13);
    for (int i = 1; i <= 40; ++i)
        EXPECT_GE(count(all, "\nS" + std::to_string(i) + " (R1)\n"), 1u) << i;
    // A page the judgement table continues on starts with its header row again.
    size_t continued = 0;
    for (size_t i = 1; i < n; ++i) {
        const std::string text = page_text(doc.pages[i]);
        if (text.rfind("Образец\n", 0) == 0)
            ++continued;
    }
    EXPECT_GE(continued, 1u);
    // The second standard starts a page of its own: the last page.
    EXPECT_EQ(page_text(doc.pages.back()).rfind("Other (R1)\n", 0), 0u);
}

TEST_F(ReportDocumentTest, WideValuesTableIsSplitIntoColumnGroups)
{
    const std::vector<ReportInput> inputs{standard_with(u"Std", 20)};
    const ReportDocument doc = report_document(inputs, {});
    std::string all;
    for (const ReportPage& page : doc.pages)
        all += page_text(page);
    // Every column (the standard and 20 samples) heads a group; the caption column starts each.
    EXPECT_GE(count(all, "L*:\n"), 2u);
    for (int i = 1; i <= 20; ++i)
        EXPECT_GE(count(all, "S" + std::to_string(i) + " (R1)\n"), 2u) << i;  // values table and judgement
    for (const ReportPage& page : doc.pages)
        for (const ReportBox& b : page.boxes)
            EXPECT_LE(b.x + std::max(b.w, 0), kReportPageWidth - kReportMargin + 1) << utf16_to_utf8(b.text);
}

TEST_F(ReportDocumentTest, NothingToReportIsOnePage)
{
    const ReportDocument doc = report_document({}, version("2"));
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_NE(page_text(doc.pages[0]).find("Стр. 1 из 1"), std::string::npos);
}

} // namespace
