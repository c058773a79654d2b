// Colour strength, hiding power, DIN 53235, densities and transmission values of colorants and
// coatings: identical standard and sample, Kubelka–Munk values worked by hand, the ISO 5-3 status
// densities of R = 1 and R = 0.1, the DIN 53235 node choice and the not-available rules.
#include "colour/colour_conditions.h"
#include "colour/density.h"
#include "colour/din53235.h"
#include "colour/hiding_power.h"
#include "colour/observer.h"
#include "colour/strength.h"
#include "colour/transmission.h"
#include "colour/tristimulus.h"
#include "measure/measurement.h"
#include "process_state.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace {

constexpr DensityStatus kAllStatus[] = {DensityStatus::AK, DensityStatus::AY, DensityStatus::AM, DensityStatus::AC,
                                        DensityStatus::EK, DensityStatus::EY, DensityStatus::EM, DensityStatus::EC};

// A coloured reflectance on 400..700 nm by 10 nm with its minimum at 550 nm.
std::vector<double> coloured()
{
    std::vector<double> v(31);
    for (int i = 0; i < 31; ++i)
        v[i] = 0.08 + 0.6 * std::pow((i - 15) / 15.0, 2);
    return v;
}

TEST(Strength, IdenticalStandardAndSample)
{
    const RecordFixture standard = make_record(400, 700, 10, coloured());
    const RecordFixture sample = make_record(400, 700, 10, coloured());
    EXPECT_NEAR(strength_sum(standard.r, sample.r), 100.0, 1e-12);
    EXPECT_NEAR(strength_wsum(standard.r, sample.r), 100.0, 1e-12);
    for (int lambda : {400, 532, 550, 705}) {
        SCOPED_TRACE(lambda);
        EXPECT_NEAR(strength_at_wavelength(standard.r, sample.r, lambda), 100.0, 1e-12);
        EXPECT_NEAR(strength_at_wavelength_corrected(standard.r, sample.r, lambda), 100.0, 1e-12);
        EXPECT_EQ(density_at_wavelength_relative(standard.r, sample.r, lambda), 0.0);
    }
    EXPECT_EQ(density_mean_relative(standard.r, sample.r), 0.0);
    EXPECT_EQ(density_max_relative(standard.r, sample.r), 0.0);
    for (DensityStatus s : kAllStatus)
        EXPECT_EQ(density_status_relative(standard.r, sample.r, s), 0.0);
}

TEST(Strength, KubelkaMunkValuesAtOneWavelength)
{
    // K/S(0.5) = 0.25, K/S(0.25) = 1.125; corrected, 0.5 → 0.5/0.684 and 0.25 → 0.25/0.534.
    const auto ks = [](double r) { return (1 - r) * (1 - r) / (2 * r); };
    const struct {
        double standard, sample, plain, corrected;
    } cases[] = {
        {0.5, 0.25, 450.0, 100.0 * ks(0.25 / 0.534) / ks(0.5 / 0.684)},
        {0.25, 0.5, 100.0 * 0.25 / 1.125, 100.0 * ks(0.5 / 0.684) / ks(0.25 / 0.534)},
        {0.5, 0.0, HUGE_VAL, HUGE_VAL},  // a black sample: infinitely strong
        {1.0, 0.5, std::numeric_limits<double>::quiet_NaN(), 100.0 * ks(0.5 / 0.684) / ks(1.0 / 0.984)},
        {0.0, 0.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.standard) + " / " + std::to_string(c.sample));
        const RecordFixture standard = make_record(400, 700, 10, std::vector<double>(31, c.standard));
        const RecordFixture sample = make_record(400, 700, 10, std::vector<double>(31, c.sample));
        const double plain = strength_at_wavelength(standard.r, sample.r, 532);
        const double corrected = strength_at_wavelength_corrected(standard.r, sample.r, 532);
        if (std::isnan(c.plain))
            EXPECT_TRUE(std::isnan(plain)) << plain;
        else
            EXPECT_DOUBLE_EQ(plain, c.plain);
        if (std::isnan(c.corrected))
            EXPECT_TRUE(std::isnan(corrected)) << corrected;
        else
            EXPECT_DOUBLE_EQ(corrected, c.corrected);
    }
}

