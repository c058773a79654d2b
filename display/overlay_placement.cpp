#include "display/overlay_placement.h"

#include <algorithm>
#include <cmath>

double overlay_line_width(std::u16string_view line, double tab, const TextAdvance& advance)
{
    double x = 0, width = 0;
    bool first = true;
    while (true) {
        const size_t end = line.find(u'\t');
        const std::u16string_view cell = line.substr(0, end);
        if (!first)
            x = tab > 0 ? (std::floor(x / tab) + 1) * tab : x;  // the next stop past the text so far
        x += advance(cell);
        width = std::max(width, x);
        first = false;
        if (end == std::u16string_view::npos)
            break;
        line.remove_prefix(end + 1);
    }
    return width;
}

OverlayColumn overlay_column(int view_width, double needed, int gap, double max_fraction)
{
    OverlayColumn c;
    if (!(needed > 0) || view_width <= 0) {
        c.plot_width = c.x = std::max(view_width, 0);
        return c;
    }
    const double wanted = needed + 2.0 * gap;
    const int width = static_cast<int>(std::ceil(std::min(wanted, view_width * max_fraction)));
    c.plot_width = view_width - width;
    c.x = c.plot_width + gap;
    c.width = std::max(0, width - 2 * gap);
    return c;
}
