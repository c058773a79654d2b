// The values report (and the graphs' overlay made from it) and the values JSON with secondary
// illuminant/observer pairs set: each pair's ΔE, verdict and metamerism index per sample.
#include "diagram_fixture.h"
#include "display/values_overlay.h"
#include "process_state.h"

#include "base/encoding.h"
#include "base/settings.h"
#include "values/values_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

std::u16string line_starting(const std::vector<OverlayLine>& lines, std::u16string_view start)
{
    for (const OverlayLine& l : lines)
        if (l.text.starts_with(start))
            return l.text;
    return {};
}

TEST(ValuesPairs, ReportOverlayAndJsonListTheSecondaryPairs)
{
    ScopedColourState colour{true};
    ScopedCollections collections_guard;
    ScopedValueCatalogue catalogue;
    SpectrumRecord* standard = add_coloured(MeasurementKind::Standard, u"Std", {50, 20, 10});
    SpectrumRecord* sample = add_coloured(MeasurementKind::Sample, u"Smp", {50.5, 20, 10});
    ASSERT_TRUE(standard && sample);
    collections().set_current_standard(standard);
    collections().set_current_sample(sample);
    collections().selection_add(sample);

    // No secondary pairs: nothing added.
    EXPECT_EQ(line_starting(values_overlay(current_report_input(collections(), current_colour_conditions())), u"MI "), u"");
    EXPECT_EQ(values_json(standard, sample, current_value_context(collections(), current_colour_conditions())).find("@"), std::string::npos);

    std::snprintf(settings().secondary_pairs, sizeof settings().secondary_pairs, "%s", "CIE_A/CIE1964,CIE_F11/CIE1931");
    settings().tolerance_ecmc = 0.01;  // every pair fails
    const std::vector<OverlayLine> lines = values_overlay(current_report_input(collections(), current_colour_conditions()));
    // The standard's column is blank, the sample's holds the value.
    const std::u16string verdict = line_starting(lines, u"Pass/Fail CIE_F11/CIE1931:");
    EXPECT_EQ(verdict, u"Pass/Fail CIE_F11/CIE1931:\t\tFail");
    const std::u16string de = line_starting(lines, u"ΔE CIE_A/CIE1964:\t\t");
    ASSERT_FALSE(de.empty());
    EXPECT_GT(std::stod(utf16_to_utf8(de.substr(de.rfind(u'\t') + 1))), 0.01);
    const std::u16string mi = line_starting(lines, u"MI CIE_A/CIE1964:\t\t");
    ASSERT_FALSE(mi.empty());
    const std::string mi_value = utf16_to_utf8(mi.substr(mi.rfind(u'\t') + 1));

    settings().tolerance_ecmc = 5.0;
    EXPECT_EQ(line_starting(values_overlay(current_report_input(collections(), current_colour_conditions())), u"Pass/Fail CIE_F11/CIE1931:"),
              u"Pass/Fail CIE_F11/CIE1931:\t\tPass");

    // One line per spectrum: the captions close the header, the cells the sample's line.
    settings().values_table_mode = 1;
    const std::vector<OverlayLine> table = values_overlay(current_report_input(collections(), current_colour_conditions()));
    auto cells = [](std::u16string_view text) {
        std::vector<std::u16string> out;
        for (size_t at = 0;;) {
            const size_t tab = text.find(u'\t', at);
            out.emplace_back(text.substr(at, tab == std::u16string_view::npos ? tab : tab - at));
            if (tab == std::u16string_view::npos)
                return out;
            at = tab + 1;
        }
    };
    std::vector<std::u16string> header;
    for (const OverlayLine& l : table)
        if (l.text.ends_with(u"\tΔE CIE_F11/CIE1931\tPass/Fail CIE_F11/CIE1931\tMI CIE_F11/CIE1931"))
            header = cells(l.text);
    ASSERT_FALSE(header.empty());
    const std::vector<std::u16string> smp = cells(line_starting(table, u"Smp("));
    ASSERT_EQ(smp.size(), header.size());
    const size_t at = std::find(header.begin(), header.end(), u"MI CIE_A/CIE1964") - header.begin();
    ASSERT_LT(at, header.size());
    EXPECT_EQ(utf16_to_utf8(smp[at]), mi_value);
    EXPECT_EQ(smp[at - 1], u"Pass");

    const std::string json = values_json(standard, sample, current_value_context(collections(), current_colour_conditions()));
    EXPECT_NE(json.find("\"MI@CIE_A/CIE1964\":{\"name\":\"MI CIE_A/CIE1964\",\"std\":\"\",\"smp\":\"" + mi_value + "\"}"),
              std::string::npos) << json;
    EXPECT_NE(json.find("\"Pass@CIE_F11/CIE1931\":{\"name\":\"Pass/Fail CIE_F11/CIE1931\",\"std\":\"\",\"smp\":\"Pass\"}"),
              std::string::npos) << json;
    // Of the standard against itself nothing is judged.
    EXPECT_EQ(values_json(standard, standard, current_value_context(collections(), current_colour_conditions())).find("@"), std::string::npos);
}

} // namespace
