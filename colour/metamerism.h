// Metamerism indices: how far a standard and a sample that are compared under the current
// (reference) illuminant part under the metamerism (test) illuminant, DIN 6172 with an additive
// correction and CIE 15 with a multiplicative one. Both take the sample first. Not a number unless
// both records, the current illuminant and observer and a metamerism illuminant other than the
// current one are given.
#pragma once

#include "colour/colour_conditions.h"

struct SpectrumRecord;

// √((ΔLtest − ΔLref)² + (Δatest − Δaref)² + (Δbtest − Δbref)²), CIELab without correction.
double metamerism_additive(const SpectrumRecord* sample, const SpectrumRecord* standard, const ColourConditions& cc);
double metamerism_additive(const SpectrumRecord* sample, const SpectrumRecord* standard);
// ΔE*ab under the test illuminant between the sample and the standard whose X, Y, Z are scaled by
// the sample-to-standard ratios under the reference illuminant.
double metamerism_multiplicative(const SpectrumRecord* sample, const SpectrumRecord* standard,
                                 const ColourConditions& cc);
double metamerism_multiplicative(const SpectrumRecord* sample, const SpectrumRecord* standard);
