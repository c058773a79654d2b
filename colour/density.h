// Optical densities of a record, read at 400 ... 700 nm: the density of the mean reflectance, at
// one wavelength, at the absorption maximum and the ISO 5-3 status A and status E densities, each
// also relative to a standard (standard first). Not a number when a value cannot be computed (no
// record, a grid step of 0, a logarithm of 0) except `density_at_wavelength`, which is infinite
// for R = 0.
#pragma once

#include "colour/colour_conditions.h"

struct SpectrumRecord;

// ISO 5-3 spectral products, 400 ... 700 nm by 10 nm: status A and status E channels and the visual
// (K) one that both statuses share.
enum class DensityStatus { AK, AY, AM, AC, EK, EY, EM, EC };

// −log10 of the mean of R at 400, 400 + step, ... ≤ 700 nm, step the record's own.
double density_mean(const SpectrumRecord* record);
// log10(mean of the standard / mean of the sample), each over its own step.
double density_mean_relative(const SpectrumRecord* standard, const SpectrumRecord* sample);
// log10(1/R(λ)); infinite for R = 0.
double density_at_wavelength(const SpectrumRecord* record, int lambda);
double density_at_wavelength(const SpectrumRecord* record);  // λ = "Wavelength"
// log10(R_standard(λ)/R_sample(λ)).
double density_at_wavelength_relative(const SpectrumRecord* standard, const SpectrumRecord* sample, int lambda);
double density_at_wavelength_relative(const SpectrumRecord* standard, const SpectrumRecord* sample);
// log10(1/Rmin), Rmin the smallest R over 400..700 nm.
double density_max(const SpectrumRecord* record);
// log10(R_standard(λ*)/R_sample(λ*)) at the first wavelength λ* of the sample's smallest R.
double density_max_relative(const SpectrumRecord* standard, const SpectrumRecord* sample);
// log10(Σ w / Σ w·R) with the weights of the status and channel.
double density_status(const SpectrumRecord* record, DensityStatus status);
// log10(Σ w·R_standard / Σ w·R_sample); without a standard its R counts as 1.
double density_status_relative(const SpectrumRecord* standard, const SpectrumRecord* sample, DensityStatus status);
