#include "base/settings.h"
#include "colour/colour_conditions.h"
#include "colour/delta_e.h"
#include "colour/qc_judgement.h"
#include "colour/tolerance.h"
#include "measure/measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

struct Tolerance : ::testing::Test {
    void SetUp() override { settings() = Settings{}; }
    void TearDown() override { settings() = Settings{}; }
};

// A measurement with one spectrum whose computed colour block holds the given CIELab values.
struct Colour {
    MeasurementPtr m;
    SpectrumRecord* r = nullptr;
};

Colour make_colour(MeasurementKind kind, const Lab& lab)
{
    Colour c{MeasurementPtr(measurement_new(kind))};
    c.m->first_wavelength = 400;
    c.m->last_wavelength = 700;
    c.m->step = 10;
    c.r = spectrum_add(*c.m, -1, nullptr);
    c.r->colour[kL] = lab.L;
    c.r->colour[kA] = lab.a;
    c.r->colour[kB] = lab.b;
    return c;
}

enum Slot { kE, kDL, kDA, kDB, kDC, kDH };

Lab lab_of(const SpectrumRecord& r)
{
    return {r.colour[kL], r.colour[kA], r.colour[kB]};
}

// The verdict on the colours the blocks hold, by the tolerance that applies to the standard under
// `cc` (the current conditions by default).
bool passes(const Colour& s, const Colour& t, const ColourConditions& cc = current_colour_conditions())
{
    return judge_labs(lab_of(*s.r), lab_of(*t.r), tolerance_for(s.m.get(), cc)).passes();
}

TEST_F(Tolerance, StandardToleranceWithComponentLimits)
{
    // Lightness-only differences from (50, 10, 10): ΔE CMC = |ΔL| / SL.
    const Lab base{50, 10, 10};
    const double sl = cmc_weights(base).sl;
    struct Case {
        const char* what;
        int formula;
        double dl;                // sample lightness offset
        double component[6];      // tolerances; [kE] is the total
        bool pass;
    };
    const Case cases[] = {
        {"cmc 0.8 within 1.0", 1, 0.8 * sl, {1.0}, true},
        {"cmc 1.2 beyond 1.0", 1, 1.2 * sl, {1.0}, false},
        // A component limit that holds does not let a sample over its ΔE limit pass.
        {"cmc 1.2, dL tolerance holds", 1, 1.2 * sl, {1.0, 2.0}, false},
        {"cmc 1.2, dL tolerance too small", 1, 1.2 * sl, {1.0, 1.0}, false},
        {"cmc 1.2, da tolerance holds (da = 0)", 1, 1.2 * sl, {1.0, 0, 0.1}, false},
        {"cmc 1.2, dC tolerance holds (dC = 0)", 1, 1.2 * sl, {1.0, 0, 0, 0, 0.1}, false},
        {"cmc 1.2, tolerance below the not-set threshold", 1, 1.2 * sl, {1.0, 1e-17}, false},
        // A component over its limit fails a sample within its ΔE limit.
        {"cmc 0.8, dL tolerance too small", 1, 0.8 * sl, {1.0, 0.5 * sl}, false},
        {"cmc 0.8, dL tolerance holds", 1, 0.8 * sl, {1.0, 0.9 * sl, 0.1, 0.1, 0.1, 0.1}, true},
        {"ab: dL 1.05 beyond 1.0", 0, 1.05, {1.0}, false},
        {"cmc: dL 1.05 within 1.0", 1, 1.05, {1.0}, true},
        {"dE94: dL 1.05 beyond 1.0", 2, 1.05, {1.0}, false},
        {"dE2000: dL 1.05 beyond 1.0", 3, 1.05, {1.0}, false},
        {"dE2000: dL 1.05 within 1.1", 3, 1.05, {1.1}, true},
        {"unknown formula fails", 4, 0.0, {1.0}, false},
        {"unknown formula fails even with components", 4, 0.0, {1.0, 5, 5, 5, 5, 5}, false},
    };
    for (const Case& k : cases) {
        Colour s = make_colour(MeasurementKind::Standard, base);
        Colour t = make_colour(MeasurementKind::Sample, {base.L + k.dl, base.a, base.b});
        s.m->tolerance_formula = k.formula;
        for (int i = 0; i < 6; ++i)
            s.m->tolerances[i] = k.component[i];
        EXPECT_EQ(passes(s, t), k.pass) << k.what;
    }
}

