#include "display/ab_diagram.h"

#include "colour/display_colour.h"
#include "colour/tolerance.h"
#include "colour/tolerance_contour.h"
#include "measure/measurement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::array<double, 9> kGridSteps{50, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1};
constexpr int kOutlinePoints = 100;

std::u16string owner_name(const SpectrumRecord& s)
{
    return s.header.owner ? std::u16string(name_view(s.header.owner->header.name)) : std::u16string();
}

PlotPoint pixel(double x, double y)
{
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

// The outline of the tolerance in units around the standard, leading with its lightness extent.
int tolerance_outline(std::array<OutlinePoint, kOutlinePoints>& points, const DiagramTolerance& tolerance,
                      const Lab& standard, const Lab& sample, const ColourConditions& cc)
{
    switch (tolerance.form) {
    case ToleranceForm::Ecmc: {
        ColourConditions with_lc = cc;  // the l:c the samples are judged by
        with_lc.cmc = {tolerance.cmc_l, tolerance.cmc_c};
        return cmc_tolerance_outline(points, kOutlinePoints, standard, sample, tolerance.value, with_lc);
    }
    case ToleranceForm::Eab:
        return ab_tolerance_outline(points, kOutlinePoints, standard, sample, tolerance.value, cc);
    case ToleranceForm::E94:
    case ToleranceForm::E2000:
        return delta_e_tolerance_outline(points, kOutlinePoints, standard, tolerance.value, diagram_delta_e(tolerance));
    default:
        return 0;
    }
}

// The lightness extent of an outline: ΔE*ab's sphere has its radius, the others lead with theirs.
double lightness_extent(const DiagramTolerance& tolerance, const std::array<OutlinePoint, kOutlinePoints>& points,
                        int n)
{
    if (tolerance.form == ToleranceForm::Eab)
        return tolerance.value;
    return n > 0 ? points[0][0] : NAN;
}

} // namespace

AbScale ab_scale(double zoom)
{
    const double k = std::pow(10.0, std::clamp(zoom, 0.0, kZoomMax));
    return {k, kAbHalfRange / k};
}

double ab_grid_step(double range)
{
    for (double step : kGridSteps)
        if (step <= range / 5.0)
            return step;
    return 0.05;
}

double zoom_after_wheel(double zoom, int wheel_delta, double lowest)
{
    return std::clamp(zoom + 0.05 * wheel_delta / 120.0, lowest, kZoomMax);
}

double zoom_after_drag(double zoom, double fraction_change, double lowest)
{
    if (!std::isfinite(fraction_change))
        return std::clamp(zoom, lowest, kZoomMax);
    return std::clamp(zoom + 0.02 * fraction_change, lowest, kZoomMax);
}

std::vector<double> ab_ticks(double range, double step)
{
    std::vector<double> ticks;
    if (!(step > 0.0) || !(range >= 0.0))
        return ticks;
    // Counted in whole steps, so that 0.1 * 3 prints as 0.3 and the last tick is not lost to rounding.
    const int n = static_cast<int>(std::floor(range / step + 1e-9));
    for (int i = -n; i <= n; ++i)
        ticks.push_back(i * step);
    return ticks;
}

std::string short_number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::fabs(v) < 1e-12 ? 0.0 : v);
    return text;
}

double AbLayout::lightness_y(double l, bool has_standard) const
{
    if (has_standard)
        return cy - l * ppu_y;
    return plot.bottom - l * 2.0 * ppu_y;
}

AbLayout ab_layout(int width, int height, int label_width, int label_height, double zoom)
{
    AbLayout g;
    g.width = width;
    g.height = height;
    g.scale = ab_scale(zoom);
    const int strip_left = width - kLightnessStripWidth;
    // Room for the b labels left of the plot and the L labels left of the lightness strip.
    g.plot = {kColourStripWidth + label_width + 6, kColourStripWidth + label_height / 2 + 4,
              strip_left - label_width - 8, height - label_height - 6};
    g.lightness_strip = {strip_left, g.plot.top, width, g.plot.bottom};
    g.cx = g.plot.left + g.plot.width() / 2.0;
    g.cy = g.plot.top + g.plot.height() / 2.0;
    g.ppu_x = g.plot.width() * g.scale.k / (2.0 * kAbHalfRange);
    g.ppu_y = g.plot.height() * g.scale.k / (2.0 * kAbHalfRange);
    return g;
}

