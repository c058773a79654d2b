#include "display/xy_diagram.h"

#include "colour/cielab.h"
#include "colour/display_colour.h"
#include "colour/illuminant.h"
#include "colour/record_colour.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

uint8_t channel(double v)
{
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : static_cast<uint8_t>(std::lround(v));
}

std::u16string owner_name(const SpectrumRecord& s)
{
    return s.header.owner ? std::u16string(name_view(s.header.owner->header.name)) : std::u16string();
}

} // namespace

XyLayout xy_layout(int width, int height, int label_width, int label_height)
{
    XyLayout g;
    g.left = label_width + 8;
    g.top = label_height * 2;
    const int room_x = width - g.left - 10;
    const int room_y = height - g.top - label_height - 8;
    g.side = std::max(0, std::min(room_x, room_y));
    return g;
}

std::vector<PlotPoint> xy_locus(const XyLayout& layout, const Observer* observer)
{
    std::vector<PlotPoint> points;
    for (int lambda = 400; lambda <= 700; ++lambda) {
        const LocusPoint p = spectral_locus_xy(lambda, observer);
        if (std::isnan(p.x) || std::isnan(p.y))
            continue;
        const PlotPoint px{static_cast<int>(std::lround(layout.x_of(p.x))),
                           static_cast<int>(std::lround(layout.y_of(p.y)))};
        if (points.empty() || !(points.back() == px))
            points.push_back(px);
    }
    return points;
}

std::vector<std::pair<int, int>> polygon_row_spans(const std::vector<PlotPoint>& polygon, int y)
{
    // Even-odd rule at the row's centre line, so that no vertex is met exactly.
    const double yc = y + 0.5;
    std::vector<double> crossings;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const PlotPoint& p = polygon[i];
        const PlotPoint& q = polygon[(i + 1) % n];
        if ((p.y <= yc) == (q.y <= yc))
            continue;
        crossings.push_back(p.x + (yc - p.y) * (q.x - p.x) / static_cast<double>(q.y - p.y));
    }
    std::sort(crossings.begin(), crossings.end());
    std::vector<std::pair<int, int>> spans;
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const int from = static_cast<int>(std::ceil(crossings[i] - 0.5));
        const int to = static_cast<int>(std::ceil(crossings[i + 1] - 0.5));
        if (to > from)
            spans.emplace_back(from, to);
    }
    return spans;
}

uint32_t xy_fill_colour(double x, double y)
{
    const double z = 1.0 - x - y;
    const double r = 204.148 * x - 96.8397 * y - 31.4074 * z;
    const double g = -61.0637 * x + 118.188 * y + 2.61802 * z;
    const double b = 3.50553 * x - 12.8536 * y + 66.6051 * z;
    return uint32_t{channel(r)} << 16 | uint32_t{channel(g)} << 8 | channel(b);
}

XyContent xy_content(const SpectrumRecord* standard, SpectrumRecord* sample, NodeRange<SpectrumRecord> selection,
                     const ColourConditions& cc)
{
    XyContent c;
    if (cc.illuminant && cc.observer) {
        const double* w = stored_white(*cc.illuminant, cc.observer);
        const Xyy p = xyz_to_xyy(w[0], w[1], w[2]);
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            c.white = true;
            c.white_x = p.x;
            c.white_y = p.y;
            c.illuminant = cc.illuminant->name;
        }
    }
    for (SpectrumRecord* s : diagram_spectra(standard, sample, selection)) {
        double x, y, Y;
        if (record_xyy(s, x, y, Y, cc) != 1 || !std::isfinite(x) || !std::isfinite(y))
            continue;
        c.marks.push_back({s, x, y, s == sample, owner_name(*s)});
    }
    if (!standard || !standard->header.owner)
        return c;
    const Measurement& m = *standard->header.owner;
    double x, y, Y;
    if (m.tolerance_points[0][0] > kNearZero) {
        c.quad = true;
        x = y = 0.0;
        for (int i = 0; i < 4; ++i) {
            c.corners[i] = {m.tolerance_points[i][0], m.tolerance_points[i][1]};
            x += c.corners[i][0] / 4.0;
            y += c.corners[i][1] / 4.0;
        }
    } else if (record_xyy(standard, x, y, Y, cc) != 1 || !std::isfinite(x) || !std::isfinite(y)) {
        return c;
    }
    c.has_standard = true;
    c.standard = {standard, x, y, false, owner_name(*standard)};
    c.standard_colour = y > 0.0 ? xyz_to_packed_colour(x / y, 1.0, (1.0 - x - y) / y) : 0;
    return c;
}

std::string xy_pointer_readout(const XyLayout& layout, int x, int y)
{
    char text[96];
    const double cx = layout.usable() ? std::clamp(layout.chroma_x(x), 0.0, 1.0) : 0.0;
    const double cy = layout.usable() ? std::clamp(layout.chroma_y(y), 0.0, 1.0) : 0.0;
    std::snprintf(text, sizeof text, "x = %.2f y = %.2f", cx, cy);
    return text;
}
