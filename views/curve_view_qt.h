// The spectrum graph view ("Spectrum"): paints the current standard, sample and selected spectra
// from the collections, the settings and the palette at paint time; the mouse moves the wavelength
// cursor, zooms vertically and (with Ctrl held) drags a sample's grid points.
#pragma once

#include <QWidget>

#include <optional>

class Document;
class QPainter;

// What the view keeps between paints besides the process-wide state.
struct SpectrumViewState {
    int scale = 130;              // per cent at the top of the plot
    bool edit_mode = false;       // Ctrl held
    std::optional<int> dragged;   // grid wavelength being moved
};

// Paints the graph of the document's state into `size` (the view and the benchmarks use it). Returns
// the value under the cursor (a fraction, NaN for none) for the readout.
double paint_spectrum_graph(QPainter& painter, QSize size, const SpectrumViewState& state, const Document& doc);

class SpectrumView : public QWidget {
    Q_OBJECT
public:
    explicit SpectrumView(Document& doc, QWidget* parent = nullptr);

    const SpectrumViewState& state() const { return state_; }

signals:
    // The cursor moved to `nm` (the "Wavelength" setting is set already): the main window updates
    // its wavelength controls and tells the windows that follow the cursor.
    void wavelength_changed(int nm);
    // With no current sample, the colour of the cursor wavelength (0xRRGGBB) for the status bar.
    void cursor_colour(quint32 rgb);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void move_cursor(int x);
    void end_edit();

    Document& doc_;
    SpectrumViewState state_;
    bool zooming_ = false;
    double zoom_from_ = 0.0;
};

// Makes the view for the tab row.
QWidget* create_spectrum_view(Document& doc, QWidget* parent);
