// Weighting factors of ASTM E308 for any measurement interval and range, made by the method of
// ASTM E2022 from the 1 nm observer tables and the illuminant's power at 1 nm: the reflectance
// between two measured wavelengths is taken as the Lagrange polynomial through its neighbours
// (cubic, quadratic in the first and last interval), so each 1 nm product S·x̄ is shared out
// among the measured wavelengths by the polynomial's coefficients. The Table 5 type folds in the
// correction for a triangular bandpass as wide as the interval; the Table 6 type does not.
// Weights are built on the measured grid continued over the observer's whole range, then those
// outside the measured range are added to its first and last wavelength, and the ȳ weights are
// scaled to sum to 100 (the perfect white has Y = 100).
#pragma once

#include "colour/weighting.h"
#include "measure/grid.h"

#include <span>
#include <vector>

struct Illuminant;
struct Observer;

// Bandpass correction coefficient of a triangular bandpass equal to the interval (Stearns and
// Stearns), as ASTM E308 uses it.
inline constexpr double kE308BandpassAlpha = 0.083;

// Weights of the grid's points (grid.points() entries each) for the Table 5 or Table 6 type.
// All zero when no point of the grid lies within the observer's range (no overlap, as the plain
// sum); unscaled when the illuminant has no power there (their ȳ sum is then 0). At a 1 nm
// interval the weights are the products S·x̄, S·ȳ, S·z̄ themselves, scaled (no bandpass correction:
// the data are then at the resolution of the CIE tables).
void e308_weights(const Illuminant& illuminant, const Observer& observer, const WavelengthGrid& grid,
                  Weighting variant, std::span<double> wx, std::span<double> wy, std::span<double> wz);

// The same weights before the range is folded: on the measured grid continued by whole steps over
// the observer's range, first wavelength of that grid in `first`. For the tables' tests.
struct E308FullWeights {
    long long first = 0;
    int step = 0;
    std::vector<double> x, y, z;
};
E308FullWeights e308_full_weights(const Illuminant& illuminant, const Observer& observer,
                                  const WavelengthGrid& grid, Weighting variant);
