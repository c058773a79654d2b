// The CIE xy chromaticity diagram view ("CIE xy"): the spectral locus filled with its colours, the
// illuminant's white point and the selected spectra; the pointer's x, y go to the status bar.
#pragma once

#include "display/xy_diagram.h"

#include <QImage>
#include <QWidget>

class Document;
class QPainter;
struct Observer;

// The filled locus of the observer for a square of `side` pixels, kept between paints.
struct XyFillCache {
    const Observer* observer = nullptr;
    int side = 0;
    QImage image;
};

// Paints the diagram of the document's state into `size`, the values overlay in a column at its right;
// returns the diagram's layout.
XyLayout paint_xy_diagram(QPainter& painter, QSize size, XyFillCache& cache, const Document& doc);

class XyView : public QWidget {
    Q_OBJECT
public:
    explicit XyView(Document& doc, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Document& doc_;
    XyFillCache cache_;
    XyLayout layout_{};  // of the last paint, for the pointer readout
};

QWidget* create_xy_view(Document& doc, QWidget* parent);
