// The spectrum graph's geometry: axis and scale mapping, tick steps, curves (range, spline,
// absorption, difference), the cursor value and readout, zoom, and editing a sample's grid points.
#include "display/curve_graph.h"
#include "measure/interpolation.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 500 x 300 client with labels 20 x 12: x0 = 26, P = 462, H = 288.
SpectrumGeometry geometry(int scale = kScaleStart)
{
    return spectrum_geometry(500, 300, 20, 12, scale);
}

RecordFixture flat(int first, int last, int step, double v)
{
    RecordFixture f = make_record(first, last, step, std::vector<double>((last - first) / step + 1, v));
    spline_build(*f.r);
    return f;
}

TEST(SpectrumGraph, AxisAndScaleMapping)
{
    const SpectrumGeometry g = geometry();
    EXPECT_EQ(g.x0, 26);
    EXPECT_EQ(g.plot_width, 462);
    EXPECT_EQ(g.height, 288);
    EXPECT_EQ(g.x_of(350), 26);
    EXPECT_EQ(g.x_of(790), 26 + 462);
    EXPECT_EQ(g.x_of(570), 26 + 231);
    // 0 % on the axis line, the scale's value at H - 20 - (H - 25) = 5.
    EXPECT_EQ(g.y_of(0.0), 268);
    EXPECT_EQ(g.y_of(1.3), 5);
    // A difference of 0 lies at half height.
    EXPECT_EQ(g.y_of(0.0, true), 268 - 134);
    EXPECT_NEAR(g.percent_at(g.y_of(0.65)), 65.0, 0.5);
}

TEST(SpectrumGraph, ClickSetsTheCursorClampedToTheAxis)
{
    const SpectrumGeometry g = geometry();
    const struct {
        int x, nm;
    } cases[] = {
        {0, 350},       // left of the plot
        {-500, 350},
        {25, 350},      // 350 + 0 * 440 / P
        {26, 350},      // 350 + 1 * 440 / 462 = 350.95 -> 350
        {257, 570},     // 350 + 232 * 440 / 462 = 570.9 -> 570
        {488, 790},
        {100000, 790},  // far right
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.wavelength_at(c.x), c.nm) << "x = " << c.x;
}

