// Values of a spectrum between and beyond its grid points: the stored value on the grid, the
// linear rule, and the monotone cubic (Hermite) spline through the values.
#pragma once

#include <span>

struct SpectrumRecord;

// Value of a record at whole wavelength λ on its owner's grid: the stored value on grid points,
// otherwise the spline (when valid) or linear rule, never below 0. NaN without record or step.
double record_value_at(const SpectrumRecord* record, int lambda);
// Linear rule on a bare array of the grid first..last by step: extends the end segments
// outwards, result never below 0.
double linear_value_at(std::span<const double> values, int first, int last, int step, int lambda);
// The same rule with the argument order of the array form; NaN without values or with step 0.
double linear_value_at_array(std::span<const double> values, int first, int step, int last, int lambda);
// Cubic Hermite value through the record's values with its stored slopes, never below 0.
double spline_value_at(const SpectrumRecord& record, double lambda, double first, double step);
// Slopes of the monotone spline through n points on an even grid; always returns 0.
int spline_slopes(int n, const double* x, const double* y, double* slopes);
// Sets the record's slopes from its values and grid and marks the spline valid.
void spline_build(SpectrumRecord& record);
