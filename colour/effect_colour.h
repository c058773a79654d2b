// Values of effect (multi-angle) finishes: the flop index, the visual colour index VCI and the
// effect colour difference ΔEeff at one angle and over all angles. Each computes the CIELab (with
// correction) of the records it uses and writes their computed colour blocks. −1 when the records
// needed are not there; not a number when the formula has no value.
#pragma once

#include "colour/colour_conditions.h"

struct SpectrumRecord;

// FI = 2.69·(Llow − Lhigh)^1.11 / Lmiddle^0.86 of the measurement that owns the record.
double flop_index(const SpectrumRecord* record, const ColourConditions& cc);
double flop_index(const SpectrumRecord* record);
// VCI = 0.17·ΔE94(low) + 0.52·ΔE94(middle) + 0.78·ΔE94(high) between the owners of the records.
double visual_colour_index(const SpectrumRecord* standard, const SpectrumRecord* sample, const ColourConditions& cc);
double visual_colour_index(const SpectrumRecord* standard, const SpectrumRecord* sample);
// ΔEeff of a single-angle sample against the standard measurement's single-angle record of exactly
// the same angle.
double delta_e_effect(const SpectrumRecord* standard, SpectrumRecord* sample, const ColourConditions& cc);
double delta_e_effect(const SpectrumRecord* standard, SpectrumRecord* sample);
// √(mean of ΔEeff²) over the records of the two measurements paired by angle.
double delta_e_effect_total(const SpectrumRecord* standard, const SpectrumRecord* sample,
                            const ColourConditions& cc);
double delta_e_effect_total(const SpectrumRecord* standard, const SpectrumRecord* sample);
