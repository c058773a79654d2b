// The a*b* diagram zoomed to the tolerance: the ΔE94 and ΔE2000 outlines traced numerically, the
// zoom that fits the outline and the samples, the tolerance forms of the standards and the globals,
// and the values overlay's column beside the plot.
#include "diagram_fixture.h"
#include "process_state.h"

#include "colour/delta_e.h"
#include "colour/tolerance_contour.h"
#include "display/ab_diagram.h"
#include "display/lab_scene.h"
#include "display/overlay_placement.h"

#include "measure/tolerance_set.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

struct ToleranceZoom : ::testing::Test {
    ScopedColourState colour{true};
    ScopedCollections collections_guard;
};

double de94(const Lab& s, const Lab& t) { return delta_e_94(&s, &t); }
double de00(const Lab& s, const Lab& t) { return delta_e_2000(&s, &t); }
double deab(const Lab& s, const Lab& t) { return delta_e_ab(&s, &t); }

} // namespace

TEST(ToleranceContour, EveryPointLiesOnTheToleranceOfItsFormula)
{
    struct Case {
        const char* name;
        double (*formula)(const Lab&, const Lab&);
        Lab standard;
        double tolerance;
    };
    const Case cases[] = {
        {"E94 saturated", de94, {50, 40, 30}, 1.0},
        {"E2000 saturated", de00, {50, 40, 30}, 1.0},
        {"E2000 blue", de00, {30, 10, -50}, 2.5},
        {"E2000 near grey", de00, {70, 0.5, -0.5}, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<OutlinePoint, 100> points{};
        ASSERT_EQ(delta_e_tolerance_outline(points, 100, c.standard, c.tolerance, c.formula), 100);
        EXPECT_EQ(points[99], points[0]);
        for (const OutlinePoint& p : points) {
            const Lab at{c.standard.L, c.standard.a + p[1], c.standard.b + p[2]};
            EXPECT_NEAR(c.formula(c.standard, at), c.tolerance, 1e-9);
        }
        const Lab up{c.standard.L + points[0][0], c.standard.a, c.standard.b};
        const Lab down{c.standard.L - points[0][0], c.standard.a, c.standard.b};
        // The extent is the farther reach: there ΔE is the tolerance, the other way at least it.
        const double de_up = c.formula(c.standard, up), de_down = c.formula(c.standard, down);
        EXPECT_NEAR(std::min(de_up, de_down), c.tolerance, 1e-9);
        EXPECT_GE(std::max(de_up, de_down), c.tolerance - 1e-9);
    }
}

TEST(ToleranceContour, ShapesAgreeWithTheFormulasWeights)
{
    // ΔE*ab traced this way is the circle of its radius.
    std::array<OutlinePoint, 37> circle{};
    ASSERT_EQ(delta_e_tolerance_outline(circle, 37, {50, 20, 10}, 2.0, deab), 37);
    for (const OutlinePoint& p : circle) {
        EXPECT_NEAR(std::hypot(p[1], p[2]), 2.0, 1e-9);
        EXPECT_NEAR(p[0], 2.0, 1e-9);
    }
    // ΔE94 of a saturated colour reaches along its chroma (here +a*) to about SC = 1 + 0.045 C and
    // across it to about SH = 1 + 0.015 C (C the mean chroma of the pair, near 50).
    std::array<OutlinePoint, 5> quarters{};  // 0°, 90°, 180°, 270°, back to 0°
    ASSERT_EQ(delta_e_tolerance_outline(quarters, 5, {50, 50, 0}, 1.0, de94), 5);
    EXPECT_NEAR(quarters[0][1], 1.0 + 0.045 * 51.6, 0.05);
    EXPECT_NEAR(quarters[1][2], 1.0 + 0.015 * 50, 0.05);
    // Nothing to trace: no tolerance, too few points, a formula without numbers.
    EXPECT_EQ(delta_e_tolerance_outline(quarters, 5, {50, 50, 0}, 0.0, de94), 0);
    EXPECT_EQ(delta_e_tolerance_outline(quarters, 1, {50, 50, 0}, 1.0, de94), 0);
    EXPECT_EQ(delta_e_tolerance_outline(quarters, 5, {50, 50, 0}, 1.0, [](const Lab&, const Lab&) { return NAN; }), 0);
}

TEST(DiagramToleranceForms, StandardsAndGlobalsNameTheirForm)
{
    MeasurementPtr m = measurement_new(MeasurementKind::Standard);
    struct Case {
        double own;
        int formula;
        double e2000, e94, ecmc, eab;
        ToleranceForm form;
        double value;
    };
    const Case cases[] = {
        {1.5, 2, 0, 0, 1, 0, ToleranceForm::E94, 1.5},
        {1.5, 3, 0, 0, 1, 0, ToleranceForm::E2000, 1.5},
        {0.0, 1, 0.8, 0.9, 1, 2, ToleranceForm::E2000, 0.8},  // the global order: E2000, E94, Ecmc, Eab
        {0.0, 1, 0.0, 0.9, 1, 2, ToleranceForm::E94, 0.9},
        {0.0, 1, 0.0, 0.0, 1, 2, ToleranceForm::Ecmc, 1.0},
    };
    for (const Case& c : cases) {
        m->tolerances[0] = c.own;
        m->tolerance_formula = c.formula;
        ColourConditions cc;
        cc.tolerance_e2000 = c.e2000, cc.tolerance_e94 = c.e94, cc.tolerance_ecmc = c.ecmc, cc.tolerance_eab = c.eab;
        const DiagramTolerance t = diagram_tolerance(m.get(), cc);
        EXPECT_EQ(t.form, c.form) << c.own << " " << c.formula;
        EXPECT_DOUBLE_EQ(t.value, c.value);
    }
    // The outline is the one the samples are judged by: a standard's stated l:c, else the global.
    ColourConditions cc;
    cc.cmc = {1.5, 1.0};
    m->tolerances[0] = 1.2;
    m->tolerance_formula = 1;
    EXPECT_EQ(diagram_tolerance(m.get(), cc).cmc_l, 1.5);
    ToleranceSet textile = tolerance_set(*m);
    textile.cmc_l = 2.0;
    set_tolerance_set(*m, textile);
    const DiagramTolerance t = diagram_tolerance(m.get(), cc);
    EXPECT_EQ(t.form, ToleranceForm::Ecmc);
    EXPECT_EQ(t.cmc_l, 2.0);
    EXPECT_EQ(t.cmc_c, 1.0);
}

TEST_F(ToleranceZoom, E2000OutlineIsDrawnAndTheZoomFitsOutlineAndSamples)
{
    SpectrumRecord* standard = add_coloured(MeasurementKind::Standard, u"Std", {55, 30, 20});
    SpectrumRecord* sample = add_coloured(MeasurementKind::Sample, u"Smp", {55.5, 30.8, 20.2});
    ASSERT_TRUE(standard && sample);
    Measurement& m = *standard->header.owner;
    m.tolerances[0] = 1.0;
    m.tolerance_formula = 3;
    Collections& c = collections();
    c.set_current_standard(standard);
    c.set_current_sample(sample);
    const ColourConditions cc = current_colour_conditions();

    // Fitted: the farthest of the outline's reach and the sample's differences, with the margin,
    // fills the half-range.
    const double zoom = ab_fit_zoom(standard, sample, c.selection(), cc);
    const Lab s = lab_of(standard), t = lab_of(sample);
    std::array<OutlinePoint, 100> points{};
    ASSERT_EQ(delta_e_tolerance_outline(points, 100, s, 1.0, de00), 100);
    double far = std::max({std::fabs(t.L - s.L), std::fabs(t.a - s.a), std::fabs(t.b - s.b), points[0][0]});
    for (const OutlinePoint& p : points)
        far = std::max({far, std::fabs(p[1]), std::fabs(p[2])});
    EXPECT_NEAR(ab_scale(zoom).range, kAbFitMargin * far, 1e-6);

    const AbLayout g = ab_layout(600, 400, 30, 14, zoom);
    const AbContent content = ab_content(g, standard, sample, c.selection(), cc);
    EXPECT_EQ(content.tolerance.form, ToleranceForm::E2000);
    EXPECT_EQ(content.outline.size(), 100u) << "at the fitted zoom the outline fits";
    EXPECT_TRUE(content.lightness_extent);
    ASSERT_EQ(content.marks.size(), 1u);
    EXPECT_TRUE(content.marks[0].inside);
    // The 3D body follows the same tolerance: every vertex ({Δa*, ΔL*, -Δb*} in the scene) on ΔE2000 = 1.
    EXPECT_FALSE(lab_scene(standard, sample, c.selection(), cc, 0.0).tolerance.empty());
    const std::vector<Vec3> body = tolerance_body({ToleranceForm::E2000, 1.0}, s, cc);
    ASSERT_FALSE(body.empty());
    for (const Vec3& v : body)
        EXPECT_NEAR(de00(s, {s.L + v[1], s.a + v[0], s.b - v[2]}), 1.0, 1e-9);

    // A sample far off widens the frame to hold it; without a standard the frame is the fixed one.
    SpectrumRecord* off = add_coloured(MeasurementKind::Sample, u"Off", {55, 30, 20});
    off->correction[2] = 40.0;
    c.selection_add(off);
    EXPECT_NEAR(ab_scale(ab_fit_zoom(standard, sample, c.selection(), cc)).range, kAbFitMargin * 40.0, 0.05);
    EXPECT_EQ(ab_fit_zoom(nullptr, sample, c.selection(), cc), 0.0);
    // Far beyond the fixed frame: the zoom stays at 0.
    off->correction[2] = 400.0;
    EXPECT_EQ(ab_fit_zoom(standard, sample, c.selection(), cc), 0.0);
}

TEST(OverlayPlacement, TheOverlayGetsAColumnBesideThePlot)
{
    const TextAdvance advance = [](std::u16string_view s) { return 10.0 * static_cast<double>(s.size()); };
    struct LineCase {
        std::u16string_view line;
        double width;
    };
    const LineCase lines[] = {
        {u"dEab", 40},
        {u"dEab:\t1.25", 100 + 40},        // the second cell starts at the first stop, 100
        {u"Lightness L*:\t\t50.0", 300 + 40},  // 130, then an empty cell at 200, the value at 300
        {u"", 0},
    };
    for (const LineCase& c : lines)
        EXPECT_DOUBLE_EQ(overlay_line_width(c.line, 100, advance), c.width) << std::string(c.line.begin(), c.line.end());

    struct ColumnCase {
        int view;
        double needed;
        int plot, x, width;
    };
    const ColumnCase columns[] = {
        {1000, 200, 788, 794, 200},  // 200 + 6 on each side
        {1000, 600, 600, 606, 388},  // at most 40 % of the view
        {1000, 0, 1000, 1000, 0},    // no overlay: the plot keeps the whole view
    };
    for (const ColumnCase& c : columns) {
        const OverlayColumn col = overlay_column(c.view, c.needed, 6);
        EXPECT_EQ(col.plot_width, c.plot) << c.needed;
        EXPECT_EQ(col.x, c.x) << c.needed;
        EXPECT_EQ(col.width, c.width) << c.needed;
    }
}