TEST(Strength, SumsRunOverTheStandardsGridWhenItLiesWithinTheSamples)
{
    const auto ks = [](double r) { return (1 - r) * (1 - r) / (2 * r); };
    // Sample 380..780 by 10 nm: 0.25 inside 400..700 nm, 0.9 outside.
    std::vector<double> wide(41, 0.9);
    for (int i = 2; i <= 32; ++i)
        wide[i] = 0.25;
    const RecordFixture sample = make_record(380, 780, 10, wide);
    const RecordFixture standard = make_record(400, 700, 10, std::vector<double>(31, 0.5));
    EXPECT_NEAR(strength_sum(standard.r, sample.r), 100.0 * ks(0.25) / ks(0.5), 1e-9);
    // The other way round the sample's 400..700 grid is used, where the wide record is 0.25 again.
    EXPECT_NEAR(strength_sum(sample.r, standard.r), 100.0 * ks(0.5) / ks(0.25), 1e-9);
    // Weighted: the same quotient, whatever the weights, for flat records.
    EXPECT_NEAR(strength_wsum(standard.r, sample.r), 100.0 * ks(0.25) / ks(0.5), 1e-9);
    // A white standard has no K/S to compare with.
    const RecordFixture white = make_record(400, 700, 10, std::vector<double>(31, 1.0));
    EXPECT_TRUE(std::isnan(strength_sum(white.r, sample.r)));
    EXPECT_TRUE(std::isnan(strength_sum(nullptr, sample.r)));
}

TEST(Strength, SwlMethodFromOneMeasurement)
{
    const auto ks = [](double r) { return (1 - r) * (1 - r) / (2 * r); };
    MeasurementPtr m = make_measurement(400, 700, 10);
    for (double r : {0.4, 0.2}) {
        SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
        for (int i = 0; i < 31; ++i)
            s->values[i] = r;
        s->point_count = 31;
    }
    m->custom_values[0] = 2.0;  // amounts
    m->custom_values[1] = 1.0;
    m->custom_values[2] = 550.9;  // wavelength, truncated
    EXPECT_NEAR(strength_swl(m.get()), 100.0 * 2.0 * ks(0.2) / (1.0 * ks(0.4)), 1e-9);
    spectrum_remove(m->spectra[1]);
    EXPECT_TRUE(std::isnan(strength_swl(m.get())));
}

// A sample measurement of base paste, sample reduction and result, with a linked standard reduction.
struct Iso787Fixture {
    MeasurementPtr standard = make_measurement(400, 700, 10);
    MeasurementPtr sample = make_measurement(400, 700, 10);

    explicit Iso787Fixture(const std::vector<double>& standard_reduction, const std::vector<double>& reduction)
    {
        add(*standard, standard_reduction);
        add(*sample, std::vector<double>(31, 0.9));  // white base paste
        add(*sample, reduction);
        add(*sample, std::vector<double>(31, 0.0));  // receives the result
        sample->linked_standard = standard.get();
        sample->custom_values[0] = 1.0;
        sample->custom_values[1] = 1.0;
    }
    static void add(Measurement& m, const std::vector<double>& v)
    {
        SpectrumRecord* r = spectrum_add(m, -1, nullptr);
        std::copy(v.begin(), v.end(), r->values.first(v.size()).begin());
        r->point_count = static_cast<int>(v.size());
    }
};

TEST(Strength, Iso787EqualReductionsGiveTheAmountsRatioAndReturnTheReduction)
{
    Iso787Fixture f(coloured(), coloured());
    f.sample->custom_values[0] = 3.0;
    f.sample->custom_values[1] = 2.0;
    ColourConditions cc;
    cc.observer = &observer_cie1964;
    EXPECT_NEAR(strength_iso787_26(f.sample.get(), cc), 150.0, 1e-9);
    EXPECT_NEAR(f.sample->custom_values[2], 150.0, 1e-9);
    EXPECT_EQ(f.sample->custom_value_count, 3);
    // At equal strength the result spectrum is the sample reduction itself (Saunderson and
    // Kubelka–Munk there and back).
    for (int i = 0; i < 31; ++i)
        EXPECT_NEAR(f.sample->spectra[2]->values[i], coloured()[i], 1e-12) << i;

    // A weaker sample reduction (closer to the base): strength below 100; its result spectrum is
    // brought to the standard's strength, so its K/S sum matches the standard's.
    std::vector<double> weaker = coloured();
    for (double& v : weaker)
        v = 0.5 * (v + 0.9);
    Iso787Fixture g(coloured(), weaker);
    const double strength = strength_iso787_26(g.sample.get(), cc);
    EXPECT_GT(strength, 0.0);
    EXPECT_LT(strength, 100.0);
    Iso787Fixture back(coloured(), std::vector<double>(g.sample->spectra[2]->values.data(), g.sample->spectra[2]->values.data() + 31));
    EXPECT_NEAR(strength_iso787_26(back.sample.get(), cc), 100.0, 1e-9);
}

