#include "views/ab_view_qt.h"

#include "base/host_services.h"
#include "base/settings.h"
#include "collections/document.h"
#include "display/ab_diagram.h"
#include "display/overlay_placement.h"
#include "display/values_overlay.h"
#include "views/graph_paint_qt.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const QColor kDarkGrey = packed_colour(0x404040);

AbLayout layout_for(QSize size, const QFontMetrics& fm, double zoom)
{
    return ab_layout(size.width(), size.height(), fm.horizontalAdvance(QStringLiteral("-000")), fm.height(), zoom);
}

void draw_strips(QPainter& p, const AbLayout& g, const ColourConditions& cc)
{
    const std::vector<uint32_t> top = ab_top_strip(g.lightness_strip.left, cc);
    for (int x = 0; x < static_cast<int>(top.size()); ++x) {
        p.setPen(packed_colour(top[x]));
        p.drawLine(x, 0, x, kColourStripWidth - 1);
    }
    const std::vector<uint32_t> left = ab_left_strip(g.height, cc);
    for (int y = kColourStripWidth; y < static_cast<int>(left.size()); ++y) {
        p.setPen(packed_colour(left[y]));
        p.drawLine(0, y, kColourStripWidth - 1, y);
    }
    const std::vector<uint32_t> strip = ab_lightness_strip(g.height, cc);
    for (int y = 0; y < static_cast<int>(strip.size()); ++y) {
        p.setPen(packed_colour(strip[y]));
        p.drawLine(g.lightness_strip.left, y, g.width - 1, y);
    }
}

void draw_circle(QPainter& p, double x, double y, const QBrush& fill)
{
    p.setBrush(fill);
    p.drawEllipse(QPointF(x, y), 3.5, 3.5);
    p.setBrush(Qt::NoBrush);
}

void draw_labels(QPainter& p, const AbLayout& g, const QFontMetrics& fm, bool has_standard)
{
    const std::vector<double> ticks = ab_ticks(g.scale.range, ab_grid_step(g.scale.range));
    p.setPen(Qt::black);
    const int lh = fm.height();
    for (double v : ticks) {
        const QString text = QString::fromStdString(short_number(v));
        const int x = static_cast<int>(std::lround(g.x_of(v)));
        const int y = static_cast<int>(std::lround(g.y_of(v)));
        p.setPen(kDarkGrey);
        p.drawLine(x, g.plot.bottom - 1, x, g.plot.bottom - 4);
        p.drawLine(g.plot.left, y, g.plot.left + 3, y);
        p.setPen(Qt::black);
        p.drawText(QRect(x - 40, g.plot.bottom + 1, 80, lh), Qt::AlignHCenter | Qt::AlignTop, text);
        if (y + lh / 2 < g.plot.bottom)  // the lowest b label would sit on the a labels
            p.drawText(QRect(kColourStripWidth, y - lh / 2, g.plot.left - kColourStripWidth - 3, lh),
                       Qt::AlignRight | Qt::AlignVCenter, text);
    }
    // The lightness strip: ΔL from the middle with a standard, L from the bottom without.
    const int strip_h = g.lightness_strip.height();
    for (double v : ticks) {
        if (!has_standard && v < 0)
            continue;
        const double y = g.lightness_y(v, has_standard);
        if (y < g.lightness_strip.top - 0.5 || y > g.lightness_strip.bottom + 0.5)
            continue;
        const bool low = y > g.lightness_strip.top + strip_h * 3.0 / 5.0;
        p.setPen(low ? packed_colour(0xC0C0C0) : Qt::black);
        p.drawText(QRect(g.lightness_strip.left - 60, static_cast<int>(y) - lh / 2, 58, lh),
                   Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(short_number(v)));
    }
    p.setPen(Qt::black);
    const QString a = has_standard ? QStringLiteral("Δa") : QStringLiteral("a");
    const QString b = has_standard ? QStringLiteral("Δb") : QStringLiteral("b");
    const QString l = has_standard ? QStringLiteral("ΔL") : QStringLiteral("L");
    p.drawText(QRect(g.plot.right - 40, static_cast<int>(g.cy) - lh, 36, lh), Qt::AlignRight, a);
    p.drawText(QRect(static_cast<int>(g.cx) + 4, g.plot.top, 40, lh), Qt::AlignLeft, b);
    p.drawText(QRect(g.lightness_strip.left, g.lightness_strip.top, kLightnessStripWidth, lh), Qt::AlignCenter, l);
}

} // namespace

