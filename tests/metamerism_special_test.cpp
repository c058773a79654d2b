// Metamerism indices, effect-finish values, RMSD, the ISO 105 colour-fastness grades, the Hunter
// tomato scores and the EN 410 glazing values.
#include "colour/colour_conditions.h"
#include "colour/colour_fastness.h"
#include "colour/effect_colour.h"
#include "colour/en410.h"
#include "colour/hunter_tomato.h"
#include "colour/illuminant.h"
#include "colour/metamerism.h"
#include "colour/multi_angle.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "colour/rmsd.h"
#include "measure/measurement.h"
#include "process_state.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class Special : public ::testing::Test {
protected:
    const ScopedColourState state_{true};
    ColourConditions cc;
    void SetUp() override
    {
        cc = current_colour_conditions();
        ASSERT_NE(cc.illuminant, nullptr);
        ASSERT_NE(cc.mi_illuminant, nullptr);
        ASSERT_NE(cc.d65, nullptr);
    }
};

std::vector<double> bluish()
{
    std::vector<double> v(31);
    for (int i = 0; i < 31; ++i)
        v[i] = 0.2 + 0.5 * std::exp(-std::pow((i - 8) / 6.0, 2));
    return v;
}

TEST_F(Special, MetamerismOfMatchingAndScaledPairs)
{
    const RecordFixture standard = make_record(400, 700, 10, bluish());
    const RecordFixture same = make_record(400, 700, 10, bluish());
    EXPECT_NEAR(metamerism_additive(same.r, standard.r, cc), 0.0, 1e-12);
    EXPECT_NEAR(metamerism_multiplicative(same.r, standard.r, cc), 0.0, 1e-12);

    // A sample that is the standard at 80 %: the multiplicative correction takes the scale out
    // under both illuminants, the additive one only approximately.
    std::vector<double> scaled = bluish();
    for (double& v : scaled)
        v *= 0.8;
    const RecordFixture darker = make_record(400, 700, 10, scaled);
    EXPECT_NEAR(metamerism_multiplicative(darker.r, standard.r, cc), 0.0, 1e-9);
    EXPECT_GT(metamerism_additive(darker.r, standard.r, cc), 0.01);

    // A different spectrum of about the same colour under D65 parts from it under A.
    std::vector<double> other = bluish();
    for (int i = 0; i < 31; ++i)
        other[i] += 0.05 * std::sin(i * 0.6);
    const RecordFixture metamer = make_record(400, 700, 10, other);
    EXPECT_GT(metamerism_additive(metamer.r, standard.r, cc), 0.0);

    // Not available when the test illuminant is the reference, or either is missing.
    ColourConditions same_illuminant = cc;
    same_illuminant.mi_illuminant = cc.illuminant;
    ColourConditions no_mi = cc;
    no_mi.mi_illuminant = nullptr;
    for (const ColourConditions* c : {&same_illuminant, &no_mi}) {
        EXPECT_TRUE(std::isnan(metamerism_additive(metamer.r, standard.r, *c)));
        EXPECT_TRUE(std::isnan(metamerism_multiplicative(metamer.r, standard.r, *c)));
    }
    EXPECT_TRUE(std::isnan(metamerism_additive(nullptr, standard.r, cc)));
}

TEST(MultiAngle, AngleClassesComparedInSinglePrecision)
{
    const struct {
        double angle;
        AngleClass expected;
    } cases[] = {
        {15.0, AngleClass::Low},     {29.9, AngleClass::Low},       {30.0, AngleClass::Middle},
        {29.999999999, AngleClass::Middle},  // rounds to 30 in single precision
        {45.0, AngleClass::Middle},  {89.99, AngleClass::Middle},   {90.0, AngleClass::High},
        {110.0, AngleClass::High},   {-15.0, AngleClass::Low},
    };
    for (const auto& c : cases)
        EXPECT_EQ(angle_class(c.angle), c.expected) << c.angle;
}

