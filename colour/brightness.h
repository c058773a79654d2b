// Spectral brightness values of white materials, read from the record at fixed wavelengths (the
// stored value on the grid, else interpolated or extrapolated, never below 0): ISO 2470 blue-light
// brightness R457, the GOST 30113 brightness and the mean reflectance 400..700 nm. Not a number
// without a record or with a grid step of 0.
#pragma once

struct SpectrumRecord;

// Σ weight(λ)·R(λ) over 400, 410, ... 510 nm with the brightness weights (sum 100): percent.
double brightness_r457(const SpectrumRecord* record);
// The same sum over 430 ... 480 nm only (weights summing to 88.88), not normalised.
double brightness_gost30113(const SpectrumRecord* record);
// 100 × the mean of R(λ) over 400, 410, ... 700 nm.
double mean_reflectance_400_700(const SpectrumRecord* record);
