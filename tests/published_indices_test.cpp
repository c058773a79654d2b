// Whiteness, tint, Kubelka–Munk strength, metamerism indices and the CMC tolerance ellipse against
// reference values that come from outside this program: a value quoted from a publication, or one
// worked independently (in double precision, with no code of this program) from the index's
// published definition and the published CIE tables. Each group names its source.
#include "colour/colour_conditions.h"
#include "colour/colour_selections.h"
#include "colour/delta_e.h"
#include "colour/illuminant.h"
#include "colour/metamerism.h"
#include "colour/observer.h"
#include "colour/strength.h"
#include "colour/tolerance.h"
#include "colour/whiteness.h"
#include "process_state.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The values of f(λ) on first..last by step nm.
template <typename F>
RecordFixture record_of(int first, int last, int step, F f)
{
    std::vector<double> v;
    for (int lambda = first; lambda <= last; lambda += step)
        v.push_back(f(static_cast<double>(lambda)));
    return make_record(first, last, step, v);
}

double gauss(double lambda, double centre, double width)
{
    const double d = (lambda - centre) / width;
    return std::exp(-d * d);
}

class PublishedIndices : public ::testing::Test {
protected:
    const ScopedColourState state_{true};
    ColourConditions cc;
    void SetUp() override
    {
        cc = current_colour_conditions();
        cc.weighting = Weighting::Sum;
        cc.illuminant = illuminant_by_name("CIE_D65");
        cc.mi_illuminant = illuminant_by_name("CIE_A");
        ASSERT_NE(cc.illuminant, nullptr);
        ASSERT_NE(cc.mi_illuminant, nullptr);
        ASSERT_NE(cc.d65, nullptr);
        ASSERT_NE(cc.c, nullptr);
    }
};

// A white with an optical brightener, 380..780 nm by 5 nm: a 0.86 plateau, a fluorescence peak
// at 440 nm and a falling violet end. Its reference values were worked from the CIE 1931 and CIE
// 1964 observers and the D65 and C tables (CIE 015:2018, ISO/CIE 11664-1/-2) taken at 5 nm,
// summed with k giving Y = 100 for the illuminant, and the CIE whiteness and tint formulas of
// CIE 015 (W = Y + 800(xn − x) + 1700(yn − y), T = 1000 or 900 (xn − x) − 650(yn − y)). The
// whites of those sums agree with the published white points to 3·10⁻⁵ (D65/2° xn, yn = 0.31272,
// 0.32903; D65/10° 0.31382, 0.33100; C/2° 0.31006, 0.31616).
TEST_F(PublishedIndices, CieWhitenessAndTintOfABrightenedWhite)
{
    const RecordFixture white = record_of(380, 780, 5, [](double l) {
        return 0.86 + 0.10 * gauss(l, 440, 25) - 0.20 * gauss(l, 380, 25);
    });
    const struct {
        const char* conditions;
        const Observer* observer;
        double w, t;  // Y = 86.14 and 86.30: W lies inside 40 < W < 5Y − 280, T inside ±3
    } cases[] = {
        {"D65/2", &observer_cie1931, 103.2457, -1.1599},
        {"D65/10", &observer_cie1964, 103.2772, -1.1445},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.conditions);
        cc.observer = c.observer;
        EXPECT_NEAR(cie_whiteness(white.r, cc), c.w, 5e-4);
        EXPECT_NEAR(cie_whiteness_unlimited(white.r, cc), c.w, 5e-4);
        EXPECT_NEAR(cie_tint(white.r, cc), c.t, 5e-4);
    }
    // ASTM E313 / ISO 11475 (D65/10°) and ISO 11476 (C/2°), whatever is current.
    cc.observer = &observer_cie1931;
    cc.illuminant = illuminant_by_name("CIE_A");
    EXPECT_NEAR(whiteness_d65_10(white.r, cc), 103.2772, 5e-4);
    EXPECT_NEAR(whiteness_c_2(white.r, cc), 103.8889, 5e-4);
}

