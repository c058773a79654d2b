// ASTM E308 weighting: the tables against the plain sum at 1 nm and against the published Table 6
// factors, their normalisation and folding, and the white they give under the colour conditions.
#include "colour/e308_weights.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "colour/tristimulus.h"
#include "colour/weighting_table.h"
#include "measure/measurement.h"
#include "process_state.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr Weighting kE308[] = {Weighting::E308Table5, Weighting::E308Table6};
constexpr Weighting kAllModes[] = {Weighting::Sum, Weighting::E308Table5, Weighting::E308Table6};

// A smooth reflectance with some shape at every wavelength of the grid.
std::vector<double> smooth(const WavelengthGrid& g, double centre)
{
    std::vector<double> v(g.points());
    for (int i = 0; i < g.points(); ++i) {
        const double d = (static_cast<double>(g.wavelength(i)) - centre) / 90.0;
        v[i] = 0.15 + 0.7 * std::exp(-d * d);
    }
    return v;
}

TEST(E308Weighting, AtOneNanometreEveryModeIsThePlainSum)
{
    const ScopedColourState state(true);
    const WavelengthGrid g{360, 830, 1};
    RecordFixture f = make_record(g.first, g.last, g.step, smooth(g, 600.0));
    for (const char* name : {"CIE_D65", "CIE_A", "CIE_F11"}) {
        const Illuminant* ill = illuminant_by_name(name);
        ASSERT_NE(ill, nullptr) << name;
        for (const Observer* obs : {&observer_cie1931, &observer_cie1964}) {
            TristimulusBlock plain;
            tristimulus_block(f.r, ill, obs, plain, Weighting::Sum);
            for (Weighting w : kE308) {
                TristimulusBlock weighted;
                ASSERT_TRUE(tristimulus_block(f.r, ill, obs, weighted, w));
                for (int k = 0; k < 6; ++k)
                    EXPECT_NEAR(weighted[k], plain[k], 1e-12 * std::fabs(plain[k]))
                        << name << " " << obs->name << " mode " << static_cast<int>(w) << " value " << k;
            }
        }
    }
}

TEST(E308Weighting, YWeightsSumTo100ForEveryIntervalAndRange)
{
    const ScopedColourState state(true);
    const Illuminant* d50 = illuminant_by_name("CIE_D50");
    ASSERT_NE(d50, nullptr);
    struct Range {
        int first, last;
    };
    // Full, common and truncated ranges, some not on the observer's 360 nm grid, one beyond it.
    const Range ranges[] = {{360, 830}, {400, 700}, {380, 780}, {385, 725}, {420, 680}, {340, 900}};
    for (const Range& r : ranges)
        for (int step = 1; step <= 20; ++step)
            for (Weighting w : kE308)
                for (const Observer* obs : {&observer_cie1931, &observer_cie1964}) {
                    const WavelengthGrid g{r.first, r.first + (r.last - r.first) / step * step, step};
                    const WeightingTable* t = weighting_table(d50, obs, g, w);
                    ASSERT_NE(t, nullptr);
                    const double sum = std::accumulate(t->wy, t->wy + t->points, 0.0);
                    EXPECT_NEAR(sum, 100.0, 1e-9) << r.first << "-" << g.last << " by " << step;
                    EXPECT_NEAR(t->k, 100.0, 1e-9);
                }
}

TEST(E308Weighting, PerfectWhiteIsLightness100InEveryMode)
{
    const ScopedColourState state(true);
    ColourConditions cc = current_colour_conditions();
    ASSERT_NE(cc.illuminant, nullptr);
    const WavelengthGrid grids[] = {{400, 700, 10}, {380, 680, 10}, {360, 780, 5}, {400, 700, 20}, {405, 695, 15}};
    for (const WavelengthGrid& g : grids)
        for (Weighting w : kAllModes)
            for (const Observer* obs : {&observer_cie1931, &observer_cie1964}) {
                cc.weighting = w;
                cc.observer = obs;
                RecordFixture f = make_record(g.first, g.last, g.step, std::vector<double>(g.points(), 1.0));
                record_colour_compute(f.r, cc);
                const double* c = f.r->colour.data();
                SCOPED_TRACE(testing::Message() << g.first << "-" << g.last << "/" << g.step << " mode "
                                                << static_cast<int>(w) << " " << obs->name);
                EXPECT_NEAR(c[kL], 100.0, 1e-9);
                EXPECT_NEAR(c[kA], 0.0, 1e-9);
                EXPECT_NEAR(c[kB], 0.0, 1e-9);
                EXPECT_NEAR(c[kY], 1.0, 1e-12);
                EXPECT_NEAR(c[kX], c[kX + 3], 1e-12);  // X = Xn, Z = Zn: the white follows the weights
                EXPECT_NEAR(c[kZ], c[kZ + 3], 1e-12);
            }
}

