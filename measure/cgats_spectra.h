// Spectra in a CGATS table: which fields hold them (SPEC_nnn of ArgyllCMS, SPECTRAL_NM_nnn,
// SPECTRAL_NMnnn, nmnnn), at which wavelengths (the names, or SPECTRAL_START_NM, SPECTRAL_END_NM
// and SPECTRAL_BANDS where those say it more exactly), on what scale (SPECTRAL_NORM), and the
// values of one set on a whole-nanometre grid.
#pragma once

#include "base/cgats_table.h"
#include "measure/grid.h"

#include <span>
#include <string>
#include <vector>

struct CgatsSpectralFields {
    std::vector<int> columns;         // field indices, by rising wavelength
    std::vector<double> wavelengths;  // nm of each column
    double norm = 1.0;                // the value that stands for 1.0 (100 for percent)
    bool norm_given = false;          // SPECTRAL_NORM said so; otherwise the values decided
    WavelengthGrid grid;              // where the values are kept (see cgats_spectral_grid)
    bool resampled = false;           // the bands do not lie on that grid: values are interpolated
};

// The wavelength of a spectral field name, or NaN for any other field.
double cgats_spectral_wavelength(std::string_view field);

// The whole-nanometre grid for bands at `wavelengths` (rising): the bands themselves when they lie
// on whole nanometres at one whole step; otherwise the whole wavelengths inside their range at the
// nearest whole step (at least 1 nm). An invalid grid (first = last = step = 0) for fewer than two
// bands or more than kMaxPoints points.
WavelengthGrid cgats_spectral_grid(std::span<const double> wavelengths);

// Values at rising `wavelengths` carried onto `grid` (inside their range, as cgats_spectral_grid
// makes it) linearly between the two bands around each grid wavelength, into `out` (at least
// grid.points() long).
void resample_bands_linear(std::span<const double> wavelengths, std::span<const double> values,
                           const WavelengthGrid& grid, std::span<double> out);

// Finds the spectral fields of `table`. Without SPECTRAL_NORM the values are fractions unless one
// of them is above 2.5, when they are percent (no fraction of a real reflectance comes near it).
// False with `message` when the table has no spectral field, two at one wavelength, or a grid that
// cannot be held.
bool cgats_spectral_fields(const CgatsTable& table, CgatsSpectralFields& out, std::string& message);

// The values of set `set` as fractions on out.grid, into `values` (at least grid.points() long).
// False with `message` naming the field when a cell is not a number or, as a fraction, lies
// beyond ±1e6.
bool cgats_set_spectrum(const CgatsTable& table, size_t set, const CgatsSpectralFields& fields,
                        std::span<double> values, std::string& message);
