// The values overlay of the graphs: the report's lines with their heights, and the cells of a line
// that can reach into the view.
#include "diagram_fixture.h"
#include "display/values_overlay.h"
#include "process_state.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ValuesOverlay, OnlyTheCellsThatCanReachIntoTheViewAreKept)
{
    const std::u16string_view line = u"L*:\t72.01\t71.01\t73.01";
    const struct {
        double room, tab;
        std::u16string_view shown;
    } cases[] = {
        {1000, 100, line},              // every cell fits
        {100, 100, u"L*:"},             // the second cell starts at 100 at the earliest
        {101, 100, u"L*:\t72.01"},
        {250, 100, u"L*:\t72.01\t71.01"},
        {0, 100, u""},                  // no room
        {500, 0, line},                 // no tab stops: all of it
    };
    for (const auto& c : cases)
        EXPECT_EQ(overlay_visible_cells(line, c.room, c.tab), c.shown) << c.room << " / " << c.tab;
    EXPECT_EQ(overlay_visible_cells(u"", 500, 100), u"");
}

TEST(ValuesOverlay, ReportLinesAdvanceByFullAndHalfBreaks)
{
    ScopedColourState colour{true};
    ScopedCollections collections_guard;
    ScopedValueCatalogue catalogue;
    EXPECT_TRUE(values_overlay(current_report_input()).empty());  // nothing to report

    SpectrumRecord* standard = add_coloured(MeasurementKind::Standard, u"Std", {50, 20, 10});
    SpectrumRecord* sample = add_coloured(MeasurementKind::Sample, u"Smp", {52, 25, 6});
    ASSERT_TRUE(standard && sample);
    collections().set_current_standard(standard);
    collections().set_current_sample(sample);
    const std::vector<OverlayLine> lines = values_overlay(current_report_input());
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0].row, 0.0);
    bool half = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const double advance = lines[i].row - lines[i - 1].row;
        EXPECT_GE(advance, 0.5);
        EXPECT_EQ(std::fmod(advance, 0.5), 0.0);
        half = half || std::fmod(advance, 1.0) != 0.0;
        EXPECT_FALSE(lines[i].text.empty());
    }
    EXPECT_TRUE(half) << "the report's half breaks leave half a line";
}

} // namespace
