// Hiding power through Kubelka–Munk theory: R∞ of the film from its reflectances over black and
// white, its scattering power, and the thickness at which the contrast ratio reaches 0.98.
#include "colour/hiding_power.h"

#include "colour/brightness.h"
#include "colour/tristimulus.h"
#include "measure/measurement.h"

#include <cmath>

namespace {

// Y of record i of the measurement under the conditions' illuminant and observer; NaN when missing.
double record_y(const Measurement& m, int i, const ColourConditions& cc)
{
    TristimulusBlock b;
    return tristimulus_block(m.spectra[i], cc.illuminant, cc.observer, b, cc.weighting) ? b[1] : kNotAvailable;
}

bool has_records(const Measurement* m, int count)
{
    return m && m->spectrum_count() >= count;
}

} // namespace

double contrast_ratio_d2805(const Measurement* m, const ColourConditions& cc)
{
    if (!has_records(m, 2))
        return kNotAvailable;
    const double y2 = record_y(*m, 1, cc);
    if (y2 == 0.0)
        return kNotAvailable;
    return finite_or_not_available(record_y(*m, 0, cc) / y2);
}

double spreading_rate_d2805(const Measurement* m)
{
    return has_records(m, 3) ? m->custom_values[0] : kNotAvailable;
}

double hiding_power_d2805(const Measurement* m, const ColourConditions& cc)
{
    if (!has_records(m, 3) || !cc.illuminant || !cc.observer)
        return kNotAvailable;
    const double r0 = record_y(*m, 0, cc);  // film over black
    const double r = record_y(*m, 1, cc);   // film over white
    const double w = record_y(*m, 2, cc);   // the white substrate
    const double h = m->custom_values[0];   // spreading rate
    if (w * r0 == 0.0)
        return kNotAvailable;
    const double a = 0.5 * (r + (w + r0 - r) / (w * r0));
    const double r_inf = a - std::sqrt(a * a - 1.0);
    const double b = 0.5 * (1.0 / r_inf - r_inf);
    const double sx = 0.5 * std::log((1.0 - r0 * r_inf) / (1.0 - r0 / r_inf)) / b;
    // The same at a contrast ratio of 0.98.
    const double c = 0.5 * (r_inf + 1.0 / r_inf) + 0.012755102040816337;
    const double d = std::sqrt(c * c - 1.0204081632653061);
    const double sxh = 0.5 * std::log((b + d + 0.012755102040816337) / (d + 0.012755102040816337 - b)) / b;
    if (sxh == 0.0)
        return kNotAvailable;
    return finite_or_not_available(h * sx / sxh);
}

double hiding_power_gost8784(const Measurement* m, const ColourConditions& cc)
{
    if (!has_records(m, 2) || !cc.illuminant || !cc.observer)
        return kNotAvailable;
    const double r0 = record_y(*m, 0, cc);
    const double r_inf = record_y(*m, 1, cc);
    const double v = m->custom_values[0];
    const double c = 0.98 * 0.5 * (1.0 / r_inf + r_inf) + 0.012121212121212133;
    const double r = c - std::sqrt(c * c - 0.98);
    const double l1 = std::log((1.0 - r_inf * r) / (1.0 - r / r_inf));
    const double l0 = std::log((1.0 - r0 * r_inf) / (1.0 - r0 / r_inf));
    const double q = v * l1 / l0;
    if (q == 0.0)
        return kNotAvailable;
    return finite_or_not_available(1.0 / q);
}

double whiteness_loss_gost8874(const Measurement* m)
{
    if (!has_records(m, 2))
        return kNotAvailable;
    const double b1 = brightness_r457(m->spectra[0]), b2 = brightness_r457(m->spectra[1]);
    return b1 != 0.0 ? finite_or_not_available(100.0 * (b1 - b2) / b1) : kNotAvailable;
}

double whiteness_ratio_gost8874(const Measurement* m)
{
    if (!has_records(m, 2))
        return kNotAvailable;
    const double b1 = brightness_r457(m->spectra[0]), b2 = brightness_r457(m->spectra[1]);
    return b1 != 0.0 ? finite_or_not_available(100.0 * b2 / b1) : kNotAvailable;
}
