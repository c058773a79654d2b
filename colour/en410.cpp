#include "colour/en410.h"

#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/test_colour_samples.h"
#include "measure/interpolation.h"
#include "measure/measurement.h"

#include <cmath>
#include <iterator>

namespace {

// Relative D65·V(λ)·Δλ at 380, 390, ... 780 nm.
constexpr int kLightFirst = 380, kLightStep = 10;
constexpr double kLightWeights[] = {
    0,      0.0005, 0.003,  0.0103, 0.0352, 0.0948, 0.2274, 0.4192, 0.6663, 0.985,  1.5189,
    2.1336, 3.3491, 5.1393, 7.0523, 8.799,  9.4427, 9.8077, 9.4306, 8.6891, 7.8994, 6.3306,
    5.3542, 4.2491, 3.1502, 2.0812, 1.381,  0.807,  0.4612, 0.2485, 0.1255, 0.0536, 0.0276,
    0.0146, 0.0057, 0.0035, 0.0021, 0.0008, 0.0001, 0,      0,
};
static_assert(std::size(kLightWeights) == 41);

// Relative UV weights at 280, 285, ... 380 nm.
constexpr int kUvFirst = 280, kUvStep = 5;
constexpr double kUvWeights[] = {0,       0,       0,       0,       0.00063, 0.00554, 0.01471,
                                 0.0275,  0.03975, 0.05125, 0.06757, 0.06822, 0.07183, 0.07242,
                                 0.07681, 0.07886, 0.08142, 0.09022, 0.09911, 0.10223, 0.05193};
static_assert(std::size(kUvWeights) == 21);

// U*, V*, W* of the eight test colour samples under D65, the reference of Ra.
struct Uvw {
    double u, v, w;
};
constexpr Uvw kReferenceUvw[kTestColourSampleCount] = {
    {31.92, 8.41, 60.48},   {15.22, 23.76, 59.73},   {-8.34, 36.29, 61.08}, {-33.29, 18.64, 60.25},
    {-26.82, -6.55, 61.41}, {-18.8, -28.8, 60.52},   {9.77, -26.5, 60.14},  {28.78, -16.24, 61.83},
};

bool has_type(const SpectrumRecord* record, int type)
{
    return record && record->spectrum_type == type && record->header.owner && record->header.owner->step > 0;
}

template <size_t N>
double weighted_percent(const SpectrumRecord* record, const double (&weights)[N], int first, int step)
{
    double sum_w = 0.0, sum_wr = 0.0;
    for (size_t i = 0; i < N; ++i) {
        sum_w += weights[i];
        sum_wr += weights[i] * record_value_at(record, first + static_cast<int>(i) * step);
    }
    return finite_or_not_available(100.0 * sum_wr / sum_w);
}

// CIE 1960 UCS u, v of X, Y, Z, and the c, d of the von Kries adaptation of CIE 13.3.
struct Ucs {
    double u, v, c, d;
};
Ucs ucs(double X, double Y, double Z)
{
    const double q = X + 15.0 * Y + 3.0 * Z;
    Ucs p;
    p.u = 4.0 * X / q;
    p.v = 6.0 * Y / q;
    p.c = (4.0 - p.u - 10.0 * p.v) / p.v;
    p.d = (1.708 * p.v + 0.404 - 1.48 * p.u) / p.v;
    return p;
}

} // namespace

double en410_light_transmittance(const SpectrumRecord* record)
{
    if (!has_type(record, TT_SPECTRUM_TRANSMITTANCE))
        return kNotAvailable;
    return weighted_percent(record, kLightWeights, kLightFirst, kLightStep);
}

double en410_light_reflectance(const SpectrumRecord* record)
{
    if (!has_type(record, TT_SPECTRUM_REFLECTANCE))
        return kNotAvailable;
    return weighted_percent(record, kLightWeights, kLightFirst, kLightStep);
}

double en410_uv_transmittance(const SpectrumRecord* record)
{
    if (!has_type(record, TT_SPECTRUM_TRANSMITTANCE))
        return kNotAvailable;
    return weighted_percent(record, kUvWeights, kUvFirst, kUvStep);
}

double en410_colour_rendering(const SpectrumRecord* record, const ColourConditions& cc)
{
    if (!has_type(record, TT_SPECTRUM_TRANSMITTANCE) || !cc.d65)
        return kNotAvailable;
    // Tristimulus sums of D65, of the test light D65·τ and of each sample under the test light.
    double ref[3] = {}, test[3] = {}, samples[kTestColourSampleCount][3] = {};
    constexpr int kSampleStride = kLightStep / kTestColourSampleStep;
    for (int k = 0; k * kLightStep + kLightFirst <= 780; ++k) {
        const int lambda = kLightFirst + k * kLightStep;
        const ObserverRow row = observer_row_at(&observer_cie1931, lambda);
        const double d65 = illuminant_value_at(cc.d65, lambda);
        const double light = d65 * record_value_at(record, lambda);
        const double cmf[3] = {row.x, row.y, row.z};
        for (int j = 0; j < 3; ++j) {
            ref[j] += d65 * cmf[j];
            test[j] += light * cmf[j];
        }
        for (int i = 0; i < kTestColourSampleCount; ++i) {
            const double reflected = light * kTestColourSamples[i][k * kSampleStride];
            for (int j = 0; j < 3; ++j)
                samples[i][j] += reflected * cmf[j];
        }
    }
    const Ucs r = ucs(ref[0], ref[1], ref[2]);
    const Ucs t = ucs(test[0], test[1], test[2]);
    const double fc = r.c / t.c, fd = r.d / t.d;
    double sum_ri = 0.0;
    for (int i = 0; i < kTestColourSampleCount; ++i) {
        const Ucs s = ucs(samples[i][0], samples[i][1], samples[i][2]);
        const double denominator = 16.518 + 1.481 * fc * s.c - fd * s.d;
        const double u = (10.872 + 0.404 * fc * s.c - 4.0 * fd * s.d) / denominator;
        const double v = 5.520 / denominator;
        const double w = 25.0 * std::cbrt(100.0 * samples[i][1] / test[1]) - 17.0;
        const double du = 13.0 * w * (u - r.u) - kReferenceUvw[i].u;
        const double dv = 13.0 * w * (v - r.v) - kReferenceUvw[i].v;
        const double dw = w - kReferenceUvw[i].w;
        sum_ri += 100.0 - 4.6 * std::sqrt(du * du + dv * dv + dw * dw);
    }
    return finite_or_not_available(sum_ri / kTestColourSampleCount);
}
