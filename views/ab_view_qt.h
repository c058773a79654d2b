// The CIELab a*b* diagram view ("CIELab"): paints the selected spectra around the current standard
// at paint time; the right button and the wheel zoom, the pointer's a*, b* go to the status bar.
#pragma once

#include <QWidget>

class QPainter;

// Paints the diagram of the current state at zoom exponent `zoom` into `size`.
void paint_ab_diagram(QPainter& painter, QSize size, double zoom);

class AbView : public QWidget {
    Q_OBJECT
public:
    explicit AbView(QWidget* parent = nullptr);
    double zoom() const { return zoom_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double zoom_ = 0.0;
    bool zooming_ = false;
    double zoom_from_ = 0.0;
};

QWidget* create_ab_view(QWidget* parent);
