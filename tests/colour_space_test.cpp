// Colour-space conversions and display colours that need no spectrum.
#include "colour/cielab.h"
#include "colour/colour_selections.h"
#include "process_state.h"
#include "colour/display_colour.h"
#include "colour/observer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

TEST(CieLab, RoundTripThroughXyzOnBothBranches)
{
    const double white[3] = {0.95047, 1.0, 1.08883};
    // Light, saturated, and dark colours whose ratios fall below 0.008856 (the linear branch).
    const Lab cases[] = {{100, 0, 0}, {61.47, 17.49, 11.89}, {50, -60, 70}, {30, 40, -80}, {5, 3, -2}, {1, -1, 1}};
    for (const Lab& lab : cases) {
        double xyz[3];
        lab_to_xyz(lab, white, xyz);
        const Lab back = xyz_to_lab(std::array<double, 6>{xyz[0], xyz[1], xyz[2], white[0], white[1], white[2]});
        EXPECT_NEAR(back.L, lab.L, 1e-4) << lab.L << " " << lab.a << " " << lab.b;
        EXPECT_NEAR(back.a, lab.a, 1e-4);
        EXPECT_NEAR(back.b, lab.b, 1e-4);
    }
}

TEST(CieLab, ThresholdTakesTheLinearBranch)
{
    // Y/Yn exactly 0.008856: (903.3·t + 16)/116 gives L = 903.3·t, not 116·t^(1/3) − 16.
    const Lab lab = xyz_to_lab(std::array<double, 6>{0.008856, 0.008856, 0.008856, 1, 1, 1});
    EXPECT_NEAR(lab.L, 903.3 * 0.008856, 1e-12);
    EXPECT_DOUBLE_EQ(lab.a, 0.0);
    // Just above: the cube root.
    const Lab above = xyz_to_lab(std::array<double, 6>{0.00886, 0.00886, 0.00886, 1, 1, 1});
    EXPECT_NEAR(above.L, 116.0 * std::cbrt(0.00886) - 16.0, 1e-12);
}

TEST(CieLab, ZeroWhiteGivesNotANumberNotInfinity)
{
    const Lab lab = xyz_to_lab(std::array<double, 6>{0.5, 0.5, 0.5, 0, 0, 0});
    EXPECT_TRUE(std::isnan(lab.L));
    EXPECT_TRUE(std::isnan(lab.a));
}

TEST(CieLab, HueAngleInDegrees)
{
    const struct {
        double a, b, h;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 90}, {-1, 0, 180}, {0, -1, 270}, {1, -1, 315}};
    for (const auto& c : cases)
        EXPECT_NEAR(hue_degrees(c.a, c.b), c.h, 1e-12) << c.a << "," << c.b;
}

TEST(Xyy, ChromaticityAndZeroSum)
{
    const Xyy c = xyz_to_xyy(0.2, 0.3, 0.5);
    EXPECT_DOUBLE_EQ(c.x, 0.2);
    EXPECT_DOUBLE_EQ(c.y, 0.3);
    EXPECT_DOUBLE_EQ(c.Y, 0.3);
    const Xyy black = xyz_to_xyy(0, 0, 0);
    EXPECT_TRUE(std::isnan(black.x) && std::isnan(black.y));
    EXPECT_EQ(black.Y, 0.0);
}

TEST(Din99, HueInRadiansAndPolarConsistency)
{
    // a = 1, b = −1: e > 0 and f < 0, so h99 lies just below 2π, in radians.
    const Din99 d = lab_to_din99({50, 1, -1});
    EXPECT_GT(d.h99, 3 * std::numbers::pi / 2);
    EXPECT_LT(d.h99, kTwoPi);
    EXPECT_NEAR(d.a99, d.C99 * std::cos(d.h99), 1e-12);
    EXPECT_NEAR(d.b99, d.C99 * std::sin(d.h99), 1e-12);
    EXPECT_NEAR(d.L99, 105.509 * std::log(1.79), 1e-12);

    const Din99 grey = lab_to_din99({100, 0, 0});
    EXPECT_EQ(grey.C99, 0.0);
    EXPECT_EQ(grey.h99, 0.0);
    EXPECT_NEAR(grey.L99, 100.0, 1e-3);  // the scale is chosen so that L = 100 stays near 100
}

TEST(Din99, WeightingFactorsScale)
{
    const Din99 plain = lab_to_din99({60, 20, 30});
    din99_weights() = {2.0, 1.0};
    const Din99 weighted = lab_to_din99({60, 20, 30});
    din99_weights() = {};
    EXPECT_NEAR(weighted.L99, plain.L99 / 2, 1e-12);
    EXPECT_NEAR(weighted.C99, plain.C99 / 2, 1e-12);
    EXPECT_DOUBLE_EQ(weighted.h99, plain.h99);
}

