#include "colour/strength.h"

#include "colour/observer.h"
#include "measure/grid.h"
#include "measure/interpolation.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cmath>

namespace {

// The grid both records are summed over: the standard's when it lies within the sample's.
WavelengthGrid common_grid(const Measurement& standard, const Measurement& sample)
{
    const WavelengthGrid s = grid_of(standard), p = grid_of(sample);
    return s.first >= p.first && s.last <= p.last ? s : p;
}

// 100·Σ w·K/S(sample)/Σ w·K/S(standard) over the common grid, with the weight function w(λ).
template <typename Weight>
double weighted_strength(const SpectrumRecord* standard, const SpectrumRecord* sample, Weight weight)
{
    if (!standard || !sample || !standard->header.owner || !sample->header.owner)
        return kNotAvailable;
    const WavelengthGrid grid = common_grid(*standard->header.owner, *sample->header.owner);
    const int n = grid.points();
    double ss = 0.0, sp = 0.0;
    for (int i = 0; i < n; ++i) {
        const int lambda = grid.wavelength_int(i);
        const double w = weight(lambda);
        ss += w * kubelka_munk(record_value_at(standard, lambda));
        sp += w * kubelka_munk(record_value_at(sample, lambda));
    }
    if (ss == 0.0 || !std::isfinite(ss))
        return kNotAvailable;
    return finite_or_not_available(100.0 * sp / ss);
}

// 100·K/S(sample)/K/S(standard) of two reflectances: infinite for a sample R of 0, otherwise
// not available where the quotient is undefined.
double strength_ratio(double r_standard, double r_sample)
{
    const double ks_standard = kubelka_munk(r_standard);
    const double ks_sample = kubelka_munk(r_sample);
    if (!(std::isfinite(ks_standard) && ks_standard != 0.0))
        return kNotAvailable;
    if (r_sample == 0.0)
        return HUGE_VAL;
    return finite_or_not_available(100.0 * ks_sample / ks_standard);
}

// The BASF correction of a reflectance before K/S.
double basf_corrected(double r)
{
    return r / (0.96 - 0.6 * (0.96 - r));
}

// Saunderson correction with K1 = 0.04, K2 = 0.6, and its inverse.
double saunderson(double r)
{
    return (r - 0.04) / (0.6 * (r - 0.04) + 0.384);
}
double saunderson_inverse(double r)
{
    return (0.36 * r + 0.04) / (1.0 - 0.6 * r);
}

} // namespace

double kubelka_munk(double reflectance)
{
    const double a = 1.0 - reflectance;
    return a * a / (2.0 * reflectance);
}

double strength_sum(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    return weighted_strength(standard, sample, [](int) { return 1.0; });
}

double strength_wsum(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    return weighted_strength(standard, sample, [](int lambda) {
        const ObserverRow row = observer_row_at(&observer_cie1964, lambda);
        return row.x + row.y + row.z;
    });
}

double strength_at_wavelength(const SpectrumRecord* standard, const SpectrumRecord* sample, int lambda)
{
    if (!standard || !sample)
        return kNotAvailable;
    return strength_ratio(record_value_at(standard, lambda), record_value_at(sample, lambda));
}

double strength_at_wavelength_corrected(const SpectrumRecord* standard, const SpectrumRecord* sample, int lambda)
{
    if (!standard || !sample)
        return kNotAvailable;
    return strength_ratio(basf_corrected(record_value_at(standard, lambda)),
                          basf_corrected(record_value_at(sample, lambda)));
}

double strength_swl(const Measurement* m)
{
    if (!m || m->spectrum_count() < 2)
        return kNotAvailable;
    const double lambda_value = m->custom_values[2];
    if (!(std::fabs(lambda_value) < 2147483647.0))
        return kNotAvailable;
    const int lambda = static_cast<int>(lambda_value);
    const double ks1 = kubelka_munk(record_value_at(m->spectra[0], lambda));
    const double ks2 = kubelka_munk(record_value_at(m->spectra[1], lambda));
    const double denominator = m->custom_values[1] * ks1;
    if (denominator == 0.0)
        return kNotAvailable;
    return finite_or_not_available(100.0 * m->custom_values[0] * ks2 / denominator);
}

double strength_iso787_26(Measurement* m, const ColourConditions& cc)
{
    if (!m || m->spectrum_count() != 3 || !m->linked_standard || m->linked_standard->spectrum_count() < 1 ||
        !cc.observer)
        return kNotAvailable;
    const SpectrumRecord* base = m->spectra[0];
    const SpectrumRecord* reduction = m->spectra[1];
    SpectrumRecord* result = m->spectra[2];
    const SpectrumRecord* standard_reduction = m->linked_standard->spectra[0];
    const WavelengthGrid grid = grid_of(*m);
    const int n = grid.points();

    // Per wavelength: K/S of the white base and the colorant's part of each reduction.
    double a[kMaxPoints], dp[kMaxPoints];
    double sum_s = 0.0, sum_p = 0.0;
    for (int i = 0; i < n; ++i) {
        const ObserverRow row = observer_row_at(cc.observer, grid.wavelength_int(i));
        const double w = row.x + row.y + row.z;
        a[i] = kubelka_munk(saunderson(base->values[i]));
        const double ds = std::max(0.0, kubelka_munk(saunderson(standard_reduction->values[i])) - a[i]);
        dp[i] = std::max(0.0, kubelka_munk(saunderson(reduction->values[i])) - a[i]);
        sum_s += w * ds;
        sum_p += w * dp[i];
    }
    const double denominator = m->custom_values[1] * sum_s;
    const double strength =
        n > 0 && denominator != 0.0 ? finite_or_not_available(100.0 * m->custom_values[0] * sum_p / denominator)
                                    : kNotAvailable;
    m->custom_values[2] = strength;
    m->custom_value_count = 3;
    if (std::isnan(strength) || sum_p == 0.0)
        return strength;  // no result spectrum from an undefined ratio

    // The sample reduction brought to the standard's strength, back to a reflectance.
    const double scale = sum_s / sum_p;
    for (int i = 0; i < n; ++i) {
        const double k = dp[i] * scale + a[i];
        const double q = 1.0 + k;
        const double r = q - std::sqrt(q * q - 1.0);
        result->values[i] = saunderson_inverse(r);
    }
    result->point_count = n;
    return strength;
}