AbContent ab_content(const AbLayout& layout, const SpectrumRecord* standard, SpectrumRecord* sample,
                     NodeRange<SpectrumRecord> selection, const ColourConditions& cc)
{
    AbContent c;
    const double R = layout.scale.range;
    c.has_standard = standard && diagram_lab(standard, c.standard, cc);
    const Lab origin = c.has_standard ? c.standard : Lab{0.0, 0.0, 0.0};

    if (c.has_standard && c.standard.a != 0.0 && c.standard.b != 0.0) {
        const double h = std::atan2(c.standard.b, c.standard.a);
        const double t = R / std::max(std::fabs(std::cos(h)), std::fabs(std::sin(h)));
        c.hue_line = true;
        c.hue_x0 = layout.x_of(-t * std::cos(h));
        c.hue_y0 = layout.y_of(-t * std::sin(h));
        c.hue_x1 = layout.x_of(t * std::cos(h));
        c.hue_y1 = layout.y_of(t * std::sin(h));
    }

    Lab sample_lab = c.standard;
    for (SpectrumRecord* s : diagram_spectra(c.has_standard ? standard : nullptr, sample, selection)) {
        Lab lab;
        if (!diagram_lab(s, lab, cc))
            continue;
        AbMark m{};
        m.record = s;
        m.current = s == sample;
        if (m.current)
            sample_lab = lab;
        m.d = {lab.L - origin.L, lab.a - origin.a, lab.b - origin.b};
        m.label = owner_name(*s);
        m.inside = std::fabs(m.d.a) <= R && std::fabs(m.d.b) <= R;
        const double far = std::max(std::fabs(m.d.a), std::fabs(m.d.b));
        const double t = m.inside || far == 0.0 ? 1.0 : R / far;  // the edge the dotted line ends at
        m.x = layout.x_of(m.d.a * t);
        m.y = layout.y_of(m.d.b * t);
        m.lightness_inside = std::fabs(m.d.L) <= R;
        if (m.lightness_inside)
            m.lightness_y = layout.lightness_y(m.d.L, c.has_standard);
        else
            m.lightness_y = m.d.L > 0 ? layout.lightness_strip.top : layout.lightness_strip.bottom;
        c.marks.push_back(std::move(m));
    }

    if (!c.has_standard)
        return c;
    c.tolerance = diagram_tolerance(standard->header.owner, cc);
    if (c.tolerance.form == ToleranceForm::None)
        return c;
    std::array<OutlinePoint, kOutlinePoints> points;
    const int n = tolerance_outline(points, c.tolerance, c.standard, sample_lab, cc);
    const bool fits = n > 0 && std::all_of(points.begin(), points.begin() + n, [R](const OutlinePoint& p) {
                          return std::fabs(p[1]) <= R && std::fabs(p[2]) <= R;
                      });
    if (fits) {
        double a0 = points[0][1], a1 = a0, b0 = points[0][2], b1 = b0;
        for (int i = 0; i < n; ++i) {
            c.outline.push_back(pixel(layout.x_of(points[i][1]), layout.y_of(points[i][2])));
            a0 = std::min(a0, points[i][1]), a1 = std::max(a1, points[i][1]);
            b0 = std::min(b0, points[i][2]), b1 = std::max(b1, points[i][2]);
        }
        if (c.tolerance.form == ToleranceForm::Eab) {
            c.outline_box = true;
            const PlotPoint tl = pixel(layout.x_of(a0), layout.y_of(b1));
            const PlotPoint br = pixel(layout.x_of(a1), layout.y_of(b0));
            c.box = {tl.x, tl.y, br.x, br.y};
        }
    }
    const double extent = lightness_extent(c.tolerance, points, n);
    if (extent <= R) {
        c.lightness_extent = true;
        c.extent_y_plus = layout.lightness_y(extent, true);
        c.extent_y_minus = layout.lightness_y(-extent, true);
    }
    return c;
}

double ab_fit_zoom(const SpectrumRecord* standard, SpectrumRecord* sample, NodeRange<SpectrumRecord> selection,
                   const ColourConditions& cc)
{
    Lab origin;
    if (!standard || !diagram_lab(standard, origin, cc))
        return 0.0;
    double far = 0.0;  // the largest |Δa*|, |Δb*| or |ΔL*| to show, in units
    Lab sample_lab = origin;
    for (SpectrumRecord* s : diagram_spectra(standard, sample, selection)) {
        Lab lab;
        if (!diagram_lab(s, lab, cc))
            continue;
        if (s == sample)
            sample_lab = lab;
        far = std::max({far, std::fabs(lab.L - origin.L), std::fabs(lab.a - origin.a), std::fabs(lab.b - origin.b)});
    }
    const DiagramTolerance tolerance = diagram_tolerance(standard->header.owner, cc);
    std::array<OutlinePoint, kOutlinePoints> points;
    const int n = tolerance_outline(points, tolerance, origin, sample_lab, cc);
    for (int i = 0; i < n; ++i)
        far = std::max({far, std::fabs(points[i][1]), std::fabs(points[i][2])});
    if (const double extent = lightness_extent(tolerance, points, n); n > 0 && std::isfinite(extent))
        far = std::max(far, extent);
    if (!(far > 0.0) || !std::isfinite(far))
        return 0.0;
    return std::clamp(std::log10(kAbHalfRange / (kAbFitMargin * far)), 0.0, kZoomMax);
}

namespace {

std::vector<uint32_t> lab_run(int n, const ColourConditions& cc, Lab (*at)(double t))
{
    std::vector<uint32_t> colours(std::max(n, 0));
    for (int i = 0; i < n; ++i)
        colours[i] = lab_display_colour(at(n > 1 ? static_cast<double>(i) / (n - 1) : 0.5), cc);
    return colours;
}

} // namespace

std::vector<uint32_t> ab_top_strip(int width, const ColourConditions& cc)
{
    return lab_run(width, cc, [](double t) { return Lab{70.0, -kAbHalfRange + 2.0 * kAbHalfRange * t, 0.0}; });
}

std::vector<uint32_t> ab_left_strip(int height, const ColourConditions& cc)
{
    return lab_run(height, cc, [](double t) { return Lab{70.0, 0.0, kAbHalfRange - 2.0 * kAbHalfRange * t}; });
}

std::vector<uint32_t> ab_lightness_strip(int height, const ColourConditions& cc)
{
    std::vector<uint32_t> colours(std::max(height, 0));
    for (int row = 0; row < height; ++row)
        colours[row] = lab_display_colour({(height - 1 - row) * kAbHalfRange / height, 0.0, 0.0}, cc);
    return colours;
}

std::string ab_pointer_readout(const AbLayout& layout, int x, int y)
{
    char text[96];
    std::snprintf(text, sizeof text, "a = %.2f b = %.2f", layout.a_at(x), layout.b_at(y));
    return text;
}
