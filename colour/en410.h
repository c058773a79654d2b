// Glazing values of EN 410 from a transmittance (or, for ρv, reflectance) spectrum: light
// transmittance τv and reflectance ρv, UV transmittance τuv and the general colour rendering index
// Ra of daylight through the glass. Not a number for a record of another spectrum type, without a
// usable grid, or (Ra) without the D65 reference.
#pragma once

#include "colour/colour_conditions.h"

struct SpectrumRecord;

// 100·Σ w·τ/Σ w over 380, 390, ... 780 nm with the D65·V(λ)·Δλ weights of EN 410.
double en410_light_transmittance(const SpectrumRecord* record);
// The same of a reflectance spectrum.
double en410_light_reflectance(const SpectrumRecord* record);
// 100·Σ w·τ/Σ w over 280, 285, ... 380 nm with the UV weights of EN 410.
double en410_uv_transmittance(const SpectrumRecord* record);
// Ra (CIE 13.3) of D65·τ against D65, CIE1931, the eight test colour samples, 380..780 nm by 10 nm.
double en410_colour_rendering(const SpectrumRecord* record, const ColourConditions& cc);
double en410_colour_rendering(const SpectrumRecord* record);
