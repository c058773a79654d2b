// The CIELab a*b* diagram without Qt: zoom and grid step, the layout of plot and colour strips,
// the marks of the selected spectra (differences from the standard when there is one), the hue
// line, the tolerance outline and the lightness strip, the strips' colours and the pointer readout.
#pragma once

#include "colour/colour_conditions.h"
#include "display/diagram_content.h"
#include "display/curve_graph.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr double kAbHalfRange = 141.0;  // units from the centre to the edge at zoom 0
inline constexpr double kZoomMax = 3.0;         // zoom exponents run 0..3
inline constexpr int kLightnessStripWidth = 32;
inline constexpr int kColourStripWidth = 10;    // the a* strip along the top, the b* strip on the left

// Scale of a zoom exponent: k = 10^zoom and the visible half-range R = 141 / k.
struct AbScale {
    double k, range;
};
AbScale ab_scale(double zoom);
// Grid step: the largest of 50, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1 not above R / 5; else 0.05.
double ab_grid_step(double range);
// Zoom after a wheel turn (0.05 per notch of 120) or a right-button drag (0.02 per unit of the
// vertical fraction moved), clamped to 0..3.
// `lowest` lets an exponent relative to a fitted zoom go below 0.
double zoom_after_wheel(double zoom, int wheel_delta, double lowest = 0.0);
double zoom_after_drag(double zoom, double fraction_change, double lowest = 0.0);
// The grid values from -R to +R (0 included) at `step`.
std::vector<double> ab_ticks(double range, double step);
// A tick value in the short number form ("%g").
std::string short_number(double v);

struct PixelRect {
    int left, top, right, bottom;  // right and bottom exclusive
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct AbLayout {
    int width = 0, height = 0;
    PixelRect plot{};             // the a*b* square's area
    PixelRect lightness_strip{};  // the L (or ΔL) strip along the right edge
    AbScale scale{1.0, kAbHalfRange};
    double cx = 0, cy = 0;        // plot centre
    double ppu_x = 0, ppu_y = 0;  // pixels per unit

    double x_of(double a) const { return cx + a * ppu_x; }
    double y_of(double b) const { return cy - b * ppu_y; }
    double a_at(double x) const { return (x - cx) / ppu_x; }
    double b_at(double y) const { return (cy - y) / ppu_y; }
    // y of a lightness mark: ΔL from the middle with a standard, L from the bottom at twice the
    // scale without one.
    double lightness_y(double l, bool has_standard) const;
    bool usable() const { return plot.width() > 0 && plot.height() > 0; }
};
AbLayout ab_layout(int width, int height, int label_width, int label_height, double zoom);

struct AbMark {
    const SpectrumRecord* record;
    Lab d;              // difference from the standard, or own CIELab without one
    bool current;       // the current sample
    bool inside;        // |Δa| and |Δb| within R: drawn as a circle
    double x, y;        // where the circle goes (inside), or where the dotted line meets the edge
    bool lightness_inside;
    double lightness_y;  // the mark on the lightness strip, or the strip's end the dotted line goes to
    std::u16string label;
};

struct AbContent {
    bool has_standard = false;
    Lab standard{};
    bool hue_line = false;        // the dashed line along the standard's hue
    double hue_x0 = 0, hue_y0 = 0, hue_x1 = 0, hue_y1 = 0;
    std::vector<AbMark> marks;
    DiagramTolerance tolerance;
    std::vector<PlotPoint> outline;  // empty when there is none or it does not fit
    bool outline_box = false;        // ΔE*ab: the outline's bounding rectangle is drawn too
    PixelRect box{};
    bool lightness_extent = false;   // ± marks on the lightness strip
    double extent_y_plus = 0, extent_y_minus = 0;
};

// Content of the diagram for the layout under `cc` (tolerance settings included).
AbContent ab_content(const AbLayout& layout, const SpectrumRecord* standard, SpectrumRecord* sample,
                     NodeRange<SpectrumRecord> selection, const ColourConditions& cc);

// How much room the fitted view leaves around the farthest thing it shows: 1.25 its distance.
inline constexpr double kAbFitMargin = 1.25;
// The zoom exponent at which the standard's tolerance outline (with its lightness extent) and the
// spectra around it fill the plot with that margin, within 0..3; 0, the fixed frame, without a
// standard or when nothing lies around it.
double ab_fit_zoom(const SpectrumRecord* standard, SpectrumRecord* sample, NodeRange<SpectrumRecord> selection,
                   const ColourConditions& cc);

// Colours of the strips: the top strip's columns are (70, a, 0) with a from -141 to +141, the left
// strip's rows (70, 0, b) with b from +141 at the top to -141 at the bottom, the lightness strip's
// rows (L, 0, 0) with L rising by 141 / height per row from 0 at the bottom. 0xRRGGBB each.
std::vector<uint32_t> ab_top_strip(int width, const ColourConditions& cc);
std::vector<uint32_t> ab_left_strip(int height, const ColourConditions& cc);
std::vector<uint32_t> ab_lightness_strip(int height, const ColourConditions& cc);

// Status-bar text for the pointer: "a = %.2f b = %.2f" in units from the centre.
std::string ab_pointer_readout(const AbLayout& layout, int x, int y);
