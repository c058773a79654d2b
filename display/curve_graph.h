// The spectrum graph without Qt: the fixed 350..790 nm axis and the vertical scale mapped onto a
// client area, tick steps, the polylines of the curves (linear, spline, absorption, difference),
// the wavelength cursor with its mark and readout, vertical zoom, and moving a sample's grid point
// with the mouse. The Qt view draws what these return.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct SpectrumRecord;

inline constexpr int kAxisFirst = 350;  // nm at the plot's left edge
inline constexpr int kAxisLast = 790;   // nm at its right edge
inline constexpr int kAxisSpan = kAxisLast - kAxisFirst;
inline constexpr int kScaleStart = 130;  // per cent at the top of the plot
inline constexpr int kScaleMin = 20;
inline constexpr int kScaleMax = 250;

struct PlotPoint {
    int x, y;
    friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

// Where the axis and the scale lie in a client area. Label width and height are those of "000"
// in the view font.
struct SpectrumGeometry {
    int x0 = 0;          // plot's left edge
    int plot_width = 0;  // P; nothing is plotted when it is not positive
    int height = 0;      // H: client height less one label line
    int scale = kScaleStart;

    // x of a wavelength (integer division, as the grid and the cursor share it).
    int x_of(int lambda) const;
    // x of a wavelength between whole nanometres (spline and difference curves).
    int x_of(double lambda) const;
    // y of a value (fraction); a difference is drawn about half height.
    int y_of(double value, bool difference = false) const;
    // Wavelength a click at x sets the cursor to, clamped to 350..790.
    int wavelength_at(int x) const;
    // Per cent the pointer height y stands for.
    double percent_at(int y) const;
    bool usable() const { return plot_width > 0 && height > 25; }
};

SpectrumGeometry spectrum_geometry(int client_width, int client_height, int label_width, int label_height,
                                   int scale);

// Wavelength tick step for a plot width: 25, 50 or 100 nm (q = 8800 / P).
int spectrum_tick_step(int plot_width);

// Pixel columns from x(first) to x(last) with the wavelength each stands for.
struct ColumnWavelength {
    int x;
    double lambda;
};

// The polyline of a spectrum on its owner's grid, inside [max(first, 350), min(last, 790)]: one
// point per grid wavelength at the stored value, or with the spline (when asked for and valid) the
// curve through every pixel column, keeping only the columns where it bends by more than one
// pixel. With `absorption` each value v is drawn as max(0, 1 - v). Empty when the spectrum has no
// owner, its grid misses the axis or the plot has no width.
std::vector<PlotPoint> spectrum_curve(const SpectrumRecord& s, const SpectrumGeometry& g, bool use_spline,
                                      bool absorption);
// The difference sample - standard (of the plotted values, so absorption turns it round), through
// every pixel column over both grids and the axis (thinned as the spline curves are). Empty unless both splines are valid.
std::vector<PlotPoint> difference_curve(const SpectrumRecord& standard, const SpectrumRecord& sample,
                                        const SpectrumGeometry& g, bool absorption);

// The value the cursor mark and the readout show at `wavelength`: of the sample, or of the standard
// without one; in difference mode with both present and different, sample - standard. With
// absorption each value is 1 - v first. NaN when there is nothing to show.
struct CursorValue {
    double value;
    bool difference;  // drawn about half height
};
CursorValue spectrum_cursor_value(const SpectrumRecord* standard, const SpectrumRecord* sample, int wavelength,
                                  bool difference, bool absorption);
// Status-bar readout "%d nm : %.3f%%" (wavelength, per cent); "%d nm" alone when v is NaN.
std::string spectrum_readout(int wavelength, double value);

// Vertical scale after a wheel turn (delta in 1/120 notches: one notch is 6 per cent), clamped.
int scale_after_wheel(int scale, int wheel_delta);
// The vertical fraction of a pointer height that right-button zooming follows.
double zoom_fraction(int y, int client_height);
// Scale after the zoom fraction moved by `change`, clamped.
int scale_after_zoom(int scale, double change);

// The grid points drawn as squares in edit mode (the spectrum must belong to a sample).
std::vector<PlotPoint> edit_nodes(const SpectrumRecord& s, const SpectrumGeometry& g, bool absorption);
// The grid wavelength a click at (x, y) with the cursor at `wavelength` grabs in edit mode: the
// nearest grid point of a sample's spectrum whose plotted point lies within 3 pixels in x and y.
std::optional<int> edit_node_at(const SpectrumRecord& s, const SpectrumGeometry& g, int wavelength, int x, int y,
                                bool absorption);
// Stores the value a drag to height y stands for at grid wavelength `node` and rebuilds the
// spline. False (nothing changed) when it lies outside 0..200 % or the node is not on the grid.
bool edit_node_drag(SpectrumRecord& s, const SpectrumGeometry& g, int node, int y, bool absorption);
