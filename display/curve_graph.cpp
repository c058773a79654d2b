#include "display/curve_graph.h"

#include "measure/grid.h"
#include "measure/interpolation.h"
#include "measure/measurement.h"
#include "measure/stated_colour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Pixel coordinates stay far inside the int range whatever value a file gave a spectrum.
constexpr double kCoordinateLimit = 1.0e6;

// Rounds half away from zero, as lround does, without the library call (a million per frame).
int to_pixel(double v)
{
    if (std::isnan(v))
        return 0;
    const double c = std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
    return static_cast<int>(c < 0 ? c - 0.5 : c + 0.5);
}

double plotted(double v, bool absorption)
{
    return absorption ? std::max(0.0, 1.0 - v) : v;
}

struct AxisRange {
    WavelengthGrid grid;
    int lo, hi;  // the part of the grid on the axis
};

// The spectrum's grid and the part of it between 350 and 790 nm; nothing without owner or overlap.
std::optional<AxisRange> axis_range(const SpectrumRecord& s)
{
    // A colour given as L*a*b* has no spectrum to draw.
    if (!s.header.owner || stated_colour(s))
        return std::nullopt;
    const WavelengthGrid grid = grid_of(*s.header.owner);
    if (!grid.valid())
        return std::nullopt;
    const int last = static_cast<int>(grid.wavelength(grid.points() - 1));
    AxisRange r{grid, std::max(grid.first, kAxisFirst), std::min(last, kAxisLast)};
    if (r.lo > r.hi)
        return std::nullopt;
    return r;
}

// The pixel columns from x(lo) to x(hi), each with its wavelength kept inside lo..hi.
template <typename Emit>
void for_columns(const SpectrumGeometry& g, int lo, int hi, Emit emit)
{
    const int from = g.x_of(lo), to = g.x_of(hi);
    for (int x = from; x <= to; ++x) {
        const double lambda = kAxisFirst + static_cast<double>(x - g.x0) * kAxisSpan / g.plot_width;
        emit(x, std::clamp(lambda, static_cast<double>(lo), static_cast<double>(hi)));
    }
}

// Collects one point per pixel column and keeps only the columns where the curve bends: every
// column left out lies within one pixel (vertically) of the segment drawn over it, so the curve
// looks the same with a fraction of the segments (a thousand spline curves are otherwise mostly
// one-pixel segments). One pixel and not half: the columns are already rounded to whole pixels,
// so a straight run of them can be half a pixel off any segment between two of them. One pass:
// the slopes from the last kept point that still pass every column since are narrowed column by
// column.
class ColumnPolyline {
public:
    static constexpr int kBendPixels = 1;

    explicit ColumnPolyline(std::vector<PlotPoint>& out) : out_(out) {}

    void add(PlotPoint p)
    {
        if (out_.size() == start_) {
            out_.push_back(p);
            return;
        }
        const PlotPoint a = out_.back();
        if (pending_) {
            // The tentative end `last_` becomes an inner column if the segment reaches p instead:
            // the slope a->p must lie within a pixel of it as well as of the columns before it.
            const Slope slope{p.y - a.y, p.x - a.x};
            const int dx = last_.x - a.x;
            const Slope lo = std::max(lo_, Slope{last_.y - kBendPixels - a.y, dx});
            const Slope hi = std::min(hi_, Slope{last_.y + kBendPixels - a.y, dx});
            if (!(slope < lo) && !(hi < slope)) {
                lo_ = lo;
                hi_ = hi;
                last_ = p;
                return;
            }
            out_.push_back(last_);
        }
        lo_ = Slope::lowest();
        hi_ = Slope::highest();
        last_ = p;
        pending_ = true;
    }
    // Adds the last column; call once after the last add.
    void finish()
    {
        if (pending_)
            out_.push_back(last_);
        pending_ = false;
    }

private:
    // dy / dx with dx > 0, compared exactly by cross-multiplying (no division per column).
    struct Slope {
        int64_t dy = 0, dx = 1;
        static Slope lowest() { return {-int64_t{1} << 40, 1}; }
        static Slope highest() { return {int64_t{1} << 40, 1}; }
        friend bool operator<(const Slope& l, const Slope& r) { return l.dy * r.dx < r.dy * l.dx; }
    };

