// Small drawing helpers shared by the graph views: the view font from the font settings, packed
// colours as QColor, and polylines of the display layer's points.
#pragma once

#include "display/curve_graph.h"
#include "display/overlay_placement.h"
#include "display/values_overlay.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

class Document;
class QPainter;

// The font the font settings name ("Font name", "Font size" in pixels, weight, italic).
QFont graph_font();
inline QColor packed_colour(uint32_t rgb)
{
    return QColor::fromRgb(rgb & 0xFFFFFF);
}
void draw_polyline(QPainter& p, const std::vector<PlotPoint>& points);
// The values overlay of the document's report from (x, y) in `colour`, tab stops every 12 digits,
// lines cut to the cells that reach into the width `right`.
void draw_values_overlay(QPainter& p, const QFontMetrics& fm, double x, double y, const QColor& colour, int right,
                         const Document& doc);
// The values overlay of the document's report in a column of its own at the right of a view of
// `size`, as wide as its lines need (at most 40 % of the view), so that it covers no point of the
// diagram beside it: the column, and the lines in `lines`.
inline constexpr double kOverlayMaxFraction = 0.4;
OverlayColumn values_overlay_column(const QFontMetrics& fm, QSize size, std::vector<OverlayLine>& lines,
                                    const Document& doc);
// Tab stops of the overlay: every 12 digits.
double overlay_tab(const QFontMetrics& fm);
// Overlay lines already made, drawn from (x, y), cut at `right`.
void draw_overlay_lines(QPainter& p, const QFontMetrics& fm, const std::vector<OverlayLine>& lines, double x, double y,
                        const QColor& colour, int right);
inline QString qt_text(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