TEST(Strength, Iso787NeedsThreeRecordsALinkedStandardAndAnObserver)
{
    ColourConditions cc;
    cc.observer = &observer_cie1964;
    Iso787Fixture no_link(coloured(), coloured());
    no_link.sample->linked_standard = nullptr;
    no_link.sample->custom_values[2] = 7.0;
    EXPECT_TRUE(std::isnan(strength_iso787_26(no_link.sample.get(), cc)));
    EXPECT_EQ(no_link.sample->custom_values[2], 7.0);

    Iso787Fixture two(coloured(), coloured());
    spectrum_remove(two.sample->spectra[2]);
    two.sample->custom_values[2] = 7.0;
    EXPECT_TRUE(std::isnan(strength_iso787_26(two.sample.get(), cc)));
    EXPECT_EQ(two.sample->custom_values[2], 7.0);

    Iso787Fixture no_observer(coloured(), coloured());
    EXPECT_TRUE(std::isnan(strength_iso787_26(no_observer.sample.get(), ColourConditions{})));
}

TEST(Density, StatusDensitiesOfWhiteAndOfATenthAndTheOtherDensities)
{
    const struct {
        double r, density;
    } cases[] = {{1.0, 0.0}, {0.1, 1.0}, {0.01, 2.0}};
    for (const auto& c : cases)
        for (const WavelengthGrid g : {WavelengthGrid{400, 700, 10}, WavelengthGrid{380, 780, 5}}) {
            SCOPED_TRACE(std::to_string(c.r) + " step " + std::to_string(g.step));
            const RecordFixture f = make_record(g.first, g.last, g.step,
                                                std::vector<double>(g.points(), c.r));
            for (DensityStatus s : kAllStatus) {
                EXPECT_NEAR(density_status(f.r, s), c.density, 1e-12);
                EXPECT_NEAR(density_status_relative(nullptr, f.r, s), c.density, 1e-12);  // against R = 1
            }
            EXPECT_NEAR(density_mean(f.r), c.density, 1e-12);
            EXPECT_NEAR(density_max(f.r), c.density, 1e-12);
            EXPECT_NEAR(density_at_wavelength(f.r, 532), c.density, 1e-12);
        }
}

TEST(Density, MaximumAtTheSamplesFirstMinimum)
{
    // Sample minimum 0.1 at 450 and at 600 nm: the first, 450 nm, is used, where the standard is 0.4.
    std::vector<double> sample(31, 0.5), standard(31, 0.8);
    sample[5] = sample[20] = 0.1;
    standard[5] = 0.4;
    const RecordFixture s = make_record(400, 700, 10, standard), p = make_record(400, 700, 10, sample);
    EXPECT_NEAR(density_max_relative(s.r, p.r), std::log10(0.4 / 0.1), 1e-12);
    EXPECT_NEAR(density_max(p.r), 1.0, 1e-12);
}

TEST(Density, NotAvailableAndInfiniteDensities)
{
    const RecordFixture black = make_record(400, 700, 10, std::vector<double>(31, 0.0));
    const RecordFixture grey = make_record(400, 700, 10, std::vector<double>(31, 0.5));
    EXPECT_EQ(density_at_wavelength(black.r, 532), HUGE_VAL);  // log10(1/0)
    EXPECT_TRUE(std::isnan(density_mean(black.r)));
    EXPECT_TRUE(std::isnan(density_max(black.r)));
    EXPECT_TRUE(std::isnan(density_status(black.r, DensityStatus::AK)));
    EXPECT_TRUE(std::isnan(density_at_wavelength_relative(grey.r, black.r, 532)));
    EXPECT_TRUE(std::isnan(density_status_relative(grey.r, nullptr, DensityStatus::EK)));
    // A grid step of 0 is no valid input.
    RecordFixture no_step = make_record(400, 700, 10, std::vector<double>(31, 0.5));
    no_step.m->step = 0;
    for (double v : {density_mean(no_step.r), density_at_wavelength(no_step.r, 532), density_max(no_step.r),
                     density_status(no_step.r, DensityStatus::AC), density_mean_relative(grey.r, no_step.r)})
        EXPECT_TRUE(std::isnan(v));
}

// X, Y, Z (scale Y = 1) of a colour at hue θ degrees and distance ρ from the DIN 53235 centre.
std::array<double, 3> din_colour(double theta, double rho, double Y)
{
    const double t = theta * std::numbers::pi / 180.0;
    const double x = 0.3138 + rho * std::cos(t), y = 0.331 + rho * std::sin(t);
    return {x / y * Y, Y, (1 - x - y) / y * Y};
}