TEST_F(Tolerance, SignedHueToleranceComparesMagnitude)
{
    Colour s = make_colour(MeasurementKind::Standard, {50, 20, 0});
    Colour t = make_colour(MeasurementKind::Sample, {50, 0, -20});  // ΔH = -28.28
    ASSERT_LT(delta_h(*s.r, *t.r), 0.0);
    s.m->tolerance_formula = 0;
    s.m->tolerances[kE] = 1.0;
    s.m->tolerances[kE] = 30.0;
    s.m->tolerances[kDH] = 28.0;
    EXPECT_FALSE(passes(s, t));
    s.m->tolerances[kDH] = 28.3;
    EXPECT_TRUE(passes(s, t));

    // A not-available ΔH (rounding) never holds.
    Colour s2 = make_colour(MeasurementKind::Standard, {50, 0.1, 0.07});
    Colour t2 = make_colour(MeasurementKind::Sample, {50, 0.2, 0.14});
    s2.m->tolerances[kE] = 0.01;
    s2.m->tolerances[kDH] = 100.0;
    EXPECT_FALSE(passes(s2, t2));
}

TEST_F(Tolerance, GlobalTolerancesWhenTheStandardHasNone)
{
    Colour s = make_colour(MeasurementKind::Standard, {50, 10, 10});
    Colour t = make_colour(MeasurementKind::Sample, {51.05, 10, 10});  // ΔEab 1.05, ΔE CMC 0.965
    settings().tolerance_ecmc = 1.0;  // default: CMC first
    EXPECT_TRUE(passes(s, t));
    settings().tolerance_ecmc = 0.9;
    EXPECT_FALSE(passes(s, t));
    // Component tolerances still come from the standard's measurement, and must hold as well.
    s.m->tolerances[kDL] = 2.0;
    EXPECT_FALSE(passes(s, t));
    settings().tolerance_ecmc = 1.0;
    EXPECT_TRUE(passes(s, t));
    s.m->tolerances[kDL] = 1.0;
    EXPECT_FALSE(passes(s, t));
    s.m->tolerances[kDL] = 0.0;

    settings().tolerance_ecmc = 0.0;
    settings().tolerance_eab = 1.0;
    EXPECT_FALSE(passes(s, t));
    settings().tolerance_eab = 1.1;
    EXPECT_TRUE(passes(s, t));
    // ΔE94 and ΔE2000, when set, come first: of a lightness difference they are |ΔL| and about 1.
    settings().tolerance_e94 = 1.0;
    EXPECT_FALSE(passes(s, t));
    settings().tolerance_e2000 = 1.2;
    EXPECT_TRUE(passes(s, t));

    // Nothing set anywhere: every sample fails, even one of identical colour.
    settings().tolerance_eab = 0.0;
    settings().tolerance_e94 = 0.0;
    settings().tolerance_e2000 = 0.0;
    Colour same = make_colour(MeasurementKind::Sample, {50, 10, 10});
    EXPECT_FALSE(passes(s, same));
}

TEST_F(Tolerance, ExplicitConditionsDecideWhateverTheSettingsSay)
{
    Colour s = make_colour(MeasurementKind::Standard, {50, 10, 10});
    Colour t = make_colour(MeasurementKind::Sample, {51.05, 10, 10});  // ΔEab 1.05, ΔE CMC(1:1) 0.965
    settings().tolerance_ecmc = 0.0;  // nothing set globally: every sample fails
    EXPECT_FALSE(passes(s, t));

    ColourConditions cc;
    cc.tolerance_ecmc = 0.0;
    cc.tolerance_eab = 1.1;
    EXPECT_TRUE(passes(s, t, cc));
    cc.tolerance_eab = 0.0;
    cc.tolerance_ecmc = 0.5;
    EXPECT_FALSE(passes(s, t, cc));
    cc.cmc = {2.0, 1.0};  // ΔE CMC(2:1) halves the lightness term: 0.48
    EXPECT_TRUE(passes(s, t, cc));
    EXPECT_NEAR(delta_e_cmc(*s.r, *t.r, cc.cmc), delta_e_cmc(*s.r, *t.r) / 2.0, 1e-12);
}

TEST_F(Tolerance, MissingOrSameRecordsFail)
{
    Colour s = make_colour(MeasurementKind::Standard, {50, 10, 10});
    Colour t = make_colour(MeasurementKind::Sample, {50, 10, 10});
    s.m->tolerances[kE] = 1.0;
    EXPECT_TRUE(passes(s, t));
    EXPECT_FALSE(sample_passes(s.r, s.r));
    EXPECT_FALSE(sample_passes(nullptr, t.r));
    EXPECT_FALSE(sample_passes(s.r, nullptr));

    // A standard without a measurement: the global tolerance only, no component limits.
    settings().tolerance_ecmc = 1.0;
    EXPECT_EQ(tolerance_for(nullptr, current_colour_conditions()).limit, 1.0);
    EXPECT_EQ(tolerance_for(nullptr, current_colour_conditions()).dl, 0.0);
    settings().tolerance_ecmc = 0.0;
    EXPECT_EQ(tolerance_for(nullptr, current_colour_conditions()).limit, 0.0);
}

// Outline buffers are checked for writes past the span: the span covers the front of a larger
// array whose tail holds a sentinel.
constexpr double kSentinel = 12345.0;

std::vector<OutlinePoint> guarded(size_t n)
{
    return std::vector<OutlinePoint>(n + 4, OutlinePoint{kSentinel, kSentinel, kSentinel});
}

