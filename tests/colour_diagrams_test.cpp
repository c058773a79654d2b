// The colour diagrams' geometry and content: a*b* zoom, grid steps, marks and tolerance outlines;
// the CIE xy square, locus, fill and marks; the 3D view's camera, icosphere and tolerance body.
#include "diagram_fixture.h"
#include "process_state.h"

#include "colour/delta_e.h"
#include "display/ab_diagram.h"
#include "display/lab_scene.h"
#include "display/xy_diagram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Core started on the shipped illuminants, empty collections, default settings.
struct Diagrams : ::testing::Test {
    ScopedColourState colour{true};
    ScopedCollections collections_guard;
};

TEST(AbDiagram, GridStepFollowsTheZoom)
{
    const struct {
        double zoom, range, step;
    } cases[] = {
        {0.0, 141.0, 20.0},    // R / 5 = 28.2
        {1.0, 14.1, 2.0},
        {2.0, 1.41, 0.2},
        {3.0, 0.141, 0.05},    // R / 5 below 0.1
        {-1.0, 141.0, 20.0},   // clamped
        {0.5, 141.0 / std::sqrt(10.0), 5.0},
    };
    for (const auto& c : cases) {
        const AbScale s = ab_scale(c.zoom);
        EXPECT_NEAR(s.range, c.range, 1e-9) << c.zoom;
        EXPECT_DOUBLE_EQ(ab_grid_step(s.range), c.step) << c.zoom;
    }
    EXPECT_DOUBLE_EQ(ab_grid_step(250.0 * 5), 50.0);
    const std::vector<double> ticks = ab_ticks(0.141, 0.05);
    EXPECT_EQ(ticks, (std::vector<double>{-0.1, -0.05, 0.0, 0.05, 0.1}));
    EXPECT_EQ(short_number(ticks[0]), "-0.1");
    EXPECT_EQ(short_number(20.0), "20");
    EXPECT_EQ(ab_ticks(141.0, 20.0).size(), 15u);
}