TEST(E308Weighting, WeightsOutsideTheRangeFoldOntoItsEnds)
{
    const ScopedColourState state(true);
    const Illuminant* d65 = illuminant_by_name("CIE_D65");
    for (Weighting w : kE308)
        for (const WavelengthGrid g : {WavelengthGrid{400, 700, 10}, WavelengthGrid{400, 700, 20}}) {
            const E308FullWeights full = e308_full_weights(*d65, observer_cie1931, g, w);
            ASSERT_EQ(full.first, 360);
            const WeightingTable* t = weighting_table(d65, &observer_cie1931, g, w);
            ASSERT_NE(t, nullptr);
            std::vector<double> expect_y(t->points, 0.0), expect_x(t->points, 0.0);
            for (size_t j = 0; j < full.y.size(); ++j) {
                const long long lambda = full.first + static_cast<long long>(j) * full.step;
                const int i = lambda <= g.first ? 0 : lambda >= g.last ? t->points - 1 : int((lambda - g.first) / g.step);
                expect_x[i] += full.x[j];
                expect_y[i] += full.y[j];
            }
            for (int i = 0; i < t->points; ++i) {
                EXPECT_NEAR(t->wx[i], expect_x[i], 1e-12) << i;
                EXPECT_NEAR(t->wy[i], expect_y[i], 1e-12) << i;
            }
            // The tails are not empty: folding moves real weight.
            EXPECT_GT(std::fabs(t->wx[0] - full.x[(g.first - 360) / g.step]), 1e-3);
            EXPECT_GT(std::fabs(t->wx[t->points - 1] - full.x[(g.last - 360) / g.step]), 1e-3);
        }
}

// ASTM E308 Table 6 factors for D65 and the 2° observer at 20 nm, 360 to 830 nm (three decimals,
// as published), and the same folded onto 400 to 700 nm.
constexpr double kTable6D65Two20[24][3] = {
    {-0.001, -0.000, -0.005}, {-0.008, -0.000, -0.039}, {0.179, 0.002, 0.829},  {2.542, 0.071, 12.203},
    {6.670, 0.453, 33.637},   {6.333, 1.316, 36.334},   {2.213, 2.933, 18.278}, {0.052, 6.866, 5.543},
    {1.348, 14.106, 1.611},   {5.767, 18.981, 0.382},   {11.301, 18.863, 0.068}, {16.256, 15.455, 0.025},
    {17.933, 10.699, 0.013},  {14.020, 6.277, 0.003},   {7.057, 2.743, 0.000},  {2.527, 0.927, -0.000},
    {0.670, 0.242, -0.000},   {0.140, 0.050, 0.000},    {0.035, 0.013, 0.000},  {0.008, 0.003, 0.000},
    {0.002, 0.001, 0.000},    {0.000, 0.000, 0.000},    {0.000, 0.000, 0.000},  {0.000, 0.000, 0.000}};
constexpr double kTable6D65Two20Folded400To700[2][3] = {{0.170, 0.002, 0.785}, {0.185, 0.067, 0.000}};

TEST(E308Weighting, Table6MatchesThePublishedFactors)
{
    const ScopedColourState state(true);
    const Illuminant* d65 = illuminant_by_name("CIE_D65");
    const WeightingTable* t = weighting_table(d65, &observer_cie1931, {360, 820, 20}, Weighting::E308Table6);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->points, 24);
    for (int i = 0; i < 24; ++i) {
        EXPECT_NEAR(t->wx[i], kTable6D65Two20[i][0], 0.0015) << 360 + 20 * i;
        EXPECT_NEAR(t->wy[i], kTable6D65Two20[i][1], 0.0015) << 360 + 20 * i;
        EXPECT_NEAR(t->wz[i], kTable6D65Two20[i][2], 0.0015) << 360 + 20 * i;
    }
    const WeightingTable* folded = weighting_table(d65, &observer_cie1931, {400, 700, 20}, Weighting::E308Table6);
    ASSERT_NE(folded, nullptr);
    for (int k = 0; k < 3; ++k) {
        const double* w[3] = {folded->wx, folded->wy, folded->wz};
        EXPECT_NEAR(w[k][0], kTable6D65Two20Folded400To700[0][k], 0.0025);
        EXPECT_NEAR(w[k][folded->points - 1], kTable6D65Two20Folded400To700[1][k], 0.0025);
    }
}

