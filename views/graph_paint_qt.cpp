/*
 * Qt drawing helpers shared by the graph views: the font from the settings, polylines, and the
 * values overlay. The overlay text comes from the document's report input, capped at the number of
 * spectra that fit the room and the rows available, and is then drawn line by line with tab stops
 * every twelve widths of '0', each line cut to the cells that fit. values_overlay_column measures
 * the lines first so a view can reserve a column for them.
 */
#include "views/graph_paint_qt.h"

#include "base/encoding.h"
#include "base/settings.h"
#include "collections/document.h"
#include "display/overlay_placement.h"
#include "display/values_overlay.h"

#include <QPainter>
#include <QPolygon>
#include <QTextOption>

#include <algorithm>

QFont graph_font()
{
    const Settings& s = settings();
    QFont font(qt_text(cp1251_to_utf16(s.font_name)));
    // Out-of-range settings are clamped: 6 to 72 pixels, weights 100 to 900.
    font.setPixelSize(std::clamp(s.font_size, 6, 72));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(s.font_weight, 100, 900)));
    font.setItalic(s.font_italic != 0);
    return font;
}

void draw_polyline(QPainter& p, const std::vector<PlotPoint>& points)
{
    // A single point is drawn as a dot rather than a one-point polyline.
    if (points.size() == 1) {
        p.drawPoint(points[0].x, points[0].y);
        return;
    }
    QPolygon polygon(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    p.drawPolyline(polygon);
}

void draw_values_overlay(QPainter& p, const QFontMetrics& fm, double x, double y, const QColor& colour, int right,
                         const Document& doc)
{
    const double tab = overlay_tab(fm);
    const double room = right - x;
    // Without a paint device the bottom is taken as 0.
    const int bottom = p.device() ? p.device()->height() : 0;
    ReportInput input = current_report_input(doc.collections(), doc.conditions());
    // Rows available are the height left below y divided by the line height; the max keeps the
    // division off zero.
    input.max_spectra = overlay_spectra_shown(input.table_mode, room, tab, (bottom - y) / std::max(1, fm.height()));
    draw_overlay_lines(p, fm, values_overlay(input), x, y, colour, right);
}

OverlayColumn values_overlay_column(const QFontMetrics& fm, QSize size, std::vector<OverlayLine>& lines,
                                    const Document& doc)
{
    const double tab = overlay_tab(fm);
    ReportInput input = current_report_input(doc.collections(), doc.conditions());
    // The room here is 40 % of the view width, and the rows count the height less one pixel.
    input.max_spectra = overlay_spectra_shown(input.table_mode, size.width() * kOverlayMaxFraction, tab,
                                              (size.height() - 1.0) / std::max(1, fm.height()));
    lines = values_overlay(input);
    double needed = 0;
    for (const OverlayLine& line : lines)
        needed = std::max(needed, overlay_line_width(line.text, tab, [&fm](std::u16string_view s) {
                              return fm.horizontalAdvance(qt_text(s));
                          }));
    return overlay_column(size.width(), needed, 6, kOverlayMaxFraction);
}

double overlay_tab(const QFontMetrics& fm)
{
    return fm.horizontalAdvance(QLatin1Char('0')) * 12.0;
}

void draw_overlay_lines(QPainter& p, const QFontMetrics& fm, const std::vector<OverlayLine>& lines, double x, double y,
                        const QColor& colour, int right)
{
    const double tab = overlay_tab(fm);
    const double room = right - x;
    if (lines.empty())
        return;
    QTextOption option;
    option.setTabStopDistance(tab);
    option.setWrapMode(QTextOption::NoWrap);
    p.setPen(colour);
    for (const OverlayLine& line : lines) {
        const std::u16string_view shown = overlay_visible_cells(line.text, room, tab);
        if (!shown.empty())
            p.drawText(QRectF(x, y + line.row * fm.height(), room, fm.height()), qt_text(shown), option);
    }
}