TEST(AbDiagram, WheelAndDragZoomWithinLimits)
{
    double zoom = 0.0;
    for (int i = 0; i < 10; ++i)
        zoom = zoom_after_wheel(zoom, 120);
    EXPECT_NEAR(zoom, 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(zoom_after_wheel(2.99, 1200), 3.0);
    EXPECT_DOUBLE_EQ(zoom_after_wheel(0.01, -120), 0.0);
    EXPECT_NEAR(zoom_after_drag(1.0, 10.0), 1.2, 1e-12);
    EXPECT_DOUBLE_EQ(zoom_after_drag(1.0, 1e9), 3.0);
    EXPECT_DOUBLE_EQ(zoom_after_drag(1.0, std::nan("")), 1.0);
}

TEST(AbDiagram, LayoutMapsUnitsAndReadsThePointer)
{
    const AbLayout g = ab_layout(600, 400, 30, 14, 0.0);
    ASSERT_TRUE(g.usable());
    // The visible half-range spans half the plot.
    EXPECT_NEAR(g.x_of(141.0) - g.cx, g.plot.width() / 2.0, 1e-9);
    EXPECT_NEAR(g.cy - g.y_of(141.0), g.plot.height() / 2.0, 1e-9);
    EXPECT_EQ(ab_pointer_readout(g, static_cast<int>(g.cx), static_cast<int>(g.cy)).substr(0, 4), "a = ");
    const AbLayout z = ab_layout(600, 400, 30, 14, 1.0);
    EXPECT_NEAR(z.x_of(14.1) - z.cx, z.plot.width() / 2.0, 1e-9);
    // Without a standard, L runs from the bottom at twice the scale: R reaches the top.
    EXPECT_NEAR(g.lightness_y(141.0, false), g.plot.top, 1e-9);
    EXPECT_NEAR(g.lightness_y(0.0, true), g.cy, 1e-9);
}

TEST(AbDiagram, ToleranceChoice)
{
    MeasurementPtr m = measurement_new(MeasurementKind::Standard);
    ColourConditions cc;
    const struct {
        double own;
        int formula;
        double ecmc, eab;
        ToleranceForm form;
        double value;
    } cases[] = {
        {2.0, 0, 1.0, 0.0, ToleranceForm::Eab, 2.0},
        {2.0, 1, 0.0, 3.0, ToleranceForm::Ecmc, 2.0},
        {2.0, 7, 1.0, 1.0, ToleranceForm::None, 0.0},  // an unknown formula draws nothing
        {0.0, 0, 1.0, 3.0, ToleranceForm::Ecmc, 1.0},
        {0.0, 1, 0.0, 3.0, ToleranceForm::Eab, 3.0},
        {0.0, 1, 0.0, 0.0, ToleranceForm::None, 0.0},
    };
    for (const auto& c : cases) {
        m->tolerances[0] = c.own;
        m->tolerance_formula = c.formula;
        cc.tolerance_ecmc = c.ecmc;
        cc.tolerance_eab = c.eab;
        const DiagramTolerance t = diagram_tolerance(m.get(), cc);
        EXPECT_EQ(t.form, c.form);
        EXPECT_DOUBLE_EQ(t.value, c.value);
    }
}

TEST_F(Diagrams, AbMarksAreDifferencesFromTheStandard)
{
    SpectrumRecord* standard = add_coloured(MeasurementKind::Standard, u"Std", {50, 20, 30});
    SpectrumRecord* near = add_coloured(MeasurementKind::Sample, u"Near", {51, 22, 29});
    SpectrumRecord* far = add_coloured(MeasurementKind::Sample, u"Far", {50, 20, 30});
    ASSERT_TRUE(standard && near && far);
    // The Lab correction moves the far sample 200 units along a*.
    far->correction[1] = 200.0;
    Collections& c = collections();
    c.set_current_standard(standard);
    c.selection_add(near);
    c.selection_add(far);
    c.set_current_sample(far);

    const AbLayout g = ab_layout(600, 400, 30, 14, 0.0);
    const ColourConditions cc = current_colour_conditions();
    const AbContent content = ab_content(g, standard, far, c.selection(), cc);
    ASSERT_TRUE(content.has_standard);
    EXPECT_TRUE(content.hue_line);
    ASSERT_EQ(content.marks.size(), 2u);
    const Lab s = lab_of(standard), n = lab_of(near);
    const AbMark& m0 = content.marks[0];
    EXPECT_EQ(m0.label, u"Near");
    EXPECT_FALSE(m0.current);
    EXPECT_TRUE(m0.inside);
    EXPECT_NEAR(m0.d.a, n.a - s.a, 1e-9);
    EXPECT_NEAR(m0.x, g.x_of(n.a - s.a), 1e-9);
    EXPECT_NEAR(m0.y, g.y_of(n.b - s.b), 1e-9);
    EXPECT_NEAR(m0.lightness_y, g.lightness_y(n.L - s.L, true), 1e-9);
    // 200 units away: a dotted line from the centre that ends at the plot's right edge.
    const AbMark& m1 = content.marks[1];
    EXPECT_TRUE(m1.current);
    EXPECT_FALSE(m1.inside);
    EXPECT_NEAR(m1.d.a, 200.0, 0.01);
    EXPECT_NEAR(m1.x, g.x_of(141.0), 1e-6);
    EXPECT_NEAR(m1.y, g.cy, 1.0);

    // Without a standard the marks are the colours themselves, the strip from the bottom.
    const AbContent plain = ab_content(g, nullptr, near, c.selection(), cc);
    EXPECT_FALSE(plain.has_standard);
    ASSERT_FALSE(plain.marks.empty());
    EXPECT_NEAR(plain.marks[0].d.L, n.L, 1e-9);
    EXPECT_NEAR(plain.marks[0].lightness_y, g.lightness_y(n.L, false), 1e-9);
    EXPECT_TRUE(plain.outline.empty());
}

TEST_F(Diagrams, AbToleranceOutlineOnlyWhenItFits)
{
    SpectrumRecord* standard = add_coloured(MeasurementKind::Standard, u"Std", {60, -10, 25});
    ASSERT_TRUE(standard);
    Measurement& m = *standard->header.owner;
    const ColourConditions cc = current_colour_conditions();  // "Tolerance Ecmc" 1 by default
    Collections& c = collections();

    // The global ΔE CMC tolerance: an ellipse of 100 points with its lightness marks.
    const AbLayout g = ab_layout(600, 400, 30, 14, 1.0);
    AbContent content = ab_content(g, standard, nullptr, c.selection(), cc);
    EXPECT_EQ(content.tolerance.form, ToleranceForm::Ecmc);
    EXPECT_EQ(content.outline.size(), 100u);
    EXPECT_FALSE(content.outline_box);
    EXPECT_TRUE(content.lightness_extent);
    const double sl = cmc_weights(lab_of(standard)).sl;
    EXPECT_NEAR(content.extent_y_plus, g.lightness_y(sl, true), 1e-9);

    // The standard's own ΔE*ab tolerance: a circle and its bounding box.
    m.tolerances[0] = 3.0;
    m.tolerance_formula = 0;
    content = ab_content(g, standard, nullptr, c.selection(), cc);
    EXPECT_EQ(content.tolerance.form, ToleranceForm::Eab);
    ASSERT_EQ(content.outline.size(), 100u);
    EXPECT_TRUE(content.outline_box);
    EXPECT_NEAR(content.box.right - content.box.left, 6.0 * g.ppu_x, 1.5);
    EXPECT_NEAR(content.extent_y_minus, g.lightness_y(-3.0, true), 1e-9);

    // Too large for the plot at this zoom (R = 14.1): no outline, no lightness marks.
    m.tolerances[0] = 20.0;
    content = ab_content(g, standard, nullptr, c.selection(), cc);
    EXPECT_TRUE(content.outline.empty());
    EXPECT_FALSE(content.lightness_extent);

    // A tolerance of 0 with both settings 0: nothing at all.
    m.tolerances[0] = 0.0;
    ColourConditions none = cc;
    none.tolerance_ecmc = none.tolerance_eab = 0.0;
    content = ab_content(g, standard, nullptr, c.selection(), none);
    EXPECT_EQ(content.tolerance.form, ToleranceForm::None);
    EXPECT_TRUE(content.outline.empty());
    EXPECT_FALSE(content.lightness_extent);
    EXPECT_TRUE(lab_scene(standard, nullptr, c.selection(), none, 0.0).tolerance.empty());
}

TEST_F(Diagrams, AbStripsRunThroughTheirColours)
{
    const ColourConditions cc = current_colour_conditions();
    const std::vector<uint32_t> top = ab_top_strip(100, cc);
    ASSERT_EQ(top.size(), 100u);
    // Green at the left (-a), red at the right (+a).
    EXPECT_GT(top.front() >> 8 & 0xFF, top.front() >> 16);
    EXPECT_GT(top.back() >> 16, top.back() >> 8 & 0xFF);
    const std::vector<uint32_t> left = ab_left_strip(100, cc);
    EXPECT_GT(left.front() >> 16, left.front() & 0xFF);  // yellow (+b) at the top
    EXPECT_GT(left.back() & 0xFF, left.back() >> 16);    // blue at the bottom
    const std::vector<uint32_t> l = ab_lightness_strip(100, cc);
    EXPECT_EQ(l.back(), 0u);         // L = 0 at the bottom
    EXPECT_GT(l.front(), 0xF0F0F0u); // near L = 141 at the top
}

TEST(XyDiagram, SquareAndPointerReadoutClampedToTheUnitRange)
{
    const XyLayout g = xy_layout(500, 400, 20, 14);
    ASSERT_TRUE(g.usable());
    EXPECT_EQ(g.side, std::min(500 - g.left - 10, 400 - g.top - 14 - 8));
    const struct {
        int x, y;
        const char* text;
    } cases[] = {
        {g.left, g.top + g.side, "x = 0.00 y = 0.00"},
        {g.left + g.side, g.top, "x = 1.00 y = 1.00"},
        {-50, 10000, "x = 0.00 y = 0.00"},
        {10000, -50, "x = 1.00 y = 1.00"},
        {g.left + g.side / 2, g.top + g.side / 2, "x = 0.50 y = 0.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xy_pointer_readout(g, c.x, c.y), c.text);
    EXPECT_EQ(xy_pointer_readout(xy_layout(10, 10, 20, 14), 5, 5), "x = 0.00 y = 0.00");
}

TEST(XyDiagram, FillColourFromTheFixedMatrix)
{
    // x = y = 0: z = 1 gives R -31.4 (clamped to 0), G 2.618 (3), B 66.6 (67).
    EXPECT_EQ(xy_fill_colour(0.0, 0.0), 0x000343u);
    // x = 1: R 204.148, G -61 (0), B 3.5 (4).
    EXPECT_EQ(xy_fill_colour(1.0, 0.0), 0xCC0004u);
    // Far outside the locus every channel clamps to 255.
    EXPECT_EQ(xy_fill_colour(5.0, 5.0) >> 16, 0xFFu);
}

TEST(XyDiagram, RowSpansOfAPolygon)
{
    const std::vector<PlotPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(polygon_row_spans(square, 5), (std::vector<std::pair<int, int>>{{0, 10}}));
    EXPECT_TRUE(polygon_row_spans(square, 10).empty());
    EXPECT_TRUE(polygon_row_spans(square, -1).empty());
    // A notch from above leaves two runs on a row it crosses.
    const std::vector<PlotPoint> notched{{0, 0}, {4, 0}, {5, 6}, {6, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(polygon_row_spans(notched, 1).size(), 2u);
    EXPECT_TRUE(polygon_row_spans({}, 1).empty());
}

TEST_F(Diagrams, XyLocusAndMarks)
{
    const XyLayout g = xy_layout(500, 400, 20, 14);
    const ColourConditions cc = current_colour_conditions();
    const std::vector<PlotPoint> locus = xy_locus(g, cc.observer);
    ASSERT_GT(locus.size(), 50u);
    EXPECT_LE(locus.size(), 301u);
    for (size_t i = 1; i < locus.size(); ++i)
        EXPECT_FALSE(locus[i] == locus[i - 1]);
    // 400 nm lies near the violet corner (x ~ 0.17, y ~ 0.02), 700 nm at the red end (x ~ 0.73).
    EXPECT_NEAR(g.chroma_x(locus.front().x), 0.17, 0.02);
    EXPECT_NEAR(g.chroma_x(locus.back().x), 0.73, 0.02);
    // The whole locus is one region: a row through its middle has one run.
    EXPECT_EQ(polygon_row_spans(locus, static_cast<int>(g.y_of(0.4))).size(), 1u);

    SpectrumRecord* standard = add_coloured(MeasurementKind::Standard, u"Std", {55, 30, 10});
    SpectrumRecord* sample = add_coloured(MeasurementKind::Sample, u"Smp", {56, 28, 12});
    ASSERT_TRUE(standard && sample);
    Collections& c = collections();
    c.set_current_standard(standard);
    c.set_current_sample(sample);
    XyContent content = xy_content(standard, sample, c.selection(), cc);
    ASSERT_TRUE(content.white);
    EXPECT_NEAR(content.white_x, 0.3138, 0.002);  // D65 for the 10° observer
    EXPECT_NEAR(content.white_y, 0.3310, 0.002);
    ASSERT_EQ(content.marks.size(), 1u);
    EXPECT_TRUE(content.marks[0].current);
    EXPECT_EQ(content.marks[0].label, u"Smp");
    ASSERT_TRUE(content.has_standard);
    EXPECT_FALSE(content.quad);
    double x, y, Y;
    ASSERT_EQ(record_xyy(standard, x, y, Y, cc), 1);
    EXPECT_DOUBLE_EQ(content.standard.x, x);
    EXPECT_NE(content.standard_colour, 0u);

    // Tolerance points: the quadrilateral, and the mark at their mean.
    Measurement& m = *standard->header.owner;
    const double corners[4][2] = {{0.30, 0.30}, {0.34, 0.30}, {0.34, 0.34}, {0.30, 0.34}};
    for (int i = 0; i < 4; ++i)
        m.tolerance_points[i][0] = corners[i][0], m.tolerance_points[i][1] = corners[i][1];
    content = xy_content(standard, sample, c.selection(), cc);
    EXPECT_TRUE(content.quad);
    EXPECT_NEAR(content.standard.x, 0.32, 1e-12);
    EXPECT_NEAR(content.standard.y, 0.32, 1e-12);
}

TEST(LabScene, CameraFollowsTheMouse)
{
    Camera3d cam;
    camera_rotate(cam, 100, 50);
    EXPECT_NEAR(cam.azimuth, -kPi / 4 - kPi / 5, 1e-12);
    EXPECT_NEAR(cam.elevation, kPi / 4 + kPi / 10, 1e-12);
    camera_rotate(cam, 0, 10000);
    EXPECT_DOUBLE_EQ(cam.elevation, kPi / 2);
    camera_rotate(cam, 0, -100000);
    EXPECT_DOUBLE_EQ(cam.elevation, -kPi / 2);
    for (int i = 0; i < 50; ++i)
        camera_rotate(cam, -700, 0);
    EXPECT_LE(std::fabs(cam.azimuth), 2 * kPi);

    // The up direction stays a unit vector square to the view, even looking straight down.
    const Vec3 eye = camera_eye(cam), up = camera_up(cam);
    EXPECT_NEAR(std::hypot(up[0], up[1], up[2]), 1.0, 1e-12);
    EXPECT_NEAR(eye[0] * up[0] + eye[1] * up[1] + eye[2] * up[2], 0.0, 1e-9);

    Camera3d pan;
    camera_pan(pan, 10, 0, 400);
    const double moved = std::hypot(pan.pan[0], pan.pan[1], pan.pan[2]);
    EXPECT_NEAR(moved, 10 * 2 * 360 * std::tan(kPi / 8) / 400, 1e-9);
    EXPECT_NEAR(pan.pan[1], 0.0, 1e-12);  // a sideways drag keeps the height

    for (int i = 0; i < 10; ++i)
        camera_wheel(cam, 120);
    EXPECT_NEAR(cam.zoom, 0.5, 1e-12);
    camera_wheel(cam, 120 * 100);
    EXPECT_DOUBLE_EQ(cam.zoom, 3.0);
    EXPECT_DOUBLE_EQ(camera_scale(cam), 1000.0);
}

TEST(LabScene, IcosphereSubdividedThreeTimesLiesOnTheUnitSphere)
{
    EXPECT_EQ(unit_icosphere(0).size(), 60u);
    const std::vector<Vec3> sphere = unit_icosphere(3);
    EXPECT_EQ(sphere.size(), 20u * 64 * 3);
    for (const Vec3& v : sphere)
        ASSERT_NEAR(std::hypot(v[0], v[1], v[2]), 1.0, 1e-12);
}

TEST(LabScene, ToleranceBodyStretchedToTheCmcSemiAxes)
{
    ColourConditions cc;
    cc.cmc_tolerance_factor = 1.5;
    const Lab standard{50.0, 0.0, 40.0};  // hue 90°: chroma along +b, scene -z
    const CmcWeights w = cmc_weights(standard);
    // The l:c is the tolerance's own (the one the samples are judged by).
    const std::vector<Vec3> body =
        tolerance_body({.form = ToleranceForm::Ecmc, .value = 1.0, .cmc_l = 2.0, .cmc_c = 1.0}, standard, cc);
    ASSERT_EQ(body.size(), 3840u);
    double max_l = 0, max_b = 0, max_a = 0;
    for (const Vec3& v : body) {
        max_a = std::max(max_a, std::fabs(v[0]));
        max_l = std::max(max_l, std::fabs(v[1]));
        max_b = std::max(max_b, std::fabs(v[2]));
    }
    EXPECT_NEAR(max_l, w.sl * 2.0 * 1.5, 1e-9);
    EXPECT_NEAR(max_b, w.sc * 1.0 * 1.5, 1e-9);
    EXPECT_NEAR(max_a, w.sh * 1.5, 1e-9);

    const std::vector<Vec3> sphere = tolerance_body({ToleranceForm::Eab, 2.5}, standard, cc);
    for (const Vec3& v : sphere)
        ASSERT_NEAR(std::hypot(v[0], v[1], v[2]), 2.5, 1e-9);
    EXPECT_TRUE(tolerance_body({}, standard, cc).empty());
}

TEST_F(Diagrams, LabSceneCentresOnTheStandard)
{
    SpectrumRecord* standard = add_coloured(MeasurementKind::Standard, u"Std", {40, 10, -20});
    SpectrumRecord* sample = add_coloured(MeasurementKind::Sample, u"Smp", {42, 12, -18});
    ASSERT_TRUE(standard && sample);
    Collections& c = collections();
    c.selection_add(sample);
    const ColourConditions cc = current_colour_conditions();
    const Lab s = lab_of(standard), m = lab_of(sample);

    LabScene scene = lab_scene(standard, sample, c.selection(), cc, 1.0);
    ASSERT_EQ(scene.markers.size(), 2u);
    EXPECT_NEAR(scene.markers[0].at[0], m.a - s.a, 1e-9);
    EXPECT_NEAR(scene.markers[0].at[1], m.L - s.L, 1e-9);
    EXPECT_NEAR(scene.markers[0].at[2], -(m.b - s.b), 1e-9);
    EXPECT_EQ(scene.markers[0].label, "  Smp");
    EXPECT_TRUE(scene.markers[1].standard);
    EXPECT_EQ(scene.markers[1].at, (Vec3{0, 0, 0}));
    EXPECT_DOUBLE_EQ(scene.marker_size, 0.5);
    EXPECT_FALSE(scene.tolerance.empty());  // the global ΔE CMC tolerance
    EXPECT_NEAR(scene.axis_ends[1][0], 141.0 - s.a, 1e-9);

    // Without a standard the colours are absolute, lowered so that L = 70.5 is the centre.
    scene = lab_scene(nullptr, sample, c.selection(), cc, 0.0);
    ASSERT_EQ(scene.markers.size(), 1u);
    EXPECT_NEAR(scene.markers[0].at[1], m.L - 70.5, 1e-9);
    EXPECT_NEAR(scene.axis_ends[0][1], -0.5, 1e-12);
    EXPECT_TRUE(scene.tolerance.empty());
}

} // namespace
