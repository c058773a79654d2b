// The CIE 1931 chromaticity diagram without Qt: the square plot, the spectral locus and the fill
// inside it, the white point of the current illuminant, the marks of the selected spectra and the
// standard (with its tolerance quadrilateral), and the pointer readout.
#pragma once

#include "collections/node_list.h"
#include "colour/colour_conditions.h"
#include "display/ab_diagram.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct XyLayout {
    int left = 0, top = 0, side = 0;  // the square; x = 0 at left, y = 0 at top + side

    double x_of(double x) const { return left + x * side; }
    double y_of(double y) const { return top + side - y * side; }
    double chroma_x(double px) const { return (px - left) / side; }
    double chroma_y(double py) const { return (top + side - py) / side; }
    bool usable() const { return side > 0; }
};
// The square sized to the smaller of the room left by the labels ("0.0") and the title line.
XyLayout xy_layout(int width, int height, int label_width, int label_height);

// The locus from 400 to 700 nm by 1 nm for the observer as pixels, consecutive equal pixels
// skipped; the purple line closes it from the last point to the first.
std::vector<PlotPoint> xy_locus(const XyLayout& layout, const Observer* observer);
// The pixel runs inside a closed polygon on row y: pairs [x_begin, x_end) in order.
std::vector<std::pair<int, int>> polygon_row_spans(const std::vector<PlotPoint>& polygon, int y);
// Colour of chromaticity (x, y) inside the locus: the fixed RGB matrix, rounded and clamped.
uint32_t xy_fill_colour(double x, double y);

struct XyMark {
    const SpectrumRecord* record;
    double x, y;    // chromaticity
    bool current;   // the current sample
    std::u16string label;
};

struct XyContent {
    bool white = false;  // the current illuminant's white point
    double white_x = 0, white_y = 0;
    std::string illuminant;  // its name, 8-bit
    std::vector<XyMark> marks;
    bool has_standard = false;
    XyMark standard{};
    uint32_t standard_colour = 0;  // colour of its chromaticity at Y = 1
    bool quad = false;             // the tolerance quadrilateral xy1..xy4
    std::array<std::array<double, 2>, 4> corners{};
};
XyContent xy_content(const SpectrumRecord* standard, SpectrumRecord* sample, NodeRange<SpectrumRecord> selection,
                     const ColourConditions& cc);

// "x = %.2f y = %.2f" for a pointer, each clamped to 0..1.
std::string xy_pointer_readout(const XyLayout& layout, int x, int y);
