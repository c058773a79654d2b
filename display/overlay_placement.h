// Where the values overlay goes in a diagram: in a column of its own at the right of the view, as
// wide as its widest line needs, so that it never covers the points of the plot beside it.
#pragma once

#include <functional>
#include <string_view>

// The pixels a text takes (the view's font).
using TextAdvance = std::function<double(std::u16string_view)>;

// Width of an overlay line whose cells are separated by tabs, with tab stops every `tab` pixels:
// a cell starts at the first stop past the end of the one before (at least one stop on).
double overlay_line_width(std::u16string_view line, double tab, const TextAdvance& advance);

struct OverlayColumn {
    int plot_width = 0;  // the diagram keeps the view's left part, this wide
    int x = 0;           // the overlay's left edge; plot_width when there is no overlay
    int width = 0;       // 0 when there is no overlay
};
// The overlay column for a view `view_width` pixels wide whose overlay needs `needed` pixels
// (0: no overlay): that plus `gap` on each side, at most `max_fraction` of the view.
OverlayColumn overlay_column(int view_width, double needed, int gap, double max_fraction = 0.4);