    std::vector<PlotPoint>& out_;
    size_t start_ = out_.size();
    PlotPoint last_{};
    bool pending_ = false;
    Slope lo_, hi_;
};

bool is_sample_spectrum(const SpectrumRecord& s)
{
    return s.header.owner && s.header.owner->header.kind == MeasurementKind::Sample;
}

} // namespace

int SpectrumGeometry::x_of(int lambda) const
{
    return x0 + static_cast<int>((int64_t{lambda} - kAxisFirst) * plot_width / kAxisSpan);
}

int SpectrumGeometry::x_of(double lambda) const
{
    return x0 + static_cast<int>(std::floor((lambda - kAxisFirst) * plot_width / kAxisSpan));
}

int SpectrumGeometry::y_of(double value, bool difference) const
{
    double y = (height - 20) - value * 100.0 * (height - 25) / scale;
    if (difference)
        y -= (height - 20) / 2;
    return to_pixel(y);
}

int SpectrumGeometry::wavelength_at(int x) const
{
    if (plot_width <= 0)
        return kAxisFirst;
    const int64_t lambda = kAxisFirst + (int64_t{x} - x0 + 1) * kAxisSpan / plot_width;
    return static_cast<int>(std::clamp<int64_t>(lambda, kAxisFirst, kAxisLast));
}

double SpectrumGeometry::percent_at(int y) const
{
    return scale * static_cast<double>((height - 20) - y) / (height - 25);
}

SpectrumGeometry spectrum_geometry(int client_width, int client_height, int label_width, int label_height, int scale)
{
    SpectrumGeometry g;
    g.x0 = label_width + 6;
    g.plot_width = client_width - g.x0 - 12;
    g.height = client_height - label_height;
    g.scale = std::clamp(scale, kScaleMin, kScaleMax);
    return g;
}

int spectrum_tick_step(int plot_width)
{
    if (plot_width <= 0)
        return 100;
    const int q = 8800 / plot_width;
    return q <= 25 ? 25 : q <= 50 ? 50 : 100;
}

std::vector<PlotPoint> spectrum_curve(const SpectrumRecord& s, const SpectrumGeometry& g, bool use_spline,
                                      bool absorption)
{
    std::vector<PlotPoint> points;
    const std::optional<AxisRange> r = axis_range(s);
    if (!r || !g.usable())
        return points;
    if (use_spline && s.spline_valid) {
        ColumnPolyline line(points);
        for_columns(g, r->lo, r->hi, [&](int x, double lambda) {
            const double v = spline_value_at(s, lambda, r->grid.first, r->grid.step);
            if (!std::isnan(v))
                line.add({x, g.y_of(plotted(v, absorption))});
        });
        line.finish();
        return points;
    }
    const int n = r->grid.points();
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int lambda = r->grid.wavelength_int(i);
        if (lambda < r->lo || lambda > r->hi || std::isnan(s.values[i]))
            continue;
        points.push_back({g.x_of(lambda), g.y_of(plotted(s.values[i], absorption))});
    }
    return points;
}

std::vector<PlotPoint> difference_curve(const SpectrumRecord& standard, const SpectrumRecord& sample,
                                        const SpectrumGeometry& g, bool absorption)
{
    std::vector<PlotPoint> points;
    const std::optional<AxisRange> a = axis_range(standard), b = axis_range(sample);
    if (!a || !b || !standard.spline_valid || !sample.spline_valid || !g.usable())
        return points;
    const int lo = std::max(a->lo, b->lo), hi = std::min(a->hi, b->hi);
    if (lo > hi)
        return points;
    ColumnPolyline line(points);
    for_columns(g, lo, hi, [&](int x, double lambda) {
        const double d = plotted(spline_value_at(sample, lambda, b->grid.first, b->grid.step), absorption) -
                         plotted(spline_value_at(standard, lambda, a->grid.first, a->grid.step), absorption);
        if (!std::isnan(d))
            line.add({x, g.y_of(d, true)});
    });
    line.finish();
    return points;
}