// A multi-angle specimen: one single-angle record per angle, lighter at low angles.
MeasurementPtr effect_specimen(std::initializer_list<double> angles, double scale = 1.0)
{
    MeasurementPtr m = make_measurement(400, 700, 10);
    for (double a : angles) {
        SpectrumRecord* r = spectrum_add(*m, -1, nullptr);
        r->geometry = TT_GEOMETRY_ANGLE;
        r->angle = a;
        const std::vector<double> v = bluish();
        for (int i = 0; i < 31; ++i)
            r->values[i] = std::min(1.0, scale * v[i] * (1.5 - a / 150.0));
        r->point_count = 31;
    }
    return m;
}

TEST_F(Special, FlopIndexAndVciNeedAllThreeAngleClasses)
{
    MeasurementPtr full = effect_specimen({15, 45, 110});
    const double fi = flop_index(full->spectra[0], cc);
    // From the L* the call wrote into the three blocks.
    const double l15 = full->spectra[0]->colour[kL], l45 = full->spectra[1]->colour[kL],
                 l110 = full->spectra[2]->colour[kL];
    ASSERT_GT(l15, l110);
    EXPECT_NEAR(fi, 2.69 * std::pow(l15 - l110, 1.11) / std::pow(l45, 0.86), 1e-12);
    MeasurementPtr same = effect_specimen({15, 45, 110});
    EXPECT_NEAR(visual_colour_index(full->spectra[0], same->spectra[0], cc), 0.0, 1e-12);
    MeasurementPtr darker = effect_specimen({15, 45, 110}, 0.9);
    EXPECT_GT(visual_colour_index(full->spectra[0], darker->spectra[0], cc), 0.0);

    MeasurementPtr two = effect_specimen({15, 45});
    EXPECT_EQ(flop_index(two->spectra[0], cc), -1.0);
    EXPECT_EQ(visual_colour_index(full->spectra[0], two->spectra[0], cc), -1.0);
    EXPECT_EQ(flop_index(nullptr, cc), -1.0);
}

TEST_F(Special, EffectDifferenceAndMultiAngleRmsdPairRecordsByAngle)
{
    MeasurementPtr standard = effect_specimen({15, 45, 110});
    MeasurementPtr same = effect_specimen({110, 45, 15});
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(delta_e_effect(standard->spectra[0], same->spectra[i], cc), 0.0, 1e-12);
    EXPECT_NEAR(delta_e_effect_total(standard->spectra[0], same->spectra[0], cc), 0.0, 1e-12);
    EXPECT_NEAR(rmsd_multi_angle(standard->spectra[0], same->spectra[0]), 0.0, 1e-15);

    // Darker at every angle: the total is the root mean square of the three single-angle values.
    MeasurementPtr darker = effect_specimen({15, 45, 110, 25}, 0.95);
    double squares = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double d = delta_e_effect(standard->spectra[0], darker->spectra[i], cc);
        EXPECT_GT(d, 0.0);
        squares += d * d;
    }
    EXPECT_NEAR(delta_e_effect_total(standard->spectra[0], darker->spectra[0], cc), std::sqrt(squares / 3), 1e-12);
    // No standard record at 25°, and no angle pair at all: -1.
    EXPECT_EQ(delta_e_effect(standard->spectra[0], darker->spectra[3], cc), -1.0);
    MeasurementPtr other_angles = effect_specimen({20, 60});
    EXPECT_EQ(delta_e_effect_total(standard->spectra[0], other_angles->spectra[0], cc), -1.0);
    EXPECT_EQ(rmsd_multi_angle(standard->spectra[0], other_angles->spectra[0]), -1.0);
    // A sample that is not single-angle has no effect difference.
    darker->spectra[0]->geometry = TT_GEOMETRY_SPIN;
    EXPECT_EQ(delta_e_effect(standard->spectra[0], darker->spectra[0], cc), -1.0);
}

