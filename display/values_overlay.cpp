#include "display/values_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct Layout {
    std::vector<OverlayLine> lines;
    std::u16string pending;
    double row = 0.0;
};

} // namespace

std::vector<OverlayLine> values_overlay(const ReportInput& input)
{
    Layout layout;
    ReportCallbacks out;
    out.context = &layout;
    out.line = [](void* context, std::u16string_view text) { static_cast<Layout*>(context)->pending += text; };
    out.brk = [](void* context, int full) {
        auto& l = *static_cast<Layout*>(context);
        if (!l.pending.empty())
            l.lines.push_back({std::move(l.pending), l.row});
        l.pending.clear();
        l.row += full ? 1.0 : 0.5;
    };
    values_report(input, out);
    if (!layout.pending.empty())
        layout.lines.push_back({std::move(layout.pending), layout.row});
    return layout.lines;
}

namespace {

// Cells of a line whose start can lie inside `room`: cell i starts at i * tab at the earliest.
double reachable_cells(double room, double tab)
{
    return std::floor((room - 1.0) / tab) + 1.0;
}

} // namespace

size_t overlay_spectra_shown(int table_mode, double room, double tab, double lines)
{
    if (!(room > 0.0) || !(lines > 0.0))
        return 0;
    if (table_mode != 0)
        return static_cast<size_t>(std::ceil(std::min(lines, 1e9)));
    if (!(tab > 0.0))
        return SIZE_MAX;
    return static_cast<size_t>(std::min(reachable_cells(room, tab), 1e9)) - 1;  // after the caption
}

std::u16string_view overlay_visible_cells(std::u16string_view line, double room, double tab)
{
    if (!(room > 0.0))
        return {};
    if (!(tab > 0.0))
        return line;
    const double cells = reachable_cells(room, tab);
    size_t at = 0;
    for (double cell = 1.0; cell < cells; ++cell) {
        at = line.find(u'\t', at);
        if (at == std::u16string_view::npos)
            return line;
        ++at;
    }
    return line.substr(0, line.find(u'\t', at));
}