CursorValue spectrum_cursor_value(const SpectrumRecord* standard, const SpectrumRecord* sample, int wavelength,
                                  bool difference, bool absorption)
{
    if (difference && standard && sample && standard != sample)
        return {plotted(record_value_at(sample, wavelength), absorption) -
                    plotted(record_value_at(standard, wavelength), absorption),
                true};
    const SpectrumRecord* shown = sample ? sample : standard;
    return {plotted(record_value_at(shown, wavelength), absorption), false};
}

std::string spectrum_readout(int wavelength, double value)
{
    char text[64];
    if (std::isnan(value))
        std::snprintf(text, sizeof text, "%d nm", wavelength);
    else
        std::snprintf(text, sizeof text, "%d nm : %.3f%%", wavelength, 100.0 * value);
    return text;
}

int scale_after_wheel(int scale, int wheel_delta)
{
    return std::clamp(scale + wheel_delta / 20, kScaleMin, kScaleMax);
}

double zoom_fraction(int y, int client_height)
{
    if (client_height <= 0)
        return 0.0;
    return (client_height / 2.0 - y) * 200.0 / client_height;
}

int scale_after_zoom(int scale, double change)
{
    if (!std::isfinite(change))
        return std::clamp(scale, kScaleMin, kScaleMax);
    return static_cast<int>(std::clamp(scale + change, double{kScaleMin}, double{kScaleMax}));
}

std::vector<PlotPoint> edit_nodes(const SpectrumRecord& s, const SpectrumGeometry& g, bool absorption)
{
    std::vector<PlotPoint> nodes;
    const std::optional<AxisRange> r = axis_range(s);
    if (!r || !is_sample_spectrum(s) || !g.usable())
        return nodes;
    const int n = r->grid.points();
    for (int i = 0; i < n; ++i) {
        const int lambda = r->grid.wavelength_int(i);
        if (lambda >= r->lo && lambda <= r->hi)
            nodes.push_back({g.x_of(lambda), g.y_of(plotted(s.values[i], absorption))});
    }
    return nodes;
}

std::optional<int> edit_node_at(const SpectrumRecord& s, const SpectrumGeometry& g, int wavelength, int x, int y,
                                bool absorption)
{
    const std::optional<AxisRange> r = axis_range(s);
    if (!r || !is_sample_spectrum(s) || !g.usable())
        return std::nullopt;
    const WavelengthGrid& grid = r->grid;
    const int last = static_cast<int>(grid.wavelength(grid.points() - 1));
    if (wavelength < grid.first || wavelength > last)
        return std::nullopt;
    // Snapped to the grid's own points, which need not be multiples of the step.
    const int index = std::min((wavelength - grid.first + grid.step / 2) / grid.step, grid.points() - 1);
    const int node = grid.wavelength_int(index);
    const PlotPoint p{g.x_of(node), g.y_of(plotted(s.values[index], absorption))};
    if (std::abs(x - p.x) > 3 || std::abs(y - p.y) > 3)
        return std::nullopt;
    return node;
}

bool edit_node_drag(SpectrumRecord& s, const SpectrumGeometry& g, int node, int y, bool absorption)
{
    const std::optional<AxisRange> r = axis_range(s);
    if (!r || !g.usable())
        return false;
    const WavelengthGrid& grid = r->grid;
    if (node < grid.first || (node - grid.first) % grid.step != 0)
        return false;
    const int index = (node - grid.first) / grid.step;
    if (index >= grid.points())
        return false;
    const double shown = g.percent_at(y) / 100.0;
    const double stored = absorption ? 1.0 - shown : shown;
    if (!(stored >= 0.0 && stored <= 2.0))
        return false;
    s.values[index] = stored;
    spectrum_refresh_spline(s);
    s.display_colour = 0;  // the swatch colour is computed again from the new values
    return true;
}