TEST(Rmsd, AgainstItselfAndAConstantOffset)
{
    const RecordFixture a = make_record(400, 700, 10, bluish());
    EXPECT_EQ(rmsd(a.r, a.r), 0.0);
    std::vector<double> shifted = bluish();
    for (double& v : shifted)
        v += 0.1;
    const RecordFixture b = make_record(400, 700, 10, shifted);
    EXPECT_NEAR(rmsd(a.r, b.r), 0.1, 1e-12);
    // The second record is read at the first one's wavelengths: 405 nm between its points.
    const RecordFixture fine = make_record(400, 700, 5, std::vector<double>(61, 0.5));
    const RecordFixture coarse = make_record(400, 700, 10, ramp(31, 0.5, 0.0));
    EXPECT_NEAR(rmsd(fine.r, coarse.r), 0.0, 1e-15);
    EXPECT_TRUE(std::isnan(rmsd(nullptr, a.r)));
}

TEST(ColourFastness, Iso105A05GradeBoundaries)
{
    const struct {
        double delta_ef, grade;
    } cases[] = {
        {0.0, 5.0},  {0.3999, 5.0}, {0.4, 4.5},  {1.2499, 4.5}, {1.25, 4.0},  {2.1, 3.5},
        {2.95, 3.0}, {4.0999, 3.0}, {4.1, 2.5},  {5.8, 2.0},    {8.2, 1.5},   {11.5999, 1.5},
        {11.6, 1.0}, {40.0, 1.0},   {kNaN, kNaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta_ef);
        const double g = iso105_a05_grade_of(c.delta_ef);
        if (std::isnan(c.grade))
            EXPECT_TRUE(std::isnan(g));
        else
            EXPECT_EQ(g, c.grade);
    }
}

TEST(ColourFastness, Iso105A05DifferenceOfLightnessAndNeutralColours)
{
    // Only lightness differs: ΔEF = |ΔL|. Near-neutral hue shift: D, T vanish and ΔEF = ΔE*ab.
    const LabCh s{50, 0, 0, 0, 0}, t{53, 0, 0, 0, 0};
    EXPECT_NEAR(iso105_a05_delta_e(s, t), 3.0, 1e-12);
    const LabCh grey{60, 1, 0, 1, 0}, greyer{60, 0, 1, 1, 90};
    EXPECT_NEAR(iso105_a05_delta_e(grey, greyer), std::sqrt(2.0), 1e-3);
    // Identical colours.
    const LabCh red{40, 50, 20, std::hypot(50.0, 20.0), std::atan2(20.0, 50.0) * 180 / M_PI};
    EXPECT_EQ(iso105_a05_delta_e(red, red), 0.0);
    EXPECT_EQ(iso105_a05_grade_of(iso105_a05_delta_e(red, red)), 5.0);
}

TEST(ColourFastness, Iso105A04StainingScale)
{
    // ΔEGS = ΔE − 0.4·√(Δa² + Δb²); the rating switches to the linear form above 4.
    const Lab s{80, 0, 0};
    const struct {
        Lab sample;
        double egs;
    } cases[] = {
        {{80, 0, 0}, 0.0},
        {{76, 0, 0}, 4.0},                         // lightness only
        {{80, 3, 4}, 5.0 - 0.4 * 5.0},             // chroma only
        {{68, 3, 4}, std::sqrt(169.0) - 0.4 * 5.0},
    };
    for (const auto& c : cases) {
        const double egs = iso105_a04_delta_e(s, c.sample);
        EXPECT_NEAR(egs, c.egs, 1e-12);
        const double ssr = 6.1 - 1.45 * std::log(c.egs);
        EXPECT_NEAR(iso105_a04_grade_of(egs), ssr > 4 ? 5.0 - 0.23 * c.egs : ssr, 1e-12);
    }
    EXPECT_EQ(iso105_a04_grade_of(0.0), 5.0);
    EXPECT_TRUE(std::isnan(iso105_a04_grade_of(kNaN)));
}

