/*
 * Paints the CIE xy diagram in this order: white background, title, the locus interior, a grid,
 * the locus outline, the white point, the spectra marks, the standard and then the values overlay
 * in a column at the right. The locus interior is filled pixel by pixel, so it is kept in an
 * XyFillCache and rebuilt only when the observer or the square's side changes. XyView stores the
 * layout each paint returns, and mouse moves use it to put the pointer's chromaticity on the
 * status bar.
 */
#include "views/xy_view_qt.h"

#include "base/encoding.h"
#include "base/host_services.h"
#include "base/text_catalogue.h"
#include "collections/document.h"
#include "colour/colour_selections.h"
#include "display/xy_diagram.h"
#include "views/graph_paint_qt.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

const QColor kGrey = packed_colour(0x808080);
const QColor kLightGrey = packed_colour(0xC0C0C0);

// The layout leaves room for axis labels as wide as "0.0" and one line of text high.
XyLayout layout_for(QSize size, const QFontMetrics& fm)
{
    return xy_layout(size.width(), size.height(), fm.horizontalAdvance(QStringLiteral("0.0")), fm.height());
}

// The inside of the locus, row by row, as an image of the square.
QImage locus_fill(const XyLayout& g, const std::vector<PlotPoint>& locus)
{
    // The image is side + 1 pixels square, so screen columns g.left to g.left + side map to image
    // columns 0 to side.
    QImage image(g.side + 1, g.side + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int row = 0; row <= g.side; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        const int y = g.top + row;
        // Each span is clipped to the square. With left 40 and side 300, a span from 30 to 100
        // fills screen x 40 to 99, which is image columns 0 to 59. Pixels outside all spans stay
        // transparent, so the white background shows there.
        for (const auto& [from, to] : polygon_row_spans(locus, y))
            for (int x = std::max(from, g.left); x < std::min(to, g.left + g.side + 1); ++x)
                line[x - g.left] = 0xFF000000u | xy_fill_colour(g.chroma_x(x), g.chroma_y(y));
    }
    return image;
}

QPointF at(const XyLayout& g, double x, double y)
{
    return {g.x_of(x), g.y_of(y)};
}

} // namespace

XyLayout paint_xy_diagram(QPainter& p, QSize size, XyFillCache& cache, const Document& doc)
{
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QFont font = graph_font();
    p.setFont(font);
    const QFontMetrics fm(font);
    std::vector<OverlayLine> overlay;
    // The overlay column is measured first, and the diagram is then laid out only in the remaining
    // plot_width.
    const OverlayColumn column = values_overlay_column(fm, size, overlay, doc);
    const XyLayout g = layout_for(QSize(column.plot_width, size.height()), fm);
    // A layout too small to use stops painting after the background. The view still stores that
    // layout, and the pointer readout then stays off.
    if (!g.usable())
        return g;
    const int lh = fm.height();
    p.setPen(kGrey);
    p.drawText(QRect(0, 2, column.plot_width, lh), Qt::AlignHCenter, qt_text(text16("PlotXyTitle")));

    const ColourConditions cc = doc.conditions();
    const std::vector<PlotPoint> locus = xy_locus(g, cc.observer);
    // The cache is keyed on the observer's address and on the side. The image is drawn at g.left
    // and g.top, so a moved square can reuse it.
    if (cache.observer != cc.observer || cache.side != g.side || cache.image.isNull()) {
        cache = {cc.observer, g.side, locus_fill(g, locus)};
    }
    p.drawImage(g.left, g.top, cache.image);

    // Draws 11 lines per axis, at 0.0, 0.1, up to 1.0. The x labels go under the square, and the y
    // labels are right-aligned in the margin left of it.
    for (int i = 0; i <= 10; ++i) {
        const double v = i / 10.0;
        p.setPen(kGrey);
        p.drawLine(at(g, v, 0), at(g, v, 1));
        p.drawLine(at(g, 0, v), at(g, 1, v));
        p.setPen(Qt::black);
        const QString label = QString::asprintf("%.1f", v);
        p.drawText(QRectF(g.x_of(v) - 30, g.top + g.side + 2, 60, lh), Qt::AlignHCenter | Qt::AlignTop, label);
        p.drawText(QRectF(0, g.y_of(v) - lh / 2.0, g.left - 3, lh), Qt::AlignRight | Qt::AlignVCenter, label);
    }
    if (locus.size() > 1) {
        p.setPen(kGrey);
        draw_polyline(p, locus);
        // Joins the last locus point to the first, which closes the outline.
        p.drawLine(locus.back().x, locus.back().y, locus.front().x, locus.front().y);
    }

    const Collections& c = doc.collections();
    const XyContent content = xy_content(c.current_standard(), c.current_sample(), c.selection(), cc);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (content.white) {
        const QPointF w = at(g, content.white_x, content.white_y);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawEllipse(w, 3.5, 3.5);
        p.setPen(kGrey);
        p.drawText(QRectF(w.x() - 100, w.y() + 4, 200, lh), Qt::AlignHCenter | Qt::AlignTop,
                   qt_text(cp1251_to_utf16(content.illuminant)));
    }
    // The current marks get a white fill and a light grey label. All other marks are grey.
    for (const XyMark& m : content.marks) {
        const QPointF pt = at(g, m.x, m.y);
        p.setPen(Qt::black);
        p.setBrush(m.current ? QBrush(Qt::white) : QBrush(kGrey));
        p.drawEllipse(pt, 3.5, 3.5);
        p.setPen(m.current ? kLightGrey : kGrey);
        p.drawText(QRectF(pt.x() - 200, pt.y() + 4, 400, lh), Qt::AlignHCenter | Qt::AlignTop, qt_text(m.label));
    }
    // The standard is painted last, so it lies on top. Its label sits above the point, while the
    // other labels sit below theirs.
    if (content.has_standard) {
        if (content.quad) {
            QPolygonF quad;
            for (const auto& corner : content.corners)
                quad << at(g, corner[0], corner[1]);
            p.setPen(kLightGrey);
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(quad);
        }
        const QPointF pt = at(g, content.standard.x, content.standard.y);
        const QColor colour = packed_colour(content.standard_colour);
        p.setPen(Qt::black);
        p.setBrush(colour);
        p.drawEllipse(pt, 3.5, 3.5);
        p.setPen(colour);
        p.drawText(QRectF(pt.x() - 200, pt.y() - 4 - lh, 400, lh), Qt::AlignHCenter | Qt::AlignBottom,
                   qt_text(content.standard.label));
    }
    // Resets the brush and antialiasing so the overlay text is drawn as before.
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Beside the square, on white: in grey that reads there.
    if (column.width > 0)
        draw_overlay_lines(p, fm, overlay, column.x, lh + 4, kGrey, column.x + column.width);
    return g;
}

XyView::XyView(Document& doc, QWidget* parent) : QWidget(parent), doc_(doc)
{
    setFocusPolicy(Qt::ClickFocus);
    // The paint fills the whole widget with white, so Qt need not erase the background first.
    // Mouse tracking sends move events even when no button is held.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void XyView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    layout_ = paint_xy_diagram(p, size(), cache_, doc_);
}

void XyView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    // Status field 2 is written only once a paint has produced a usable layout.
    if (layout_.usable())
        host().status_text(2, xy_pointer_readout(layout_, pt.x(), pt.y()));
}

void XyView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    // Any button press repaints the view. Only the left button takes focus.
    update();
}

QWidget* create_xy_view(Document& doc, QWidget* parent)
{
    return new XyView(doc, parent);
}