// K/S = (1 − R)²/(2R): HunterLab, "The Kubelka-Monk Theory and K/S", Insight on Color 18 (7),
// 2008, works R = 55 % to K/S = 0.184. The strengths of a sample with a deeper absorption band
// than its standard were worked from that function and, for the weighted sum, x̄10 + ȳ10 + z̄10
// of the CIE 1964 observer (CIE 015:2018 table) at each wavelength.
TEST(PublishedStrength, KubelkaMunkAndStrengthSums)
{
    EXPECT_NEAR(kubelka_munk(0.55), 0.184, 5e-4);

    const RecordFixture standard =
        record_of(400, 700, 10, [](double l) { return 0.08 + 0.60 * std::pow((l - 550) / 150, 2); });
    const RecordFixture sample =
        record_of(400, 700, 10, [](double l) { return 0.05 + 0.62 * std::pow((l - 550) / 150, 2); });
    EXPECT_NEAR(strength_sum(standard.r, sample.r), 145.5205, 5e-4);
    EXPECT_NEAR(strength_wsum(standard.r, sample.r), 147.3996, 5e-4);
    EXPECT_NEAR(strength_at_wavelength(standard.r, sample.r, 550), 170.6049, 5e-4);
    EXPECT_NEAR(strength_at_wavelength(standard.r, sample.r, 450), 113.4775, 5e-4);
}

// A pair that differs by ΔE*ab 1.23 under D65 and 2.49 under A (CIE 1964 observer, 400..700 nm
// by 10 nm). Worked from the CIE tables as above and the CIELab formulas of CIE 015 (white of the
// same summation): DIN 6172's additive correction, |Δ(test) − Δ(reference)| in CIELab, and the
// multiplicative correction, where the standard's X, Y, Z under A are scaled by the sample-to-
// standard ratios under D65 before ΔE*ab is taken under A.
TEST_F(PublishedIndices, MetamerismIndicesOfAPairThatPartsUnderA)
{
    cc.observer = &observer_cie1964;
    const auto standard_of = [](double l) { return 0.30 + 0.25 * gauss(l, 520, 60); };
    const RecordFixture standard = record_of(400, 700, 10, standard_of);
    const RecordFixture sample = record_of(400, 700, 10, [&](double l) {
        return standard_of(l) + 0.04 * std::sin(2 * std::numbers::pi * (l - 400) / 120);
    });
    EXPECT_NEAR(metamerism_additive(sample.r, standard.r, cc), 1.74598, 5e-5);
    EXPECT_NEAR(metamerism_multiplicative(sample.r, standard.r, cc), 1.76554, 5e-5);
}

// CMC(l:c): Clarke, McDonald and Rigg, J. Soc. Dyers Colour. 100 (1984) 128, as in ISO 105-J03:
// SL = 0.040975 L/(1 + 0.01765 L), 0.511 below L = 16; SC = 0.0638 C/(1 + 0.0131 C) + 0.638;
// SH = SC (F T + 1 − F). The semi-axes of the CMC(2:1) ellipse of tolerance 1 (2 SL, SC, SH)
// were worked from them for standards in each branch of T and SL.
TEST_F(PublishedIndices, CmcEllipseSemiAxes)
{
    cc.cmc = {2.0, 1.0};
    cc.cmc_tolerance_factor = 1.0;
    cc.ellipse_projection = true;
    const struct {
        Lab standard;
        double sl, sc, sh;
    } cases[] = {
        {{60, 20, 30}, 1.194026, 2.200385, 0.813039},    // h 56°: T = 0.36 + |0.4 cos(h + 35°)|
        {{10, -10, -20}, 0.511, 1.741398, 1.194376},     // L < 16; h 243°: T = 0.56 + |0.2 cos(h + 168°)|
        {{50, -30, 5}, 1.088313, 2.025566, 1.511909},    // h 171°
        {{90, 1.5, -1.0}, 1.424667, 0.750363, 0.733609}, // nearly grey: F near 0, SH near SC
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.standard.L) + " " + std::to_string(c.standard.a) + " " +
                     std::to_string(c.standard.b));
        // Five points from −π by π/2: the third lies on the chroma axis, the fourth on the hue axis.
        std::array<OutlinePoint, 5> p{};
        ASSERT_EQ(cmc_tolerance_outline(p, 5, c.standard, c.standard, 1.0, cc), 5);
        const double h = std::atan2(c.standard.b, c.standard.a);
        EXPECT_NEAR(p[2][0], 2.0 * c.sl, 2e-6);
        EXPECT_NEAR(p[2][1], c.sc * std::cos(h), 2e-6);
        EXPECT_NEAR(p[2][2], c.sc * std::sin(h), 2e-6);
        EXPECT_NEAR(p[3][1], -c.sh * std::sin(h), 2e-6);
        EXPECT_NEAR(p[3][2], c.sh * std::cos(h), 2e-6);
    }
    // colour-science's documented CMC(2:1) example (colour.difference.delta_E_CMC) gives 172.70477129.
    const Lab reference{100, 21.57210357, 272.2281935}, other{100, 426.67945353, 72.39590835};
    EXPECT_NEAR(delta_e_cmc(reference, other, {2.0, 1.0}), 172.70477129, 1e-6);
}

} // namespace