TEST(SpectrumGraph, TickStepFollowsThePlotWidth)
{
    const struct {
        int width, step;
    } cases[] = {{400, 25}, {352, 25}, {338, 50}, {250, 50}, {176, 50}, {172, 100}, {150, 100}, {0, 100}, {-5, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(spectrum_tick_step(c.width), c.step) << c.width << " px";
}

TEST(SpectrumGraph, LinearCurveCoversOnlyTheGridPartOnTheAxis)
{
    const SpectrumGeometry g = geometry();
    RecordFixture visible = flat(400, 700, 10, 0.5);
    std::vector<PlotPoint> curve = spectrum_curve(*visible.r, g, false, false);
    ASSERT_EQ(curve.size(), 31u);
    EXPECT_EQ(curve.front(), (PlotPoint{g.x_of(400), g.y_of(0.5)}));
    EXPECT_EQ(curve.back(), (PlotPoint{g.x_of(700), g.y_of(0.5)}));

    // A grid wider than the axis is cut at 350 and 790.
    RecordFixture wide = flat(300, 830, 10, 0.5);
    curve = spectrum_curve(*wide.r, g, false, false);
    EXPECT_EQ(curve.front().x, g.x_of(350));
    EXPECT_EQ(curve.back().x, g.x_of(790));
    EXPECT_EQ(curve.size(), 45u);

    // Outside the axis, without owner or without plot: nothing.
    RecordFixture outside = flat(800, 900, 10, 0.5);
    EXPECT_TRUE(spectrum_curve(*outside.r, g, false, false).empty());
    SpectrumPtr orphan = spectrum_new();
    EXPECT_TRUE(spectrum_curve(*orphan, g, false, false).empty());
    EXPECT_TRUE(spectrum_curve(*visible.r, spectrum_geometry(30, 300, 20, 12, 130), false, false).empty());
}

TEST(SpectrumGraph, SplineCurvePassesWithinAPixelOfEveryColumn)
{
    const SpectrumGeometry g = geometry();
    std::vector<double> wave(31);
    for (int i = 0; i < 31; ++i)
        wave[i] = 0.5 + 0.4 * std::sin(i * 0.35);
    RecordFixture f = make_record(400, 700, 10, wave);
    spline_build(*f.r);
    const std::vector<PlotPoint> curve = spectrum_curve(*f.r, g, true, false);
    ASSERT_GE(curve.size(), 2u);
    EXPECT_EQ(curve.front(), (PlotPoint{g.x_of(400), g.y_of(wave[0])}));
    EXPECT_EQ(curve.back().x, g.x_of(700));
    // Every column left out lies within a pixel of the segment drawn over it.
    const auto column_y = [&](int x) {
        const double lambda = kAxisFirst + (x - g.x0) * double{kAxisSpan} / g.plot_width;
        return g.y_of(spline_value_at(*f.r, std::clamp(lambda, 400.0, 700.0), 400, 10));
    };
    int columns = 0;
    for (size_t i = 1; i < curve.size(); ++i) {
        ASSERT_GT(curve[i].x, curve[i - 1].x);
        for (int x = curve[i - 1].x; x <= curve[i].x; ++x, ++columns) {
            const double drawn = curve[i - 1].y + double(curve[i].y - curve[i - 1].y) * (x - curve[i - 1].x) /
                                                      (curve[i].x - curve[i - 1].x);
            EXPECT_LE(std::abs(column_y(x) - drawn), 1.0 + 1e-9) << "column " << x;
        }
    }
    EXPECT_GT(columns, 200);
    // The columns are thinned: far fewer points than columns, more than the grid's for a wave.
    EXPECT_LT(curve.size() * 4, static_cast<size_t>(g.x_of(700) - g.x_of(400)));
    // A straight ramp and a flat spectrum are a handful of points; a flat one is its two ends.
    RecordFixture ramp_record = make_record(400, 700, 10, ramp(31, 0.2, 0.02));
    spline_build(*ramp_record.r);
    EXPECT_LE(spectrum_curve(*ramp_record.r, g, true, false).size(), 4u);
    RecordFixture level = flat(400, 700, 10, 0.5);
    EXPECT_EQ(spectrum_curve(*level.r, g, true, false),
              (std::vector<PlotPoint>{{g.x_of(400), g.y_of(0.5)}, {g.x_of(700), g.y_of(0.5)}}));
    // Asked for the spline but none is valid: the grid points.
    f.r->spline_valid = 0;
    EXPECT_EQ(spectrum_curve(*f.r, g, true, false).size(), 31u);
}

TEST(SpectrumGraph, AbsorptionDrawsOneMinusValueNeverBelowZero)
{
    const SpectrumGeometry g = geometry();
    RecordFixture f = make_record(400, 420, 10, {0.25, 1.2, kNaN});
    const std::vector<PlotPoint> curve = spectrum_curve(*f.r, g, false, true);
    ASSERT_EQ(curve.size(), 2u);  // a value that is not a number is left out
    EXPECT_EQ(curve[0].y, g.y_of(0.75));
    EXPECT_EQ(curve[1].y, g.y_of(0.0));
}

TEST(SpectrumGraph, CursorValueAndReadout)
{
    RecordFixture standard = flat(400, 700, 10, 0.5);
    RecordFixture sample = flat(400, 700, 10, 0.6);
    const struct {
        const SpectrumRecord* standard;
        const SpectrumRecord* sample;
        bool difference, absorption;
        double value;
        bool is_difference;
    } cases[] = {
        {standard.r, sample.r, false, false, 0.6, false},  // the sample
        {standard.r, nullptr, false, false, 0.5, false},   // the standard without a sample
        {standard.r, sample.r, true, false, 0.1, true},
        {standard.r, standard.r, true, false, 0.5, false},  // the same record: no difference
        {standard.r, sample.r, false, true, 0.4, false},
        // The difference of what is plotted: with absorption the sample lies below the standard.
        {standard.r, sample.r, true, true, -0.1, true},
    };
    for (const auto& c : cases) {
        const CursorValue v = spectrum_cursor_value(c.standard, c.sample, 550, c.difference, c.absorption);
        EXPECT_NEAR(v.value, c.value, 1e-12);
        EXPECT_EQ(v.difference, c.is_difference);
    }
    EXPECT_TRUE(std::isnan(spectrum_cursor_value(nullptr, nullptr, 550, true, false).value));

    EXPECT_EQ(spectrum_readout(532, 0.45), "532 nm : 45.000%");
    EXPECT_EQ(spectrum_readout(400, -0.0123), "400 nm : -1.230%");
    EXPECT_EQ(spectrum_readout(532, kNaN), "532 nm");
}

TEST(SpectrumGraph, DifferenceCurveNeedsBothSplinesAndTheirCommonRange)
{
    const SpectrumGeometry g = geometry();
    RecordFixture standard = flat(400, 700, 10, 0.5);
    RecordFixture sample = flat(360, 600, 10, 0.6);
    const std::vector<PlotPoint> d = difference_curve(*standard.r, *sample.r, g, false);
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.front().x, g.x_of(400));
    EXPECT_EQ(d.back().x, g.x_of(600));
    EXPECT_EQ(d.front().y, g.y_of(0.1, true));
    sample.r->spline_valid = 0;
    EXPECT_TRUE(difference_curve(*standard.r, *sample.r, g, false).empty());
}

TEST(SpectrumGraph, WheelAndRightDragZoomWithinLimits)
{
    int scale = kScaleStart;
    for (int i = 0; i < 5; ++i)
        scale = scale_after_wheel(scale, 120);
    EXPECT_EQ(scale, 160);
    EXPECT_EQ(scale_after_wheel(245, 120), 250);
    EXPECT_EQ(scale_after_wheel(250, 1200), 250);
    EXPECT_EQ(scale_after_wheel(25, -120), 20);
    // Dragging up by a tenth of the height raises the scale by 20.
    EXPECT_DOUBLE_EQ(zoom_fraction(150, 300), 0.0);
    EXPECT_DOUBLE_EQ(zoom_fraction(120, 300), 20.0);
    EXPECT_EQ(scale_after_zoom(130, zoom_fraction(120, 300) - zoom_fraction(150, 300)), 150);
    EXPECT_EQ(scale_after_zoom(130, 1e9), 250);
    EXPECT_EQ(scale_after_zoom(130, -1e9), 20);
    EXPECT_EQ(scale_after_zoom(130, kNaN), 130);
}

TEST(SpectrumGraph, EditGrabsTheNearestGridPointOfASampleWithinThreePixels)
{
    const SpectrumGeometry g = geometry();
    RecordFixture f = flat(400, 700, 10, 0.5);
    const int y = g.y_of(0.5);
    const struct {
        int wavelength, x, y;
        std::optional<int> node;
    } cases[] = {
        {532, g.x_of(530), y, 530},
        {535, g.x_of(540), y + 3, 540},  // halves round up
        {532, g.x_of(530) + 3, y - 3, 530},
        {532, g.x_of(530) + 4, y, std::nullopt},
        {532, g.x_of(530), y + 4, std::nullopt},
        {380, g.x_of(380), y, std::nullopt},  // the cursor is off the grid
        {700, g.x_of(700), y, 700},
    };
    for (const auto& c : cases)
        EXPECT_EQ(edit_node_at(*f.r, g, c.wavelength, c.x, c.y, false), c.node) << c.wavelength;
    EXPECT_EQ(edit_nodes(*f.r, g, false).size(), 31u);

    // A grid whose points are not multiples of its step snaps to its own points.
    RecordFixture odd = flat(405, 705, 10, 0.5);
    EXPECT_EQ(edit_node_at(*odd.r, g, 412, g.x_of(415), y, false), 415);

    // A standard's spectrum is never edited.
    f.m->header.kind = MeasurementKind::Standard;
    EXPECT_EQ(edit_node_at(*f.r, g, 530, g.x_of(530), y, false), std::nullopt);
    EXPECT_TRUE(edit_nodes(*f.r, g, false).empty());
}

TEST(SpectrumGraph, DraggingANodeStoresTheValueAndRebuildsTheSpline)
{
    const SpectrumGeometry g = geometry();
    RecordFixture f = flat(400, 700, 10, 0.5);
    f.r->spline_valid = 0;
    ASSERT_TRUE(edit_node_drag(*f.r, g, 530, g.y_of(0.8), false));
    EXPECT_NEAR(f.r->values[13], 0.8, 0.01);
    EXPECT_EQ(f.r->values[12], 0.5);
    EXPECT_TRUE(f.r->spline_valid);
    EXPECT_NEAR(record_value_at(f.r, 530), f.r->values[13], 1e-12);

    // With absorption the node follows the pointer: 80 % absorption stores 20 % reflectance.
    ASSERT_TRUE(edit_node_drag(*f.r, g, 540, g.y_of(0.8), true));
    EXPECT_NEAR(f.r->values[14], 0.2, 0.01);

    // Beyond 200 %, below 0 % or off the grid: unchanged.
    const SpectrumGeometry tall = geometry(250);
    EXPECT_FALSE(edit_node_drag(*f.r, tall, 530, -200, false));
    EXPECT_FALSE(edit_node_drag(*f.r, g, 530, g.y_of(-0.05), false));
    EXPECT_FALSE(edit_node_drag(*f.r, g, 535, g.y_of(0.3), false));
    EXPECT_FALSE(edit_node_drag(*f.r, g, 710, g.y_of(0.3), false));
    EXPECT_NEAR(f.r->values[13], 0.8, 0.01);
}

} // namespace
