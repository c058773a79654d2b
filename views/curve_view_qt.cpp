/*
 * Paints the spectrum graph and turns mouse, wheel and key input into changes of the view state
 * and the process-wide settings. paint_spectrum_graph draws everything from the collections, the
 * settings and a SpectrumViewState at each paint, and paintEvent passes its return value to the
 * status bar readout. The mouse handlers rebuild the same SpectrumGeometry from the current size,
 * font and scale, so pixel positions map to the wavelengths and values the paint used. Holding
 * Ctrl turns on edit mode; a left press then picks the node kept in state_.dragged, the left
 * release drops it, and releasing Ctrl or losing focus leaves edit mode.
 */
#include "views/curve_view_qt.h"

#include "base/host_services.h"
#include "base/settings.h"
#include "collections/document.h"
#include "colour/display_colour.h"
#include "display/palette.h"
#include "display/curve_graph.h"
#include "measure/measurement.h"
#include "views/graph_paint_qt.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

QPen palette_pen(const Palette& palette, PaletteSlot slot, Qt::PenStyle style = Qt::SolidLine)
{
    const PaletteEntry& e = palette[slot];
    return QPen(packed_colour(e.colour), e.width, style);
}

// The spectrum whose nodes are edited: the current sample, else the current standard.
SpectrumRecord* edited_spectrum(Collections& c)
{
    // Drops the const of the standard so that node drags can change it when there is no current
    // sample; null when there is neither.
    return c.current_sample() ? c.current_sample() : const_cast<SpectrumRecord*>(c.current_standard());
}

SpectrumGeometry geometry_for(QSize size, const QFontMetrics& fm, int scale)
{
    // The view size, the width of three digits, the font's line height and the scale make the
    // geometry; paint and the mouse handlers both call this so their mappings agree.
    return spectrum_geometry(size.width(), size.height(), fm.horizontalAdvance(QStringLiteral("000")), fm.height(),
                             scale);
}

void draw_grid(QPainter& p, const SpectrumGeometry& g, const Palette& palette, const QFontMetrics& fm)
{
    const QColor grid = packed_colour(palette[PaletteSlot::Grid].colour);
    // The wavelength axis sits 20 pixels above g.height, and the wavelength labels go in the row
    // starting at g.height.
    const int axis_y = g.height - 20;
    const int right = g.x0 + g.plot_width;
    p.setPen(grid);
    p.drawLine(g.x0, axis_y, right, axis_y);
    const int step = spectrum_tick_step(g.plot_width);
    // Dots every 5 per cent, or every 10 once the scale passes 100; with the default scale of 130
    // that gives dots at 10, 20, … 130.
    const int dot_step = g.scale > 100 ? 10 : 5;
    for (int lambda = kAxisFirst; lambda <= kAxisLast; lambda += step) {
        const int x = g.x_of(lambda);
        for (int v = dot_step; v <= g.scale; v += dot_step)
            p.drawPoint(x, g.y_of(v / 100.0));
        const QString label = QString::number(lambda);
        const int w = fm.horizontalAdvance(label);
        // Each label is centred on its tick, with one spare pixel on each side of its width.
        p.drawText(QRect(x - w / 2 - 1, g.height, w + 2, fm.height()), Qt::AlignCenter, label);
    }
    // Value ticks and labels every 10 per cent, right-aligned in the left margin so they end 4
    // pixels before x0.
    for (int v = 10; v <= g.scale; v += 10) {
        const int y = g.y_of(v / 100.0);
        p.drawLine(g.x0 - 3, y, g.x0, y);
        const QString label = QString::number(v);
        p.drawText(QRect(0, y - fm.height() / 2, g.x0 - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter, label);
    }
}

void draw_colour_strip(QPainter& p, const SpectrumGeometry& g, int cursor_x)
{
    const int top = g.height - 18;
    for (int x = g.x0; x < g.x0 + g.plot_width; ++x) {
        // Maps each pixel column linearly onto the axis with integer division; the column halfway
        // across gets kAxisFirst + kAxisSpan / 2.
        const int lambda = kAxisFirst + (x - g.x0) * kAxisSpan / g.plot_width;
        uint32_t rgb = spectral_colour(lambda);
        if (x == cursor_x)
            rgb = ~rgb & 0xFFFFFF;
        p.setPen(packed_colour(rgb));
        p.drawLine(x, top, x, top + 15);
    }
}

} // namespace

