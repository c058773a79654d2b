// Colour strength of a colorant sample against its standard through the Kubelka–Munk function
// K/S = (1 − R)²/(2R): by sums over the grid, by sums weighted with the CIE1964 observer, at one
// wavelength (plain and BASF-corrected), from one SWL measurement, and by ISO 787-26. Results are
// percent; not a number when they cannot be computed. Two-record forms take the standard first.
#pragma once

#include "colour/colour_conditions.h"

struct Measurement;
struct SpectrumRecord;

// K/S of a reflectance; infinite for R = 0.
double kubelka_munk(double reflectance);

// 100·Σ K/S(sample)/Σ K/S(standard) over the standard's grid when it lies within the sample's,
// otherwise over the sample's grid.
double strength_sum(const SpectrumRecord* standard, const SpectrumRecord* sample);
// The same with each term weighted by x̄ + ȳ + z̄ of the CIE1964 observer.
double strength_wsum(const SpectrumRecord* standard, const SpectrumRecord* sample);
// 100·K/S(sample)/K/S(standard) at λ nm; infinite when the sample's R there is 0.
double strength_at_wavelength(const SpectrumRecord* standard, const SpectrumRecord* sample, int lambda);
// At the "Wavelength" setting.
double strength_at_wavelength(const SpectrumRecord* standard, const SpectrumRecord* sample);
// The same after each R is replaced by R/(0.96 − 0.6·(0.96 − R)).
double strength_at_wavelength_corrected(const SpectrumRecord* standard, const SpectrumRecord* sample, int lambda);
double strength_at_wavelength_corrected(const SpectrumRecord* standard, const SpectrumRecord* sample);
// SWL method on one measurement of at least two records: 100·GSValue1·K/S(R2)/(GSValue2·K/S(R1))
// at λ = GSValue3 (truncated), R1 and R2 the first and second record there.
double strength_swl(const Measurement* m);
// ISO 787-26 relative tinting strength of a sample measurement of exactly three records (base paste,
// sample reduction, result) against the first record of its linked standard, weighted with the
// observer. Stores the strength as GSValue3 (count 3) and writes the result spectrum into the
// third record; returns the strength. Without three records, a linked standard or an observer,
// nothing changes and the result is not available.
double strength_iso787_26(Measurement* m, const ColourConditions& cc);
double strength_iso787_26(Measurement* m);