TEST(Hunter, WhiteGreyAndBlack)
{
    const Lab white = xyz_to_hunter(std::array<double, 6>{0.95, 1, 1.09, 0.95, 1, 1.09});
    EXPECT_DOUBLE_EQ(white.L, 100.0);
    EXPECT_NEAR(white.a, 0.0, 1e-12);
    EXPECT_NEAR(white.b, 0.0, 1e-12);
    // Factors 175 and 70 on the normalised components.
    const Lab c = xyz_to_hunter(std::array<double, 6>{0.5, 0.25, 0.1, 1, 1, 1});
    EXPECT_DOUBLE_EQ(c.L, 50.0);
    EXPECT_DOUBLE_EQ(c.a, 175.0 * 0.25 / 0.5);
    EXPECT_DOUBLE_EQ(c.b, 70.0 * 0.15 / 0.5);
    const Lab black = xyz_to_hunter(std::array<double, 6>{0, 0, 0, 1, 1, 1});
    EXPECT_EQ(black.L, 0.0);
    EXPECT_TRUE(std::isnan(black.a) && std::isnan(black.b));
}

TEST(DisplayColour, MatrixRoundingAndClamping)
{
    const double xyz[3] = {0.4, 0.3, 0.2};
    const auto rgb = xyz_to_display_rgb(xyz);
    EXPECT_NEAR(rgb[0], 826.316 * 0.4 - 391.97 * 0.3 - 127.126 * 0.2, 1e-9);
    EXPECT_NEAR(rgb[1], -247.163 * 0.4 + 478.382 * 0.3 + 10.5967 * 0.2, 1e-9);
    EXPECT_NEAR(rgb[2], 14.189 * 0.4 - 52.0266 * 0.3 + 269.592 * 0.2, 1e-9);
    EXPECT_EQ(xyz_to_display_rgb(nullptr), (std::array<double, 3>{0, 0, 0}));

    EXPECT_EQ(xyz_to_packed_colour(10, 10, 10), 0xFFFFFFu);
    EXPECT_EQ(xyz_to_packed_colour(0, 0, 0), 0u);
    EXPECT_EQ(xyz_to_packed_colour(NAN, 0, 0), 0u);
    // Only green positive and above 255; red and blue negative: clamped to 0x00FF00.
    EXPECT_EQ(xyz_to_packed_colour(0, 1, 0), 0x00FF00u);
    // Pure X: red 826 (255), green negative (0), blue 14.189 → 14.
    EXPECT_EQ(xyz_to_packed_colour(1, 0, 0), 0xFF000Eu);
}

TEST(DisplayColour, SpectralLocusAndSpectralLight)
{
    const ScopedColourState state;
    colour_selections().observer = &observer_cie1931;
    const LocusPoint p = spectral_locus_xy(555);  // published: x = 0.3374, y = 0.6588, ȳ = 1
    EXPECT_NEAR(p.x, 0.3374, 1e-4);
    EXPECT_NEAR(p.y, 0.6588, 1e-4);
    EXPECT_DOUBLE_EQ(p.ybar, 1.0);
    EXPECT_TRUE(std::isnan(spectral_locus_xy(900).x));
    EXPECT_EQ(spectral_colour(900), 0u);
    EXPECT_NE(spectral_colour(555), 0u);
    colour_selections().observer = nullptr;
    EXPECT_EQ(spectral_colour(555), 0u);
}

TEST(PseudoColour, GreyAndPureHues)
{
    const Lab grey{70, 0, 0};
    EXPECT_EQ(lab_pseudo_colour(&grey), (std::array<double, 3>{0.5, 0.5, 0.5}));
    // 0.5 × 255 = 127.5 rounds to the even 128.
    EXPECT_EQ(lab_pseudo_colour_ref(&grey), 0x808080u);
    // L/140 × 255 = 4.5 exactly: halves go to the even 4, not up to 5.
    const Lab dark{140 * 4.5 / 255, 0, 0};
    EXPECT_EQ(lab_pseudo_colour_ref(&dark), 0x040404u);
    EXPECT_EQ(lab_pseudo_colour(nullptr), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(lab_pseudo_colour_ref(nullptr), 0u);

    // L = 70 and C = 140: full saturation, base 0, top 1.
    const struct {
        Lab lab;
        std::array<double, 3> rgb;
    } cases[] = {
        {{70, 140, 0}, {1, 0, 0}},
        {{70, 0, 140}, {1, 1, 0}},    // 90°: both the first and second range give (1, 1, 0)
        {{70, -140, 0}, {0, 1, 0}},
        {{70, 0, -140}, {0, 0, 1}},
        {{70, 99, -99}, {1, 0, 1}},   // 315°
        {{150, 140, 0}, {1, 1, 1}},   // l clamps to 1 and s to 0
    };
    for (const auto& c : cases) {
        const auto rgb = lab_pseudo_colour(&c.lab);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], c.rgb[i], 1e-9) << c.lab.L << " " << c.lab.a << " " << c.lab.b << " #" << i;
    }
    const Lab red{70, 140, 0};
    EXPECT_EQ(lab_pseudo_colour_ref(&red), 0x0000FFu);  // red in the low byte
}

} // namespace