double paint_spectrum_graph(QPainter& p, QSize size, const SpectrumViewState& state, const Document& doc)
{
    const Palette& palette = spectrum_palette();
    const Settings& s = settings();
    const Collections& c = doc.collections();
    p.fillRect(QRect(QPoint(0, 0), size), packed_colour(palette[PaletteSlot::Background].colour));
    const QFont font = graph_font();
    p.setFont(font);
    const QFontMetrics fm(font);
    const SpectrumGeometry g = geometry_for(size, fm, state.scale);
    if (!g.usable())
        return NAN;

    const bool absorption = s.show_absorption != 0, difference = s.show_difference != 0;
    const bool spline = s.use_spline != 0;
    const SpectrumRecord* standard = c.current_standard();
    const SpectrumRecord* sample = c.current_sample();
    // The clamp only keeps the cursor line on the axis; the value lookups below use the unclamped
    // setting.
    const int cursor_x = g.x_of(std::clamp(s.wavelength, kAxisFirst, kAxisLast));

    draw_grid(p, g, palette, fm);
    p.setPen(packed_colour(palette[PaletteSlot::Cursor].colour));
    p.drawLine(cursor_x, 0, cursor_x, g.height - 20);
    draw_colour_strip(p, g, cursor_x);

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(palette_pen(palette, PaletteSlot::OtherSamples));
    // Selected spectra other than the standard and the sample, and only owned ones, are drawn
    // first so the current curves paint over them.
    for (const SpectrumRecord* r : c.selection())
        if (r != standard && r != sample && r->header.owner)
            draw_polyline(p, spectrum_curve(*r, g, spline, absorption));

    const CursorValue mark = spectrum_cursor_value(standard, sample, s.wavelength, difference, absorption);
    if (!std::isnan(mark.value)) {
        p.setPen(palette_pen(palette, PaletteSlot::CursorMark, Qt::DotLine));
        // mark.difference picks the difference scale for y_of, so the dotted line meets the curve
        // the value came from.
        const int y = g.y_of(mark.value, mark.difference);
        p.drawLine(g.x0, y, cursor_x, y);
    }

    if (standard) {
        p.setPen(palette_pen(palette, PaletteSlot::Standard));
        draw_polyline(p, spectrum_curve(*standard, g, spline, absorption));
    }
    // The sample is drawn only when it has an owner and is not the standard itself.
    if (sample && sample->header.owner && sample != standard) {
        p.setPen(palette_pen(palette, PaletteSlot::CurrentSample));
        draw_polyline(p, spectrum_curve(*sample, g, spline, absorption));
    }
    if (difference && standard && sample && standard != sample) {
        p.setPen(palette_pen(palette, PaletteSlot::CursorMark));
        // Zero of the difference scale, drawn across the plot before the difference curve.
        const int zero = g.y_of(0.0, true);
        p.drawLine(g.x0, zero, g.x0 + g.plot_width, zero);
        p.setPen(palette_pen(palette, PaletteSlot::Difference));
        draw_polyline(p, difference_curve(*standard, *sample, g, absorption));
    }

    if (state.edit_mode) {
        // Same choice as edited_spectrum: the sample's nodes, else the standard's.
        if (const SpectrumRecord* edited = sample ? sample : standard) {
            p.setPen(QPen(packed_colour(palette[PaletteSlot::Nodes].colour), 1));
            // -1 matches no node, so no square is filled while nothing is dragged.
            const int dragged_x = state.dragged ? g.x_of(*state.dragged) : -1;
            for (const PlotPoint& n : edit_nodes(*edited, g, absorption)) {
                const QRect square(n.x - 3, n.y - 3, 7, 7);
                if (n.x == dragged_x)
                    p.fillRect(square, packed_colour(0xC0C040));
                // A QRect outline with a one-pixel pen covers one pixel more at the right and
                // bottom, so it is shrunk by one to match the filled 7 × 7 square.
                p.drawRect(square.adjusted(0, 0, -1, -1));
            }
        }
    }

    // The overlay starts just right of the value labels: three digits plus 11 pixels, one pixel
    // from the top.
    draw_values_overlay(p, fm, fm.horizontalAdvance(QStringLiteral("000")) + 11, 1,
                        packed_colour(palette[PaletteSlot::Values].colour), size.width(), doc);
    return spectrum_cursor_value(standard, sample, s.wavelength, difference, absorption).value;
}