TEST(HunterTomato, ScoresAndZeroDivisors)
{
    EXPECT_NEAR(hunter_tomato_score(25, 30, 15, TomatoScore::FTCI), 100 * (21.6 / 25 - 7.5 * 15 / (25.0 * 30)), 1e-12);
    EXPECT_NEAR(hunter_tomato_score(25, 30, 15, TomatoScore::Tab), 2.0, 1e-15);
    EXPECT_NEAR(hunter_tomato_score(25, 30, 15, TomatoScore::TJS), 0.989 * 30 + 25.936 - 1.787 * 15, 1e-12);
    EXPECT_TRUE(std::isnan(hunter_tomato_score(25, 0, 15, TomatoScore::FTCI)));
    EXPECT_TRUE(std::isnan(hunter_tomato_score(0, 30, 15, TomatoScore::FTCI)));
    EXPECT_TRUE(std::isnan(hunter_tomato_score(25, 30, 0, TomatoScore::Tab)));
    EXPECT_TRUE(std::isnan(hunter_tomato_score(nullptr, TomatoScore::TSS)));
}

// A transmittance record on 280..780 nm by 5 nm with values from f(λ).
template <typename F>
RecordFixture glass(F f, int type = TT_SPECTRUM_TRANSMITTANCE)
{
    std::vector<double> v;
    for (int l = 280; l <= 780; l += 5)
        v.push_back(f(l));
    RecordFixture r = make_record(280, 780, 5, v);
    r.r->spectrum_type = type;
    return r;
}

TEST_F(Special, En410OfClearAndTintedGlass)
{
    const RecordFixture clear = glass([](int) { return 0.8; });
    EXPECT_NEAR(en410_light_transmittance(clear.r), 80.0, 1e-9);
    EXPECT_NEAR(en410_uv_transmittance(clear.r), 80.0, 1e-9);
    EXPECT_TRUE(std::isnan(en410_light_reflectance(clear.r)));  // not a reflectance
    // A flat transmittance leaves D65 as it is: every sample keeps its tabulated colour, to the
    // rounding of the constants (Ra shows as 100). The figures here and for the ramp below come from
    // a separate computation of the same procedure on the CIE tables (D65, CIE 1931, TCS01-08).
    const double ra_flat = en410_colour_rendering(clear.r, cc);
    EXPECT_EQ(std::lround(ra_flat), 100);
    EXPECT_NEAR(ra_flat, 99.63344452438093, 1e-9);
    const RecordFixture ramped = glass([](int l) { return 0.3 + 0.5 * (l - 280) / 500.0; });
    EXPECT_NEAR(en410_colour_rendering(ramped.r, cc), 90.0616636735252, 1e-9);

    // Glass that turns D65 into illuminant A renders the samples worse.
    const Illuminant* a = illuminant_by_name("CIE_A");
    ASSERT_NE(a, nullptr);
    const RecordFixture amber = glass(
        [&](int l) { return 0.5 * illuminant_value_at(a, l) / illuminant_value_at(cc.d65, l) / 2.0; });
    const double ra_amber = en410_colour_rendering(amber.r, cc);
    EXPECT_LT(ra_amber, ra_flat - 5.0);

    const RecordFixture mirror = glass([](int) { return 0.3; }, TT_SPECTRUM_REFLECTANCE);
    EXPECT_NEAR(en410_light_reflectance(mirror.r), 30.0, 1e-9);
    EXPECT_TRUE(std::isnan(en410_light_transmittance(mirror.r)));
    EXPECT_TRUE(std::isnan(en410_uv_transmittance(mirror.r)));
    EXPECT_TRUE(std::isnan(en410_colour_rendering(mirror.r, cc)));

    // No D65 reference, or a grid step of 0: not available.
    ColourConditions no_d65 = cc;
    no_d65.d65 = nullptr;
    EXPECT_TRUE(std::isnan(en410_colour_rendering(clear.r, no_d65)));
    RecordFixture broken = glass([](int) { return 0.8; });
    broken.m->step = 0;
    EXPECT_TRUE(std::isnan(en410_light_transmittance(broken.r)));
    EXPECT_TRUE(std::isnan(en410_colour_rendering(broken.r, cc)));
}

} // namespace