TEST(Din53235, NodeChoiceAndDepthCodes)
{
    const double rho = 0.2, Y = 0.25;
    const auto b = [&](double hue, double c0, double c1, double c2, double c3, double b0, double theta) {
        const double t = (theta - hue) / 100.0;
        return (10.0 * rho * (c0 + c1 * t + c2 * t * t + c3 * t * t * t) - 10.0) * std::sqrt(100.0 * Y) + b0;
    };
    const std::array<double, 3> at30 = din_colour(30.0, rho, Y);
    // Depth 1/25: the 28° node is nearest.
    EXPECT_NEAR(din53235_deviation(at30[0], at30[1], at30[2], 25), b(28, 3.035, 8.93835, -15.2949, -9.64844, 56, 30),
                1e-9);
    // Depth 1/1: 30° lies as far from the 0° node as from the 60° one; the first, 0°, is taken.
    EXPECT_NEAR(din53235_deviation(at30[0], at30[1], at30[2], 1), b(0, 2.25, 1.85034, 8.68115, -11.6328, 19, 30),
                1e-9);
    // Near 360° the closing node (the 0° coefficients at 360°) is nearest.
    const std::array<double, 3> at355 = din_colour(355.0, rho, Y);
    EXPECT_NEAR(din53235_deviation(at355[0], at355[1], at355[2], 200),
                b(360, 5.68, -9.19458, -19.9785, 95.9844, 73, 355), 1e-9);
    for (int code : {0, 2, 4, 100})
        EXPECT_TRUE(std::isnan(din53235_deviation(at30[0], at30[1], at30[2], code))) << code;
    EXPECT_TRUE(std::isnan(din53235_deviation(0, 0, 0, 1)));
}

// A measurement of flat records with the given values.
MeasurementPtr flat_records(std::initializer_list<double> values)
{
    MeasurementPtr m = make_measurement(400, 700, 10);
    for (double v : values) {
        SpectrumRecord* r = spectrum_add(*m, -1, nullptr);
        for (int i = 0; i < 31; ++i)
            r->values[i] = v;
        r->point_count = 31;
    }
    return m;
}

TEST(HidingPower, RecordCountsAndValues)
{
    const ScopedColourState state(true);
    const ColourConditions cc = current_colour_conditions();
    MeasurementPtr two = flat_records({0.6, 0.8});
    two->custom_values[0] = 12.0;
    EXPECT_NEAR(contrast_ratio_d2805(two.get(), cc), 0.75, 1e-12);
    EXPECT_TRUE(std::isnan(spreading_rate_d2805(two.get())));
    EXPECT_TRUE(std::isnan(hiding_power_d2805(two.get(), cc)));
    // GOST 8874-80 from the blue-light brightness of flat records: B = 100·R.
    EXPECT_NEAR(whiteness_loss_gost8874(two.get()), 100.0 * (60.0 - 80.0) / 60.0, 1e-9);
    EXPECT_NEAR(whiteness_ratio_gost8874(two.get()), 100.0 * 80.0 / 60.0, 1e-9);

    // Film over black 0.6, over white 0.8 on a white substrate 0.9: an incompletely hiding film,
    // so the spread film hides less than at the 0.98 contrast ratio.
    MeasurementPtr three = flat_records({0.6, 0.8, 0.9});
    three->custom_values[0] = 12.0;
    EXPECT_EQ(spreading_rate_d2805(three.get()), 12.0);
    const double hp = hiding_power_d2805(three.get(), cc);
    EXPECT_TRUE(std::isfinite(hp));
    EXPECT_GT(hp, 0.0);
    EXPECT_LT(hp, 12.0);
    EXPECT_TRUE(std::isfinite(hiding_power_gost8784(three.get(), cc)));

    MeasurementPtr one = flat_records({0.6});
    EXPECT_TRUE(std::isnan(contrast_ratio_d2805(one.get(), cc)));
    EXPECT_TRUE(std::isnan(hiding_power_gost8784(one.get(), cc)));
    EXPECT_TRUE(std::isnan(whiteness_loss_gost8874(one.get())));
    MeasurementPtr black_second = flat_records({0.6, 0.0});
    EXPECT_TRUE(std::isnan(contrast_ratio_d2805(black_second.get(), cc)));
}

TEST(Transmission, HazeMeanTransmittanceAndGost33778)
{
    MeasurementPtr m = flat_records({0.9, 0.3, 0.1});
    EXPECT_NEAR(haze(m.get()), 100.0 * (0.3 - 0.1) / 0.9, 1e-12);
    EXPECT_NEAR(mean_transmittance(m->spectra[0]), 90.0, 1e-12);
    EXPECT_NEAR(gost33778_ratio(m->spectra[0], m->spectra[2], m->spectra[1]), 100.0 * (0.3 - 0.1) / (0.9 - 0.1),
                1e-12);
    EXPECT_TRUE(std::isnan(gost33778_ratio(m->spectra[0], m->spectra[0], m->spectra[1])));  // m(a) = m(b)
    MeasurementPtr dark = flat_records({0.0, 0.3, 0.1});
    EXPECT_TRUE(std::isnan(haze(dark.get())));
    MeasurementPtr two = flat_records({0.9, 0.3});
    EXPECT_TRUE(std::isnan(haze(two.get())));
    EXPECT_TRUE(std::isnan(mean_transmittance(nullptr)));
}

} // namespace