AbLayout paint_ab_diagram(QPainter& p, QSize size, double zoom, const Document& doc)
{
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QFont font = graph_font();
    p.setFont(font);
    const QFontMetrics fm(font);
    const ColourConditions cc = doc.conditions();
    const Collections& c = doc.collections();
    std::vector<OverlayLine> overlay;
    const OverlayColumn column = values_overlay_column(fm, size, overlay, doc);

    const AbLayout g = layout_for(QSize(column.plot_width, size.height()), fm, zoom);
    if (!g.usable())
        return g;
    const AbContent content = ab_content(g, c.current_standard(), c.current_sample(), c.selection(), cc);
    draw_strips(p, g, cc);

    p.setPen(kDarkGrey);
    p.drawRect(QRect(g.plot.left, g.plot.top, g.plot.width() - 1, g.plot.height() - 1));
    p.drawLine(QPointF(g.plot.left, g.cy), QPointF(g.plot.right - 1, g.cy));
    p.drawLine(QPointF(g.cx, g.plot.top), QPointF(g.cx, g.plot.bottom - 1));

    p.setRenderHint(QPainter::Antialiasing, true);
    if (content.hue_line) {
        p.setPen(QPen(kDarkGrey, 1, Qt::DashLine));
        p.drawLine(QPointF(content.hue_x0, content.hue_y0), QPointF(content.hue_x1, content.hue_y1));
    }
    if (!content.outline.empty()) {
        p.setPen(QPen(Qt::black, 1));
        draw_polyline(p, content.outline);
        if (content.outline_box)
            p.drawRect(QRect(QPoint(content.box.left, content.box.top), QPoint(content.box.right, content.box.bottom)));
    }
    const double strip_mid = content.has_standard ? g.cy : g.lightness_strip.bottom;
    const double strip_x = g.lightness_strip.left + kLightnessStripWidth / 2.0;
    if (content.lightness_extent) {
        p.setPen(QPen(Qt::black, 1));
        for (double y : {content.extent_y_plus, content.extent_y_minus})
            p.drawLine(QPointF(strip_x - 6, y), QPointF(strip_x + 6, y));
    }
    const int lh = fm.height();
    for (const AbMark& m : content.marks) {
        if (!m.inside) {
            if (m.current) {
                p.setPen(QPen(Qt::black, 1, Qt::DotLine));
                p.drawLine(QPointF(g.cx, g.cy), QPointF(m.x, m.y));
            }
        } else {
            if (m.current) {
                p.setPen(QPen(Qt::black, 1));
                p.drawLine(QPointF(g.cx, g.cy), QPointF(m.x, m.y));
                p.setPen(QPen(packed_colour(0x505050), 1, Qt::DotLine));
                p.drawLine(QPointF(m.x, m.y), QPointF(m.x, g.plot.bottom - 1));
                p.drawLine(QPointF(m.x, m.y), QPointF(g.plot.left, m.y));
            }
            p.setPen(QPen(Qt::black, 1));
            draw_circle(p, m.x, m.y, m.current ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
            p.setPen(m.current ? packed_colour(0x004000) : packed_colour(0x303030));
            p.drawText(QRectF(m.x - 200, m.y + 4, 400, lh), Qt::AlignHCenter | Qt::AlignTop, qt_text(m.label));
        }
        if (m.lightness_inside) {
            p.setPen(QPen(Qt::black, 1));
            if (m.current)
                p.drawLine(QPointF(strip_x, strip_mid), QPointF(strip_x, m.lightness_y));
            draw_circle(p, strip_x, m.lightness_y, m.current ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        } else {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.drawLine(QPointF(strip_x, strip_mid), QPointF(strip_x, m.lightness_y));
        }
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.drawRect(QRectF(g.cx - 3.5, g.cy - 3.5, 7, 7));
    p.drawRect(QRectF(strip_x - 3.5, strip_mid - 3.5, 7, 7));
    draw_labels(p, g, fm, content.has_standard);

    if (column.width > 0)
        draw_overlay_lines(p, fm, overlay, column.x, 1, Qt::black, column.x + column.width);
    return g;
}

AbView::AbView(Document& doc, QWidget* parent) : QWidget(parent), doc_(doc)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void AbView::paintEvent(QPaintEvent*)
{
    const bool fit = settings().ab_zoom != 0;
    if (fit != fitted_) {
        zoom_ = 0.0;  // the wheel's zoom was relative to the other frame
        fitted_ = fit;
    }
    const Collections& c = doc_.collections();
    fit_zoom_ = fit ? ab_fit_zoom(c.current_standard(), c.current_sample(), c.selection(), doc_.conditions())
                    : 0.0;
    QPainter p(this);
    layout_ = paint_ab_diagram(p, size(), std::clamp(fit_zoom_ + zoom_, 0.0, kZoomMax), doc_);
}

double AbView::lowest_zoom() const
{
    // Zoomed to the tolerance, the wheel may also zoom out from the fitted frame, down to the fixed one.
    return -fit_zoom_;
}

void AbView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
    } else if (event->button() == Qt::RightButton) {
        zooming_ = true;
        zoom_from_ = zoom_fraction(event->position().toPoint().y(), height());
    }
    update();
}

void AbView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if ((event->buttons() & Qt::RightButton) && zooming_) {
        const double fraction = zoom_fraction(at.y(), height());
        zoom_ = zoom_after_drag(zoom_, fraction - zoom_from_, lowest_zoom());
        zoom_from_ = fraction;
        update();
        return;
    }
    if (layout_.usable() && at.x() < layout_.width)  // not over the overlay's column
        host().status_text(2, ab_pointer_readout(layout_, at.x(), at.y()));
}

void AbView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        zooming_ = false;
    update();
}

void AbView::wheelEvent(QWheelEvent* event)
{
    zoom_ = zoom_after_wheel(zoom_, event->angleDelta().y(), lowest_zoom());
    event->accept();
    update();
}

QWidget* create_ab_view(Document& doc, QWidget* parent)
{
    return new AbView(doc, parent);
}
