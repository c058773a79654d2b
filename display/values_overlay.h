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