TEST(E308Weighting, Table5IsTable6WithTheBandpassCorrectionFoldedIn)
{
    const ScopedColourState state(true);
    const Illuminant* d65 = illuminant_by_name("CIE_D65");
    const WavelengthGrid g{360, 830, 10};
    const E308FullWeights t5 = e308_full_weights(*d65, observer_cie1964, g, Weighting::E308Table5);
    const E308FullWeights t6 = e308_full_weights(*d65, observer_cie1964, g, Weighting::E308Table6);
    ASSERT_EQ(t5.y.size(), t6.y.size());
    const size_t n = t6.y.size();
    constexpr double a = kE308BandpassAlpha;
    for (size_t j = 1; j + 1 < n; ++j)
        EXPECT_NEAR(t5.y[j], (1 + 2 * a) * t6.y[j] - a * (t6.y[j - 1] + t6.y[j + 1]), 1e-9) << j;
    EXPECT_NEAR(t5.y[0], (1 + a) * t6.y[0] - a * t6.y[1], 1e-12);
    // Data measured with a bandpass are flattened; their peak weights are the larger.
    const size_t peak = std::max_element(t6.y.begin(), t6.y.end()) - t6.y.begin();
    EXPECT_GT(t5.y[peak], t6.y[peak]);
}

TEST(E308Weighting, TheSettingReachesTheConditionsAndTheColourValues)
{
    const ScopedColourState state(true);
    const WavelengthGrid g{400, 700, 10};
    RecordFixture f = make_record(g.first, g.last, g.step, smooth(g, 620.0));
    double lab[3][3];
    for (int code = 0; code < 3; ++code) {
        settings().weighting = code;
        const ColourConditions cc = current_colour_conditions();
        EXPECT_EQ(cc.weighting, weighting_from_code(code));
        record_colour_compute(f.r);
        for (int k = 0; k < 3; ++k)
            lab[code][k] = f.r->colour[kL + k];
    }
    // Folding the tails (and, in Table 5, the bandpass) moves the values visibly.
    for (int mode : {1, 2})
        EXPECT_GT(std::fabs(lab[mode][0] - lab[0][0]) + std::fabs(lab[mode][1] - lab[0][1]) +
                      std::fabs(lab[mode][2] - lab[0][2]),
                  0.01);
    EXPECT_GT(std::fabs(lab[1][1] - lab[2][1]) + std::fabs(lab[1][2] - lab[2][2]), 1e-3);
    settings().weighting = 7;  // an unknown code is the plain sum
    EXPECT_EQ(current_colour_conditions().weighting, Weighting::Sum);
}

TEST(E308Weighting, AnIlluminantOfTheCallersOwnIsWeightedAfresh)
{
    const ScopedColourState state(true);
    Illuminant own = *illuminant_by_name("CIE_D65");
    const WavelengthGrid g{400, 700, 10};
    RecordFixture f = make_record(g.first, g.last, g.step, smooth(g, 500.0));
    TristimulusBlock kept, mine;
    ASSERT_TRUE(tristimulus_block(f.r, illuminant_by_name("CIE_D65"), &observer_cie1964, kept, Weighting::E308Table5));
    ASSERT_TRUE(tristimulus_block(f.r, &own, &observer_cie1964, mine, Weighting::E308Table5));
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(mine[k], kept[k], 1e-12);
    own = *illuminant_by_name("CIE_A");  // changed in place: no stale weights
    ASSERT_TRUE(tristimulus_block(f.r, &own, &observer_cie1964, mine, Weighting::E308Table5));
    EXPECT_GT(mine[3] - kept[3], 0.1);  // the white of A is far redder
}

TEST(E308Weighting, GridsThatMissTheObserverGiveNoValueAsThePlainSum)
{
    const ScopedColourState state(true);
    const Illuminant* d65 = illuminant_by_name("CIE_D65");
    for (const WavelengthGrid g : {WavelengthGrid{900, 1000, 10}, WavelengthGrid{200, 350, 10}}) {
        RecordFixture f = make_record(g.first, g.last, g.step, std::vector<double>(g.points(), 0.5));
        for (Weighting w : kAllModes) {
            TristimulusBlock b;
            ASSERT_TRUE(tristimulus_block(f.r, d65, &observer_cie1931, b, w));
            EXPECT_TRUE(std::isnan(b[1])) << g.first << " mode " << static_cast<int>(w);
        }
    }
    // One point only: everything folds onto it, and the colour is that of a grey.
    RecordFixture one = make_record(550, 550, 10, {0.5});
    TristimulusBlock b;
    ASSERT_TRUE(tristimulus_block(one.r, d65, &observer_cie1931, b, Weighting::E308Table6));
    EXPECT_NEAR(b[1], 0.5, 1e-12);
    EXPECT_NEAR(b[0] / b[3], 0.5, 1e-12);
}

} // namespace
