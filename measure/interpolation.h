// Values of a spectrum between and beyond its grid points: the stored value on the grid, the
// linear rule, and the monotone cubic (Hermite) spline through the values.
#pragma once

#include "measure/grid.h"

#include <span>

// Value of a record at whole wavelength λ on its owner's grid: the stored value on grid points,
// otherwise the spline (when valid) or linear rule, never below 0. NaN without record or step.
double record_value_at(const SpectrumRecord* record, int lambda);
// Linear rule on a bare array on `grid`: extends the end segments outwards, result never below 0;
// NaN without values or with a step that is not positive.
double linear_value_at(std::span<const double> values, const WavelengthGrid& grid, int lambda);
// The same over a record's values: kMaxPoints of them, 0 past those stored.
double linear_value_at(const StoredValues& values, const WavelengthGrid& grid, int lambda);
// The same rule as used on bare arrays (resampling, CSV export); NaN without values or with step 0.
double linear_value_at_array(std::span<const double> values, const WavelengthGrid& grid, int lambda);
// Cubic Hermite value through the record's values with its stored slopes, never below 0.
double spline_value_at(const SpectrumRecord& record, double lambda, double first, double step);
// Slopes of the monotone spline through n points on an even grid; always returns 0.
int spline_slopes(int n, const double* x, const double* y, double* slopes);
// Sets the record's slopes from its values and grid and marks the spline valid.
void spline_build(SpectrumRecord& record);
