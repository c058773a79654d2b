// Whiteness formulas. Tristimulus values and the white come from one summation over the record's
// own grid (Y = 1 for the perfect white); chromaticities x = X/(X+Y+Z), xn = Xn/(Xn+1+Zn).
#include "colour/whiteness.h"

#include "colour/cielab.h"
#include "colour/observer.h"
#include "colour/tristimulus.h"

#include <cmath>

namespace {

struct WhitenessCore {
    double w;      // CIE whiteness, unlimited
    double y;      // luminance factor, 1 for the perfect white
    double dx, dy; // xn − x, yn − y
};

// The common core under one illuminant and observer; false when an input is missing.
bool whiteness_core(const SpectrumRecord* record, const Illuminant* illuminant, const Observer* observer,
                    Weighting weighting, WhitenessCore& core)
{
    TristimulusBlock b;
    if (!tristimulus_block(record, illuminant, observer, b, weighting))
        return false;
    const double sum = b[0] + b[1] + b[2];
    const double white_sum = b[3] + b[4] + b[5];
    core.y = b[1];
    core.dx = b[3] / white_sum - b[0] / sum;
    core.dy = b[4] / white_sum - b[1] / sum;
    core.w = 100.0 * b[1] + 800.0 * core.dx + 1700.0 * core.dy;
    return true;
}

// W inside 40 < W < 5·Y% − 280, else not available.
double limited(const WhitenessCore& c)
{
    return c.w > 40.0 && c.w < 500.0 * c.y - 280.0 ? c.w : kNotAvailable;
}

double limited_whiteness(const SpectrumRecord* record, const Illuminant* illuminant, const Observer* observer,
                         Weighting weighting)
{
    WhitenessCore c;
    return whiteness_core(record, illuminant, observer, weighting, c) ? limited(c) : kNotAvailable;
}

} // namespace

double cie_whiteness(const SpectrumRecord* record, const ColourConditions& cc)
{
    return limited_whiteness(record, cc.illuminant, cc.observer, cc.weighting);
}

double cie_whiteness_unlimited(const SpectrumRecord* record, const ColourConditions& cc)
{
    WhitenessCore c;
    return whiteness_core(record, cc.illuminant, cc.observer, cc.weighting, c) ? finite_or_not_available(c.w) : kNotAvailable;
}

double cie_tint(const SpectrumRecord* record, const ColourConditions& cc)
{
    WhitenessCore c;
    if (!whiteness_core(record, cc.illuminant, cc.observer, cc.weighting, c))
        return kNotAvailable;
    const double k = cc.observer == &observer_cie1964 ? 900.0 : 1000.0;
    const double t = k * c.dx - 650.0 * c.dy;
    return t > -3.0 && t < 3.0 ? t : kNotAvailable;
}

double whiteness_d65_10(const SpectrumRecord* record, const ColourConditions& cc)
{
    return limited_whiteness(record, cc.d65, &observer_cie1964, cc.weighting);
}

double whiteness_c_2(const SpectrumRecord* record, const ColourConditions& cc)
{
    return limited_whiteness(record, cc.c, &observer_cie1931, cc.weighting);
}

double berger_whiteness(const SpectrumRecord* record, const ColourConditions& cc)
{
    // X, Y, Z each divided by K = Σ ȳ·S: the block's values, whose white is not used.
    TristimulusBlock b;
    if (!tristimulus_block(record, cc.c, &observer_cie1931, b, cc.weighting))
        return 0.0;
    const double w = 100.0 * (b[1] + 0.3018 * b[2] - 0.3831 * b[0]);
    return std::isfinite(w) ? w : 0.0;
}

double gost16873_whiteness(const SpectrumRecord* record, const ColourConditions& cc)
{
    if (!record)
        return 0.0;
    TristimulusBlock b;
    if (!tristimulus_block(record, cc.d65, &observer_cie1964, b, cc.weighting))
        return kNotAvailable;
    const Lab lab = xyz_to_lab(b);
    const double dl = 100.0 - lab.L;
    return finite_or_not_available(100.0 - std::sqrt(dl * dl + lab.a * lab.a + lab.b * lab.b));
}
