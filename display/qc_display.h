// The QC display ("QC"): the visible value rows in large print for the current standard and
// sample, the sample's column coloured by the tolerance verdict, and the font that fits the table
// into the window.
#pragma once

#include "values/value_catalogue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SpectrumRecord;

// Colours of the display, 0xRRGGBB.
inline constexpr uint32_t kQcCaptionColour = 0xC0C0C0;
inline constexpr uint32_t kQcPassColour = 0x006000;
inline constexpr uint32_t kQcFailColour = 0x600000;

struct QcRow {
    std::u16string caption;
    std::u16string standard;  // the standard against itself; empty when blank
    std::u16string sample;    // the sample against the standard; empty when blank
};

struct QcContent {
    std::vector<QcRow> rows;
    // Fill of the sample's column: pass or fail colour when a standard and a different sample are
    // current; none otherwise (a verdict of a spectrum against itself or nothing means nothing).
    std::optional<uint32_t> sample_fill;
};

// The visible value rows in display order with both values; refreshes both colour blocks.
QcContent qc_content(SpectrumRecord* standard, SpectrumRecord* sample, const ValueContext& ctx, char16_t decimal);
// The same for the collections' current standard and sample under the conditions in force.
QcContent current_qc_content(char16_t decimal);

// Sizes of the table measured in the base font (the "Font size" setting), in pixels.
struct QcMetrics {
    int line_height = 0;    // h
    int value_width = 0;    // v: width of "+00.00 000"
    int caption_width = 0;  // c: the widest caption of the rows
};
// Text measured for a value column's width.
inline constexpr char16_t kQcValueSample[] = u"+00.00 000";

// Font height that fits `rows` rows, 12 h / 10 apart, and the caption and two value columns into
// the client area: the smaller of font_size × height / (rows × 12 h / 10) and
// font_size × width / (c + h/2 + 2 (v + h/2)), in integer arithmetic; at least 1. font_size when
// there are no rows or nothing was measured.
int qc_font_height(const QcMetrics& m, int client_width, int client_height, int rows, int font_size);
// Distance between rows for a line height h: 12 h / 10.
inline int qc_row_pitch(int line_height) { return 12 * line_height / 10; }
