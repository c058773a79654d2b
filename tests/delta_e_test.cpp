#include "base/settings.h"
#include "colour/delta_e.h"
#include "measure/measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;

struct DeltaE : ::testing::Test {
    void SetUp() override { settings() = Settings{}; }
    void TearDown() override { settings() = Settings{}; }
};

// CIEDE2000 test data of Sharma, Wu and Dalal (2005), Table 1: standard, sample, published ΔE00.
struct SharmaPair {
    Lab standard, sample;
    double de00;
};
constexpr SharmaPair kSharma[] = {
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST_F(DeltaE, Ciede2000MatchesSharmaWuDalalTable)
{
    static_assert(std::size(kSharma) == 34);
    for (size_t i = 0; i < std::size(kSharma); ++i) {
        const SharmaPair& p = kSharma[i];
        EXPECT_NEAR(delta_e_2000(&p.standard, &p.sample), p.de00, 1e-4) << "pair " << i + 1;
    }
}

// Plain CIEDE2000 as the formula is usually written: pow, degrees and one cosine per term; with
// the parametric factors kL, kC, kH dividing SL, SC, SH.
double reference_de2000(const Lab& s, const Lab& t, double kl = 1.0, double kc = 1.0, double kh = 1.0)
{
    if (s.L == t.L && s.a == t.a && s.b == t.b)
        return 0.0;
    const double deg = 180.0 / kPi, rad = kPi / 180.0;
    const double c1 = std::sqrt(s.a * s.a + s.b * s.b), c2 = std::sqrt(t.a * t.a + t.b * t.b);
    const double cm = (c1 + c2) / 2.0;
    const double g = 0.5 * (1.0 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
    const double ap1 = s.a * (1.0 + g), ap2 = t.a * (1.0 + g);
    const double cp1 = std::sqrt(ap1 * ap1 + s.b * s.b), cp2 = std::sqrt(ap2 * ap2 + t.b * t.b);
    auto hue = [&](double b, double ap, double cp) {
        if (cp == 0.0)
            return 0.0;
        const double h = std::atan2(b, ap) * deg;
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(s.b, ap1, cp1), h2 = hue(t.b, ap2, cp2);
    double dh, hm;
    if (cp1 * cp2 == 0.0) {
        dh = 0.0;
        hm = h1 + h2;
    } else if (std::fabs(h2 - h1) <= 180.0) {
        dh = h2 - h1;
        hm = (h1 + h2) / 2.0;
    } else {
        dh = h2 - h1 > 180.0 ? h2 - h1 - 360.0 : h2 - h1 + 360.0;
        hm = h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
    }
    const double dL = t.L - s.L, dC = cp2 - cp1;
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(dh / 2.0 * rad);
    const double lm = (s.L + t.L) / 2.0, cpm = (cp1 + cp2) / 2.0;
    const double T = 1.0 - 0.17 * std::cos((hm - 30.0) * rad) + 0.24 * std::cos(2.0 * hm * rad)
                     + 0.32 * std::cos((3.0 * hm + 6.0) * rad) - 0.20 * std::cos((4.0 * hm - 63.0) * rad);
    const double dtheta = 30.0 * std::exp(-std::pow((hm - 275.0) / 25.0, 2));
    const double rc = 2.0 * std::sqrt(std::pow(cpm, 7) / (std::pow(cpm, 7) + std::pow(25.0, 7)));
    const double rt = -std::sin(2.0 * dtheta * rad) * rc;
    const double sl = 1.0 + 0.015 * std::pow(lm - 50.0, 2) / std::sqrt(20.0 + std::pow(lm - 50.0, 2));
    const double sl_k = kl * sl, sc = kc * (1.0 + 0.045 * cpm), sh = kh * (1.0 + 0.015 * cpm * T);
    return std::sqrt(std::pow(dL / sl_k, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2)
                     + rt * (dC / sc) * (dH / sh));
}

TEST_F(DeltaE, Ciede2000AgreesWithPlainFormOverRandomPairs)
{
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> L(0.0, 100.0), ab(-128.0, 128.0), near(-0.5, 0.5);
    for (int i = 0; i < 200000; ++i) {
        const Lab s{L(rng), ab(rng), ab(rng)};
        // Half the pairs far apart, half close together (small differences, same hue region).
        const Lab t = i % 2 ? Lab{L(rng), ab(rng), ab(rng)}
                            : Lab{s.L + near(rng), s.a + near(rng), s.b + near(rng)};
        const double want = reference_de2000(s, t);
        ASSERT_NEAR(delta_e_2000(&s, &t), want, 1e-9 * want) << s.L << ' ' << s.a << ' ' << s.b << " / "
                                                             << t.L << ' ' << t.a << ' ' << t.b;
    }
    // Neutral and axis colours, where the hue rules take their special branches.
    const Lab special[] = {{50, 0, 0}, {50, -0.0, -0.0}, {50, 10, 0}, {50, -10, 0}, {50, 0, 10},
                           {50, 0, -10}, {60, 0.001, 0}, {40, -5, 1e-12}};
    for (const Lab& s : special)
        for (const Lab& t : special) {
            const double want = reference_de2000(s, t);
            EXPECT_NEAR(delta_e_2000(&s, &t), want, 1e-9 * want);
        }
}

TEST_F(DeltaE, ParametricCiede2000)
{
    // Factors of 1 give the plain formula's result bit for bit.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> L(0.0, 100.0), ab(-128.0, 128.0);
    for (int i = 0; i < 20000; ++i) {
        const Lab s{L(rng), ab(rng), ab(rng)}, t{L(rng), ab(rng), ab(rng)};
        ASSERT_EQ(delta_e_2000(s, t, {}), delta_e_2000(&s, &t));
    }
    for (const SharmaPair& p : kSharma)
        EXPECT_EQ(delta_e_2000(p.standard, p.sample, {1.0, 1.0, 1.0}), delta_e_2000(&p.standard, &p.sample));

    // Other factors over the published pairs, against the plain form.
    const De2000Factors factors[] = {{2.0, 1.0, 1.0}, {1.0, 2.0, 1.0}, {1.0, 1.0, 2.0}, {1.5, 0.7, 1.3}};
    for (const De2000Factors& k : factors)
        for (size_t i = 0; i < std::size(kSharma); ++i) {
            const SharmaPair& p = kSharma[i];
            const double want = reference_de2000(p.standard, p.sample, k.kl, k.kc, k.kh);
            EXPECT_NEAR(delta_e_2000(p.standard, p.sample, k), want, 1e-9 * want) << "pair " << i + 1;
        }

    // Worked by hand: a neutral pair differs in lightness only, ΔE00 = ΔL / (kL·SL) with
    // L̄ = 51: SL = 1 + 0.015·1/√21.
    const double sl = 1.0 + 0.015 / std::sqrt(21.0);
    EXPECT_NEAR(delta_e_2000(Lab{50, 0, 0}, Lab{52, 0, 0}, {2.0, 1.0, 1.0}), 2.0 / (2.0 * sl), 1e-12);
}

// The plain form again in long double: a reference with some ten more bits than the computation.
long double exact_de2000(const Lab& s64, const Lab& t64)
{
    struct LabL {
        long double L, a, b;
    };
    const LabL s{s64.L, s64.a, s64.b}, t{t64.L, t64.a, t64.b};
    const long double pi = 3.141592653589793238462643383279502884L;
    const long double deg = 180.0L / pi, rad = pi / 180.0L, p25 = 6103515625.0L;
    const long double c1 = std::sqrt(s.a * s.a + s.b * s.b), c2 = std::sqrt(t.a * t.a + t.b * t.b);
    const long double cm7 = std::pow((c1 + c2) / 2.0L, 7);
    const long double g = 0.5L * (1.0L - std::sqrt(cm7 / (cm7 + p25)));
    const long double ap1 = s.a * (1.0L + g), ap2 = t.a * (1.0L + g);
    const long double cp1 = std::sqrt(ap1 * ap1 + s.b * s.b), cp2 = std::sqrt(ap2 * ap2 + t.b * t.b);
    auto hue = [&](long double b, long double ap, long double cp) {
        if (cp == 0.0L)
            return 0.0L;
        const long double h = std::atan2(b, ap) * deg;
        return h < 0.0L ? h + 360.0L : h;
    };
    const long double h1 = hue(s.b, ap1, cp1), h2 = hue(t.b, ap2, cp2);
    long double dh, hm;
    if (cp1 * cp2 == 0.0L) {
        dh = 0.0L;
        hm = h1 + h2;
    } else if (std::fabs(h2 - h1) <= 180.0L) {
        dh = h2 - h1;
        hm = (h1 + h2) / 2.0L;
    } else {
        dh = h2 - h1 > 180.0L ? h2 - h1 - 360.0L : h2 - h1 + 360.0L;
        hm = h1 + h2 < 360.0L ? (h1 + h2 + 360.0L) / 2.0L : (h1 + h2 - 360.0L) / 2.0L;
    }
    const long double dL = t.L - s.L, dC = cp2 - cp1;
    const long double dH = 2.0L * std::sqrt(cp1 * cp2) * std::sin(dh / 2.0L * rad);
    const long double lm = (s.L + t.L) / 2.0L, cpm = (cp1 + cp2) / 2.0L;
    const long double T = 1.0L - 0.17L * std::cos((hm - 30.0L) * rad) + 0.24L * std::cos(2.0L * hm * rad) +
                          0.32L * std::cos((3.0L * hm + 6.0L) * rad) - 0.20L * std::cos((4.0L * hm - 63.0L) * rad);
    const long double dtheta = 30.0L * std::exp(-std::pow((hm - 275.0L) / 25.0L, 2));
    const long double cpm7 = std::pow(cpm, 7);
    const long double rt = -std::sin(2.0L * dtheta * rad) * 2.0L * std::sqrt(cpm7 / (cpm7 + p25));
    const long double l50 = (lm - 50.0L) * (lm - 50.0L);
    const long double sl = 1.0L + 0.015L * l50 / std::sqrt(20.0L + l50);
    const long double sc = 1.0L + 0.045L * cpm, sh = 1.0L + 0.015L * cpm * T;
    const long double tl = dL / sl, tc = dC / sc, th = dH / sh;
    return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

TEST_F(DeltaE, Ciede2000WithinOnePartIn1e12OfTheExactValue)
{
    // Random pairs far apart and close together (ΔE below 1): the fast form keeps every result
    // within 1e-12 of its value (the plain double form itself is some 4e-12 off on close pairs).
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> L(0.0, 100.0), ab(-128.0, 128.0), near(-0.5, 0.5);
    double worst = 0.0;
    for (int i = 0; i < 200000; ++i) {
        const Lab s{L(rng), ab(rng), ab(rng)};
        const Lab t = i % 2 ? Lab{L(rng), ab(rng), ab(rng)}
                            : Lab{s.L + near(rng), s.a + near(rng), s.b + near(rng)};
        const long double want = exact_de2000(s, t);
        worst = std::max(worst, static_cast<double>(std::fabs(delta_e_2000(&s, &t) - want) / want));
    }
    EXPECT_LT(worst, 1e-12);
}

TEST_F(DeltaE, Ciede2000HuesAcrossZeroGoTheShortWay)
{
    // Standard and sample mirrored about the a axis: hues about 350° and 10°. The hue difference
    // is 20° (ΔH' = 2b) and the mean hue 0°, so only the hue term counts, with T at 0°.
    const Lab s{50, 10, -10 * std::tan(10.0 * kPi / 180.0)};
    const Lab t{50, s.a, -s.b};
    const double c = std::sqrt(s.a * s.a + s.b * s.b);
    const double c7 = std::pow(c, 7);
    const double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + 6103515625.0)));
    const double cp = std::hypot(s.a * (1.0 + g), s.b);
    const double r = kPi / 180.0;
    const double t0 = 1.0 - 0.17 * std::cos(-30 * r) + 0.24 + 0.32 * std::cos(6 * r) - 0.20 * std::cos(-63 * r);
    const double want = 2.0 * t.b / (1.0 + 0.015 * cp * t0);
    EXPECT_NEAR(delta_e_2000(&s, &t), want, 1e-12);
    EXPECT_NEAR(delta_e_2000(&t, &s), want, 1e-12);
    // Signed ΔH*: the sample at 10° lies counter-clockwise of the standard at 350°.
    EXPECT_NEAR(delta_h(&s, &t), 2.0 * t.b, 1e-9);
    EXPECT_NEAR(delta_h(&t, &s), -2.0 * t.b, 1e-9);
}

TEST_F(DeltaE, CmcAndCie94OfLightnessAndHueOnlyPairs)
{
    const Lab std_{50, 10, 10}, lighter{60, 10, 10}, yellower{50, 10, 20};
    // Expected values worked out independently from the formulas.
    EXPECT_NEAR(delta_e_cmc(&std_, &lighter), 9.188529591214161, 1e-12);
    EXPECT_NEAR(delta_e_94(&std_, &lighter), 10.0, 1e-12);
    EXPECT_NEAR(delta_e_cmc(&std_, &yellower), 10.915199916466936, 1e-12);
    EXPECT_NEAR(delta_e_94(&std_, &yellower), 6.408427601723784, 1e-12);
    EXPECT_NEAR(delta_e_ab(&std_, &yellower), 10.0, 1e-12);
    const Lab blue_std{50, 2.6772, -79.7751}, blue{50, 0, -82.7485};
    EXPECT_NEAR(delta_e_cmc(&blue_std, &blue), 1.7387361057262793, 1e-12);

    // Weights come from the standard, so CMC is not symmetric.
    EXPECT_GT(std::fabs(delta_e_cmc(&std_, &yellower) - delta_e_cmc(&yellower, &std_)), 1e-3);

    // l:c from the settings: a lightness-only difference scales with 1/l.
    settings().decmc_l = 2.0;
    EXPECT_NEAR(delta_e_cmc(&std_, &lighter), 9.188529591214161 / 2.0, 1e-12);
    settings().decmc_c = 2.0;
    EXPECT_LT(delta_e_cmc(&std_, &yellower), 10.915199916466936);
}

TEST_F(DeltaE, IdenticalColoursGiveZeroEverywhere)
{
    const Lab colours[] = {{50, 10, 10}, {0, 0, 0}, {100, -0.0, -0.0}, {35.0831, -44.1164, 3.7933}};
    for (const Lab& c : colours) {
        const Lab same = c;
        EXPECT_EQ(delta_e_ab(&c, &same), 0.0);
        EXPECT_EQ(delta_e_cmc(&c, &same), 0.0);
        EXPECT_EQ(delta_e_94(&c, &same), 0.0);
        EXPECT_EQ(delta_e_2000(&c, &same), 0.0);
        EXPECT_EQ(delta_c(&c, &same), 0.0);
        EXPECT_EQ(delta_h(&c, &same), 0.0);
    }
}

TEST_F(DeltaE, SignedHueDifferenceAndItsRoundingCase)
{
    // Same hue, chroma doubled: the radicand rounds below zero, so ΔH is not a number, while the
    // totals treat it as 0.
    const Lab s{50, 0.1, 0.07}, t{50, 0.2, 0.14};
    EXPECT_TRUE(std::isnan(delta_h(&s, &t)));
    const double c1 = std::hypot(0.1, 0.07);
    EXPECT_NEAR(delta_e_cmc(&s, &t), c1 / cmc_weights(s).sc, 1e-12);
    EXPECT_NEAR(delta_e_94(&s, &t), c1 / (1.0 + 0.045 * std::sqrt(2.0) * c1), 1e-12);

    // Quarter turn: |ΔH| = √2·C; counter-clockwise positive, clockwise negative.
    const Lab red{50, 20, 0}, yellow{50, 0, 20}, blue{50, 0, -20};
    EXPECT_NEAR(delta_h(&red, &yellow), 20 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(delta_h(&red, &blue), -20 * std::sqrt(2.0), 1e-12);
    const Lab stronger{50, 30, 40};
    EXPECT_NEAR(delta_c(&red, &stronger), 30.0, 1e-12);
}

TEST_F(DeltaE, MissingTriplesGiveMinusOne)
{
    const Lab c{50, 10, 10};
    using Fn = double (*)(const Lab*, const Lab*);
    const Fn fns[] = {delta_e_ab, delta_e_cmc, delta_e_94, delta_e_2000, delta_l,
                      delta_a,    delta_b,     delta_c,    delta_h};
    for (Fn f : fns) {
        EXPECT_EQ(f(nullptr, &c), -1.0);
        EXPECT_EQ(f(&c, nullptr), -1.0);
        EXPECT_EQ(f(nullptr, nullptr), -1.0);
    }
}

TEST_F(DeltaE, RecordFormsReadTheColourBlock)
{
    MeasurementPtr m(measurement_new(MeasurementKind::Standard));
    ASSERT_TRUE(m);
    m->first_wavelength = 400;
    m->last_wavelength = 700;
    m->step = 10;
    SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
    SpectrumRecord* t = spectrum_add(*m, -1, nullptr);
    ASSERT_TRUE(s && t);
    // Every slot distinct, so that reading the wrong index shows.
    for (int i = 0; i < kColourCacheSize; ++i) {
        s->colour[i] = 1.0 + i;
        t->colour[i] = 1.0 + i + 0.5 * (i + 1) * (i % 3 + 1);
    }
    const Lab ls{s->colour[kL], s->colour[kA], s->colour[kB]};
    const Lab lt{t->colour[kL], t->colour[kA], t->colour[kB]};
    EXPECT_DOUBLE_EQ(delta_e_ab(*s, *t), delta_e_ab(&ls, &lt));
    EXPECT_DOUBLE_EQ(delta_e_cmc(*s, *t), delta_e_cmc(&ls, &lt));
    EXPECT_DOUBLE_EQ(delta_e_94(*s, *t), delta_e_94(&ls, &lt));
    EXPECT_DOUBLE_EQ(delta_e_2000(*s, *t), delta_e_2000(&ls, &lt));
    EXPECT_DOUBLE_EQ(delta_l(*s, *t), lt.L - ls.L);
    EXPECT_DOUBLE_EQ(delta_a(*s, *t), lt.a - ls.a);
    EXPECT_DOUBLE_EQ(delta_b(*s, *t), lt.b - ls.b);
    EXPECT_DOUBLE_EQ(delta_c(*s, *t), delta_c(&ls, &lt));
    EXPECT_DOUBLE_EQ(delta_h(*s, *t), delta_h(&ls, &lt));
    using Fn = double (*)(const SpectrumRecord&, const SpectrumRecord&);
    const std::pair<Fn, int> tristimulus[] = {{delta_x, kX}, {delta_y, kY}, {delta_z, kZ}};
    for (auto [fn, index] : tristimulus)
        EXPECT_DOUBLE_EQ(fn(*s, *t), (t->colour[index] - s->colour[index]) * 100.0);
    const double d99[] = {t->colour[kL99] - s->colour[kL99], t->colour[kA99] - s->colour[kA99],
                          t->colour[kB99] - s->colour[kB99]};
    EXPECT_DOUBLE_EQ(delta_e_99(*s, *t), std::sqrt(d99[0] * d99[0] + d99[1] * d99[1] + d99[2] * d99[2]));
}

// A colour of chroma about 20 whose atan2 hue is exactly the given angle in radians.
Lab at_exact_hue(double L, double angle)
{
    for (double r = 20.0; r < 40.0; r += 0.001) {
        const Lab c{L, r * std::cos(angle), r * std::sin(angle)};
        double h = std::atan2(c.b, c.a);
        if (h < 0)
            h += 2 * kPi;
        if (h == angle)
            return c;
    }
    ADD_FAILURE() << "no colour found at hue " << angle;
    return {L, 0, 0};
}

TEST_F(DeltaE, CmcWeightsAtTheBranchBounds)
{
    auto expected_sh = [](const Lab& c, double t) {
        const double ch = std::hypot(c.a, c.b);
        const double f = std::sqrt(std::pow(ch, 4) / (std::pow(ch, 4) + 1900.0));
        const double sc = 0.0638 * ch / (1.0 + 0.0131 * ch) + 0.638;
        return sc * (f * t + 1.0 - f);
    };
    struct Case {
        double hue;
        bool inner_band;  // 164° < h < 345°
    };
    const Case cases[] = {{2.8623399732707, false}, {6.021385919380437, false},
                          {200.0 * kPi / 180.0, true}, {30.0 * kPi / 180.0, false}};
    for (const Case& k : cases) {
        const Lab c = at_exact_hue(50, k.hue);
        const double t = k.inner_band ? 0.56 + std::fabs(0.2 * std::cos(k.hue + 2.9321531433504737))
                                      : 0.36 + std::fabs(0.4 * std::cos(k.hue + 0.6108652381980153));
        EXPECT_NEAR(cmc_weights(c).sh, expected_sh(c, t), 1e-12) << "hue " << k.hue;
    }
    EXPECT_DOUBLE_EQ(cmc_weights({16.0, 5, 5}).sl, 0.040975 * 16.0 / (1.0 + 0.01765 * 16.0));
    EXPECT_DOUBLE_EQ(cmc_weights({15.999, 5, 5}).sl, 0.511);
    const CmcWeights w = cmc_weights({50, 30, 40});
    EXPECT_DOUBLE_EQ(w.c, 50.0);
    EXPECT_DOUBLE_EQ(w.sc, 0.0638 * 50.0 / (1.0 + 0.0131 * 50.0) + 0.638);
}

} // namespace
