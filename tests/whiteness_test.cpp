// Whiteness, yellowness and brightness of white materials: the perfect white diffuser against the
// published white points, the range limits of the CIE whiteness, the fixed reference illuminants
// and observers, and the spectral brightness sums.
#include "colour/brightness.h"
#include "colour/colour_conditions.h"
#include "colour/colour_selections.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "colour/whiteness.h"
#include "colour/yellowness.h"
#include "measure/measurement.h"
#include "process_state.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The shipped illuminants, D65 and 10° current, the D65 and C references in place.
class Whiteness : public ::testing::Test {
protected:
    const ScopedColourState state_{true};
    ColourConditions cc;
    void SetUp() override
    {
        cc = current_colour_conditions();
        ASSERT_NE(cc.illuminant, nullptr);
        ASSERT_NE(cc.d65, nullptr);
        ASSERT_NE(cc.c, nullptr);
    }
};

// Flat spectrum on the 5 nm grid of the CIE tables, 380..780 nm, so that the white is the published one.
RecordFixture flat(double value, int first = 380, int last = 780, int step = 5)
{
    return make_record(first, last, step, std::vector<double>((last - first) / step + 1, value));
}

TEST_F(Whiteness, PerfectWhiteDiffuserUnderEveryIlluminantAndObserver)
{
    const RecordFixture white = flat(1.0);
    for (Illuminant* ill : illuminant_list())
        for (const Observer* obs : observer_list()) {
            SCOPED_TRACE(std::string(ill->name) + " " + obs->name);
            cc.illuminant = ill;
            cc.observer = obs;
            EXPECT_NEAR(cie_whiteness(white.r, cc), 100.0, 1e-9);
            EXPECT_NEAR(cie_whiteness_unlimited(white.r, cc), 100.0, 1e-9);
            EXPECT_NEAR(cie_tint(white.r, cc), 0.0, 1e-9);
        }
    EXPECT_NEAR(whiteness_d65_10(white.r, cc), 100.0, 1e-9);
    EXPECT_NEAR(whiteness_c_2(white.r, cc), 100.0, 1e-9);
    EXPECT_NEAR(gost16873_whiteness(white.r, cc), 100.0, 1e-9);
    // Berger from the published white of C/2°: X = 98.074, Z = 118.232.
    EXPECT_NEAR(berger_whiteness(white.r, cc), 100.0 * (1.0 + 0.3018 * 1.18232 - 0.3831 * 0.98074), 0.01);
}

TEST_F(Whiteness, YellownessOfThePerfectWhite)
{
    const RecordFixture white = flat(1.0);
    // The E313-00 coefficients are the white points' ratios to four or five digits: the perfect
    // white is not yellow (coefficients of the other field or illuminant would give 1 or more).
    const struct {
        const char* illuminant;
        const Observer* observer;
    } e313_00[] = {{"CIE_D65", &observer_cie1931}, {"CIE_D65", &observer_cie1964},
                   {"CIE_C", &observer_cie1931},   {"CIE_C", &observer_cie1964}};
    for (const auto& c : e313_00) {
        SCOPED_TRACE(std::string(c.illuminant) + " " + c.observer->name);
        cc.illuminant = illuminant_by_name(c.illuminant);
        cc.observer = c.observer;
        EXPECT_NEAR(yellowness_e313_00(white.r, cc), 0.0, 0.05);
    }
    // E313-73 and D1925 under C/2° from its published white (98.074, 100, 118.232).
    EXPECT_NEAR(yellowness_e313_73(white.r, cc), 100.0 * (1.0 - 0.847 * 1.18232), 0.01);
    EXPECT_NEAR(yellowness_d1925(white.r, cc), 100.0 * (1.28 * 0.98074 - 1.06 * 1.18232), 0.01);
}