SpectrumView::SpectrumView(Document& doc, QWidget* parent) : QWidget(parent), doc_(doc)
{
    // Click focus: Ctrl presses reach the view only once it has been clicked.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events come only while a button is held.
    setMouseTracking(false);
}

void SpectrumView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double value = paint_spectrum_graph(p, size(), state_, doc_);
    host().status_text(2, spectrum_readout(settings().wavelength, value));
}

void SpectrumView::move_cursor(int x)
{
    const QFontMetrics fm(graph_font());
    // The setting is written before the signals, so their receivers read the new wavelength.
    const int nm = geometry_for(size(), fm, state_.scale).wavelength_at(x);
    settings().wavelength = nm;
    if (!doc_.collections().current_sample())
        emit cursor_colour(spectral_colour(nm));
    emit wavelength_changed(nm);
}

void SpectrumView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        move_cursor(at.x());
        SpectrumRecord* edited = edited_spectrum(doc_.collections());
        if (state_.edit_mode && edited) {
            const SpectrumGeometry g = geometry_for(size(), QFontMetrics(graph_font()), state_.scale);
            // The hit test uses the wavelength move_cursor just stored as well as the pointer
            // position.
            state_.dragged = edit_node_at(*edited, g, settings().wavelength, at.x(), at.y(),
                                          settings().show_absorption != 0);
        }
    } else if (event->button() == Qt::RightButton) {
        zooming_ = true;
        // Records where the drag started as a fraction of the height; each move then applies only
        // its own step.
        zoom_from_ = zoom_fraction(at.y(), height());
    }
    update();
}

void SpectrumView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        move_cursor(at.x());
        SpectrumRecord* edited = edited_spectrum(doc_.collections());
        if (state_.dragged && edited) {
            const SpectrumGeometry g = geometry_for(size(), QFontMetrics(graph_font()), state_.scale);
            // The collections are marked modified only when the drag reports a change.
            if (edit_node_drag(*edited, g, *state_.dragged, at.y(), settings().show_absorption != 0))
                doc_.collections().mark_modified();
        }
    } else if ((event->buttons() & Qt::RightButton) && zooming_) {
        const double fraction = zoom_fraction(at.y(), height());
        // For a move from fraction 0.4 to 0.5, 0.1 goes to scale_after_zoom and zoom_from_ becomes
        // 0.5 for the next step.
        state_.scale = scale_after_zoom(state_.scale, fraction - zoom_from_);
        zoom_from_ = fraction;
    }
    update();
}

void SpectrumView::mouseReleaseEvent(QMouseEvent* event)
{
    // A left release only drops the dragged node; edit mode stays while Ctrl is held.
    if (event->button() == Qt::LeftButton)
        state_.dragged.reset();
    else if (event->button() == Qt::RightButton)
        zooming_ = false;
    update();
}

void SpectrumView::wheelEvent(QWheelEvent* event)
{
    state_.scale = scale_after_wheel(state_.scale, event->angleDelta().y());
    event->accept();
    update();
}

void SpectrumView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control) {
        // Key auto-repeat may send this again; setting the flag twice changes nothing.
        state_.edit_mode = true;
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SpectrumView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control) {
        end_edit();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void SpectrumView::focusOutEvent(QFocusEvent* event)
{
    // The Ctrl release goes elsewhere once the focus has gone.
    end_edit();
    QWidget::focusOutEvent(event);
}

void SpectrumView::end_edit()
{
    // Both are cleared so a drag cannot go on outside edit mode.
    state_.edit_mode = false;
    state_.dragged.reset();
    update();
}

QWidget* create_spectrum_view(Document& doc, QWidget* parent)
{
    return new SpectrumView(doc, parent);
}
