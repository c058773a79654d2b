// Yellowness formulas on the tristimulus block (Y = 1 for the perfect white). A zero Y leaves the
// index undefined: not available.
#include "colour/yellowness.h"

#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/tristimulus.h"

#include <cstring>

namespace {

// ASTM E313-00 coefficients Cx, Cz by illuminant and observer field.
struct E313Coefficients {
    double cx, cz;
};
constexpr E313Coefficients kE313D65Field2{1.2985, 1.1335};
constexpr E313Coefficients kE313D65Field10{1.3013, 1.1498};
constexpr E313Coefficients kE313CField2{1.2769, 1.0592};
constexpr E313Coefficients kE313CField10{1.2871, 1.0781};

// The block under the C reference and CIE1931; false when an input is missing or Y is 0.
bool block_c_2(const SpectrumRecord* record, const ColourConditions& cc, TristimulusBlock& b)
{
    return tristimulus_block(record, cc.c, &observer_cie1931, b, cc.weighting) && b[1] != 0.0;
}

} // namespace

double yellowness_e313_00(const SpectrumRecord* record, const ColourConditions& cc)
{
    if (!cc.illuminant || !cc.observer)
        return kNotAvailable;
    const bool field2 = cc.observer->field_angle == 2;
    E313Coefficients k;
    if (std::strcmp(cc.illuminant->short_name, "D65") == 0)
        k = field2 ? kE313D65Field2 : kE313D65Field10;
    else if (std::strcmp(cc.illuminant->short_name, "C") == 0)
        k = field2 ? kE313CField2 : kE313CField10;
    else
        return kNotAvailable;
    TristimulusBlock b;
    if (!tristimulus_block(record, cc.illuminant, cc.observer, b, cc.weighting) || b[1] == 0.0)
        return kNotAvailable;
    return finite_or_not_available(100.0 * (k.cx * b[0] - k.cz * b[2]) / b[1]);
}

double yellowness_e313_73(const SpectrumRecord* record, const ColourConditions& cc)
{
    TristimulusBlock b;
    if (!block_c_2(record, cc, b))
        return kNotAvailable;
    return finite_or_not_available(100.0 * (1.0 - 0.847 * b[2] / b[1]));
}

double yellowness_d1925(const SpectrumRecord* record, const ColourConditions& cc)
{
    TristimulusBlock b;
    if (!block_c_2(record, cc, b))
        return kNotAvailable;
    return finite_or_not_available(100.0 * (1.28 * b[0] - 1.06 * b[2]) / b[1]);
}
