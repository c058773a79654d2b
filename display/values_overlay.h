// The values overlay of the graphs: the values report laid out as text lines with their vertical
// offsets, counted in text lines (a full break advances by one, a half break by half of one).
#pragma once

#include "values/values_report.h"

#include <string>
#include <vector>

struct OverlayLine {
    std::u16string text;  // cells separated by tabs
    double row;           // top of the line, in text lines from the overlay's top
};

// The report of `input` as overlay lines; empty when it produces nothing.
std::vector<OverlayLine> values_overlay(const ReportInput& input);

// How many spectra of the report can show in a view `room` pixels wide and `lines` text lines
// high with tab stops every `tab` pixels: the columns after the caption cell, or in table mode
// (one line per spectrum) the lines. The overlay asks the report for no more than these.
size_t overlay_spectra_shown(int table_mode, double room, double tab, double lines);

// The cells of a line that can reach into a view `room` pixels wide with tab stops every `tab`
// pixels: cell i starts at i * tab at the earliest, so the cells from (room - 1) / tab + 1 on
// never show. With a thousand spectra selected a line holds a thousand cells; laying them all
// out on every paint is what would make the graph lag.
std::u16string_view overlay_visible_cells(std::u16string_view line, double room, double tab);
