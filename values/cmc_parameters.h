// The rules of the CMC parameters window as plain functions: the ranges of cf, l and c, the
// scroll-bar positions in hundredths, reading a typed field, and the caption of the panel button.
#pragma once

#include <string>
#include <string_view>

enum class CmcParameter { Cf, L, C };

struct CmcRange {
    double low, high;     // the clamping range of a typed value
    int bar_low, bar_high; // the scroll bar, in hundredths
};

// cf 0.01..5.0 (bar 1..500); l and c 1.0..2.0 (bar 100..200).
CmcRange cmc_range(CmcParameter p);
// The value clamped into its range; a value that is not a number becomes the range's low end.
double cmc_clamp(CmcParameter p, double value);
// A typed field read as a number (a comma read as the decimal point) and clamped; text that is not
// a number reads as the low end of the range, as an empty field does.
double cmc_read_field(CmcParameter p, std::string_view text);
// The field's text: "%.2f".
std::string cmc_field_text(double value);
// The scroll-bar position of a value: hundredths, rounded, within the bar's range.
int cmc_bar_position(CmcParameter p, double value);
// The value of a scroll-bar position (hundredths), within the bar's range.
double cmc_bar_value(CmcParameter p, int position);
// The position after a scroll step: a line is 1, a page 10, negative steps go left; kept within
// the bar's range.
int cmc_bar_step(CmcParameter p, int position, int step);
// "Ecmc(%s:%s)" with l and c in the short number form ("%g": "Ecmc(2:1)", "Ecmc(1.5:1)").
std::string cmc_caption(double l, double c);
// The panel button's text: the caption followed by "..." ("%s...").
std::string cmc_button_text(double l, double c);
