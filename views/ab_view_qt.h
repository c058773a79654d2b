// The CIELab a*b* diagram view ("CIELab"): paints the selected spectra around the current standard
// at paint time; the right button and the wheel zoom, the pointer's a*, b* go to the status bar.
#pragma once

#include "display/ab_diagram.h"

#include <QWidget>

class Document;
class QPainter;

// Paints the diagram of the document's state at zoom exponent `zoom` into `size`, with the values
// overlay in a column at its right. Returns the diagram's layout.
AbLayout paint_ab_diagram(QPainter& painter, QSize size, double zoom, const Document& doc);

class AbView : public QWidget {
    Q_OBJECT
public:
    explicit AbView(Document& doc, QWidget* parent = nullptr);
    // The exponent the wheel and the right button set: the zoom itself in the fixed frame, added
    // to the fitted zoom while the view is zoomed to the tolerance ("ab zoom").
    double zoom() const { return zoom_; }
    // The diagram's layout at the last paint.
    const AbLayout& layout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double lowest_zoom() const;

    Document& doc_;
    double zoom_ = 0.0;
    bool fitted_ = false;
    double fit_zoom_ = 0.0;  // the zoom that fits the tolerance, at the last paint; 0 in the fixed frame
    AbLayout layout_{};  // of the last paint, for the pointer readout
    bool zooming_ = false;
    double zoom_from_ = 0.0;
};

QWidget* create_ab_view(Document& doc, QWidget* parent);
