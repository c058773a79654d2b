// Tristimulus values of a spectrum: the record summed against an illuminant and an observer on
// the record's own grid, with the white summed over the same wavelengths, by the plain sum or by
// the weights of ASTM E308 (colour/weighting.h).
#pragma once

#include "colour/colour_types.h"
#include "colour/weighting.h"
#include "measure/grid.h"

struct Measurement;
struct SpectrumRecord;
struct Illuminant;
struct Observer;

// X, Y, Z, Xn, Zn divided by K = Σ ȳ·S, Yn = 1. All zeros when the record, its owner, the
// illuminant or the observer is missing; NaN (Yn still 1) when K is 0 (no overlap).
void tristimulus_compute(const SpectrumRecord* record, TristimulusBlock& block, const Illuminant* illuminant,
                         const Observer* observer, Weighting weighting = Weighting::Sum);
// tristimulus_compute that says whether it had its inputs: false (block all zeros) when the
// record, its owner, the illuminant or the observer is missing. The indices start from it.
bool tristimulus_block(const SpectrumRecord* record, const Illuminant* illuminant, const Observer* observer,
                       TristimulusBlock& block, Weighting weighting = Weighting::Sum);

// Raw sums X, Y, Z = Σ x̄·S·R, ... and K = Σ ȳ·S on the record's grid (Σ W·R and Σ W with the E308
// weights W); false when an input is missing (sums left 0). Shared with the display colour, which
// needs no white.
struct TristimulusSums {
    double x, y, z, xn, k, zn;
};
bool tristimulus_sums(const SpectrumRecord* record, const Illuminant* illuminant, const Observer* observer,
                      TristimulusSums& sums, Weighting weighting = Weighting::Sum);
// The same sums point by point, without a weighting table (colour/weighting_table.h): the form for
// inputs that get no table, and the reference the tables are checked against.
void tristimulus_sums_plain(const double* values, const WavelengthGrid& grid, const Illuminant& illuminant,
                            const Observer& observer, TristimulusSums& sums);

