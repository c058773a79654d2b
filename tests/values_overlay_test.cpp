// The values overlay of the graphs: the report's lines with their heights, and the cells of a line
// that can reach into the view.
#include "diagram_fixture.h"
#include "display/values_overlay.h"
#include "process_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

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
    EXPECT_TRUE(values_overlay(current_report_input(collections(), current_colour_conditions())).empty());  // nothing to report

    SpectrumRecord* standard = add_coloured(MeasurementKind::Standard, u"Std", {50, 20, 10});
    SpectrumRecord* sample = add_coloured(MeasurementKind::Sample, u"Smp", {52, 25, 6});
    ASSERT_TRUE(standard && sample);
    collections().set_current_standard(standard);
    collections().set_current_sample(sample);
    const std::vector<OverlayLine> lines = values_overlay(current_report_input(collections(), current_colour_conditions()));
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

TEST(ValuesOverlay, SpectraShownFollowTheRoomOfTheView)
{
    const struct {
        int table_mode;
        double room, tab, lines;
        size_t shown;
    } cases[] = {
        {0, 1000, 100, 40, 9},    // ten cells reach into the view: the caption and nine columns
        {0, 100, 100, 40, 0},     // only the caption
        {0, 101, 100, 40, 1},
        {0, 0, 100, 40, 0},       // no room
        {0, 500, 0, 40, SIZE_MAX},  // no tab stops: every column
        {1, 1000, 100, 12.5, 13},   // table mode: a line per spectrum
        {1, 1000, 100, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(overlay_spectra_shown(c.table_mode, c.room, c.tab, c.lines), c.shown)
            << c.table_mode << " " << c.room << " / " << c.tab << " / " << c.lines;
}

// Asking the report for only the spectra that show changes nothing that shows.
TEST(ValuesOverlay, AReportOfTheShownSpectraShowsWhatTheWholeReportShows)
{
    ScopedColourState colour{true};
    ScopedCollections collections_guard;
    ScopedValueCatalogue catalogue;
    SpectrumRecord* standard = add_coloured(MeasurementKind::Standard, u"Std", {50, 20, 10});
    ASSERT_TRUE(standard);
    collections().set_current_standard(standard);
    collections().selection_add(standard);
    constexpr int kSamples = 40;
    for (int i = 0; i < kSamples; ++i) {
        const std::u16string name = u"Smp " + std::u16string(1, static_cast<char16_t>(u'A' + i));
        SpectrumRecord* s = add_coloured(MeasurementKind::Sample, name, {50.0 + 0.2 * i, 20.0 - 0.2 * i, 10.0 + 0.2 * i},
                                         standard->header.owner);
        ASSERT_TRUE(s);
        collections().selection_add(s);
    }
    for (int mode : {0, 1}) {
        ReportInput whole = current_report_input(collections(), current_colour_conditions());
        whole.table_mode = mode;
        const std::vector<OverlayLine> all = values_overlay(whole);
        ASSERT_FALSE(all.empty());
        // Three columns across; in table mode, a few spectrum lines below the headings.
        const double room = 350, tab = 100;
        double height = 100;
        if (mode == 1) {
            const auto header = std::find_if(all.begin(), all.end(), [](const OverlayLine& l) { return l.text[0] == u'\t'; });
            ASSERT_NE(header, all.end());
            height = header->row + 4;
        }
        ReportInput part = whole;
        part.max_spectra = overlay_spectra_shown(mode, room, tab, height);
        ASSERT_LT(part.max_spectra, static_cast<size_t>(kSamples));
        const std::vector<OverlayLine> shown = values_overlay(part);
        ASSERT_FALSE(shown.empty());
        EXPECT_LT(shown.size(), all.size() + (mode == 0 ? 1 : 0));
        for (size_t i = 0; i < shown.size(); ++i) {
            if (shown[i].row >= height)
                break;
            ASSERT_LT(i, all.size());
            EXPECT_EQ(shown[i].row, all[i].row);
            EXPECT_EQ(overlay_visible_cells(shown[i].text, room, tab), overlay_visible_cells(all[i].text, room, tab))
                << "mode " << mode << ", line " << i;
        }
    }
}