TEST_F(Whiteness, LimitedWhitenessAgainstTheUnlimitedForm)
{
    // W from the record's own colour block: 100·Y + 800·(xn − x) + 1700·(yn − y).
    const auto raw = [&](const SpectrumRecord* r) {
        SpectrumRecord copy = *r;
        record_colour_compute(&copy, cc);
        const double* c = copy.colour.data();
        const double xn = c[kXn] / (c[kXn] + 1.0 + c[kZn]), yn = 1.0 / (c[kXn] + 1.0 + c[kZn]);
        return 100.0 * c[kY] + 800.0 * (xn - c[kx]) + 1700.0 * (yn - c[ky]);
    };
    const struct {
        const char* what;
        std::vector<double> values;  // 400..700 nm by 10 nm
        bool limited_shown;
    } cases[] = {
        {"bluish white", ramp(31, 0.98, -0.004), true},   // W above 100, below 5·Y% − 280
        {"grey, W above 5Y - 280", std::vector<double>(31, 0.5), false},
        {"yellowish, W below 40", ramp(31, 0.5, 0.015), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RecordFixture f = make_record(400, 700, 10, c.values);
        const double w = cie_whiteness_unlimited(f.r, cc);
        EXPECT_NEAR(w, raw(f.r), 1e-9);
        if (c.limited_shown)
            EXPECT_NEAR(cie_whiteness(f.r, cc), w, 1e-12);
        else
            EXPECT_TRUE(std::isnan(cie_whiteness(f.r, cc))) << "W = " << w;
    }
}

TEST_F(Whiteness, TintFactorFollowsTheObserverAndLimitsTheRange)
{
    const RecordFixture f = make_record(400, 700, 10, ramp(31, 0.90, 0.001));  // slightly greenish-yellow
    const auto tint_with = [&](const Observer* obs) {
        cc.observer = obs;
        SpectrumRecord copy = *f.r;
        record_colour_compute(&copy, cc);
        const double* c = copy.colour.data();
        const double xn = c[kXn] / (c[kXn] + 1.0 + c[kZn]), yn = 1.0 / (c[kXn] + 1.0 + c[kZn]);
        return std::pair{xn - c[kx], yn - c[ky]};
    };
    const auto [dx10, dy10] = tint_with(&observer_cie1964);
    EXPECT_NEAR(cie_tint(f.r, cc), 900.0 * dx10 - 650.0 * dy10, 1e-9);
    const auto [dx2, dy2] = tint_with(&observer_cie1931);
    EXPECT_NEAR(cie_tint(f.r, cc), 1000.0 * dx2 - 650.0 * dy2, 1e-9);
    // A strongly coloured sample is outside −3 < T < 3.
    const RecordFixture green = make_record(400, 700, 10, ramp(31, 0.1, 0.0));
    for (int i = 8; i < 18; ++i)
        green.r->values[i] = 0.8;
    EXPECT_TRUE(std::isnan(cie_tint(green.r, cc)));
}

TEST_F(Whiteness, FixedReferencesAndMissingInputs)
{
    const RecordFixture white = flat(1.0);
    // An illuminant other than D65 or C: no E313-00 yellowness, while D1925 keeps using C.
    cc.illuminant = illuminant_by_name("CIE_A");
    EXPECT_TRUE(std::isnan(yellowness_e313_00(white.r, cc)));
    EXPECT_FALSE(std::isnan(yellowness_d1925(white.r, cc)));
    // The fixed-reference indices ignore the current illuminant and observer.
    cc.observer = &observer_cie1931;
    EXPECT_NEAR(whiteness_d65_10(white.r, cc), 100.0, 1e-9);

    // No C reference: Berger is 0, the C-based indices are not available.
    ColourConditions no_c = cc;
    no_c.c = nullptr;
    EXPECT_EQ(berger_whiteness(white.r, no_c), 0.0);
    EXPECT_TRUE(std::isnan(whiteness_c_2(white.r, no_c)));
    EXPECT_TRUE(std::isnan(yellowness_e313_73(white.r, no_c)));
    EXPECT_TRUE(std::isnan(yellowness_d1925(white.r, no_c)));
    // No D65 reference: GOST 16873 is not available, and 0 without a record.
    ColourConditions no_d65 = cc;
    no_d65.d65 = nullptr;
    EXPECT_TRUE(std::isnan(gost16873_whiteness(white.r, no_d65)));
    EXPECT_TRUE(std::isnan(whiteness_d65_10(white.r, no_d65)));
    EXPECT_EQ(gost16873_whiteness(nullptr, cc), 0.0);
    EXPECT_EQ(berger_whiteness(nullptr, cc), 0.0);
    for (double v : {cie_whiteness(nullptr, cc), cie_tint(nullptr, cc), yellowness_e313_00(nullptr, cc),
                     brightness_r457(nullptr), mean_reflectance_400_700(nullptr)})
        EXPECT_TRUE(std::isnan(v));
    // A black record has Y = 0: the yellowness indices divide by it and are not available.
    const RecordFixture black = flat(0.0);
    cc.illuminant = illuminant_by_name("CIE_D65");
    EXPECT_TRUE(std::isnan(yellowness_e313_00(black.r, cc)));
    EXPECT_TRUE(std::isnan(yellowness_d1925(black.r, cc)));
}

TEST_F(Whiteness, BrightnessSumsOfFlatAndExtrapolatedSpectra)
{
    const RecordFixture half = make_record(400, 700, 10, std::vector<double>(31, 0.5));
    EXPECT_NEAR(brightness_r457(half.r), 50.0, 1e-9);            // weights sum to 100
    EXPECT_NEAR(brightness_gost30113(half.r), 0.5 * 88.88, 1e-9);  // 430..480 nm only
    EXPECT_NEAR(mean_reflectance_400_700(half.r), 50.0, 1e-9);

    // Measured from 420 nm, falling towards short wavelengths: 410 nm is extrapolated along the
    // first segment, 400 nm would be negative and counts as 0.
    std::vector<double> v = ramp(29, 0.05, 0.03);  // 420..700 nm: 0.05, 0.08, ...
    const RecordFixture short_range = make_record(420, 700, 10, v);
    const double r410 = 0.05 - 0.03;
    double expected = 1.43 * r410;
    const double weights[] = {3.885, 7.364, 12.295, 17.609, 21.345, 18.933, 11.334, 4.333, 1.195, 0.064};
    for (int i = 0; i < 10; ++i)
        expected += weights[i] * v[i];
    EXPECT_NEAR(brightness_r457(short_range.r), expected, 1e-12);
}

} // namespace