void expect_untouched(const std::vector<OutlinePoint>& v, size_t from)
{
    for (size_t i = from; i < v.size(); ++i)
        EXPECT_EQ(v[i], (OutlinePoint{kSentinel, kSentinel, kSentinel})) << "point " << i;
}

TEST_F(Tolerance, OutlinePointCounts)
{
    const Lab s{50, 20, 10};
    using Fn = int (*)(std::span<OutlinePoint>, int, const Lab&, const Lab&, double);
    for (Fn fn : {Fn{cmc_tolerance_outline}, Fn{ab_tolerance_outline}}) {
        struct Case {
            size_t buffer;
            int count;
            int result;
        };
        const Case cases[] = {{8, 0, 0}, {8, -3, 0}, {8, 1, 0}, {8, 2, 2}, {8, 8, 8}, {4, 9, 4}, {0, 5, 0}};
        for (const Case& k : cases) {
            auto v = guarded(k.buffer);
            const int n = fn(std::span(v.data(), k.buffer), k.count, s, s, 1.0);
            EXPECT_EQ(n, k.result) << "buffer " << k.buffer << " count " << k.count;
            expect_untouched(v, static_cast<size_t>(n));
            if (n > 0) {
                EXPECT_EQ(v[n - 1], v[0]);
            }
        }
    }
}

TEST_F(Tolerance, CmcOutlineIsTheWeightedEllipse)
{
    settings().decmc_l = 2.0;
    settings().decmc_c = 1.5;
    settings().decmc_cf = 0.5;
    const Lab s{60, 20, 30}, t{62, 21, 30};
    const CmcWeights w = cmc_weights(s);
    const double tol = 2.0 * 0.5;
    const double al = 2.0 * tol * w.sl, ac = 1.5 * tol * w.sc, ah = tol * w.sh;
    const double h = std::atan2(s.b, s.a);

    auto check = [&](double scale) {
        constexpr int kN = 37;
        std::vector<OutlinePoint> p(kN);
        ASSERT_EQ(cmc_tolerance_outline(p, kN, s, t, 2.0), kN);
        for (int k = 0; k + 1 < kN; ++k) {
            EXPECT_DOUBLE_EQ(p[k][0], al);
            // Back into the chroma/hue frame: on the ellipse, at the k-th of kN-1 even steps from -π.
            const double u = std::cos(h) * p[k][1] + std::sin(h) * p[k][2];
            const double v = -std::sin(h) * p[k][1] + std::cos(h) * p[k][2];
            const double theta = -kPi + k * 2.0 * kPi / (kN - 1);
            EXPECT_NEAR(u, scale * ac * std::cos(theta), 1e-12) << k;
            EXPECT_NEAR(v, scale * ah * std::sin(theta), 1e-12) << k;
        }
        EXPECT_EQ(p[kN - 1], p[0]);
    };
    check(1.0);  // projection: the full ellipse whatever the sample's lightness

    settings().ellipse_proj = 0;  // section at the sample's lightness, ΔL = 2
    const double q = 2.0 / al;
    check(std::sqrt(1.0 - q * q));

    // A section beyond the lightness semi-axis gives no outline.
    std::vector<OutlinePoint> p(10);
    const Lab far{s.L + al * 1.001, s.a, s.b};
    EXPECT_EQ(cmc_tolerance_outline(p, 10, s, far, 2.0), 0);
    const Lab below{s.L - al * 1.001, s.a, s.b};
    EXPECT_EQ(cmc_tolerance_outline(p, 10, s, below, 2.0), 0);
    EXPECT_EQ(cmc_tolerance_outline(p, 10, s, t, 0.0), 0);  // zero tolerance: no axis to cut
}

TEST_F(Tolerance, AbOutlineIsACircle)
{
    settings().tolerance_eab = 1.5;
    const Lab s{50, 5, 5}, t{51.2, 0, 0};
    constexpr int kN = 9;
    std::vector<OutlinePoint> p(kN);

    for (int proj : {1, 0}) {
        settings().ellipse_proj = proj;
        const double r = proj ? 2.0 : std::sqrt(4.0 - 1.2 * 1.2);
        ASSERT_EQ(ab_tolerance_outline(p, kN, s, t, 2.0), kN);
        for (int k = 0; k + 1 < kN; ++k) {
            const double theta = -kPi + k * 2.0 * kPi / (kN - 1);
            EXPECT_EQ(p[k][0], 1.5);
            EXPECT_NEAR(p[k][1], r * std::cos(theta), 1e-12);
            EXPECT_NEAR(p[k][2], r * std::sin(theta), 1e-12);
        }
        EXPECT_EQ(p[kN - 1], p[0]);
    }
    const Lab far{52.5, 0, 0};
    EXPECT_EQ(ab_tolerance_outline(p, kN, s, far, 2.0), 0);
}

} // namespace
