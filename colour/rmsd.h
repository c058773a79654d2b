// Spectral match quality: the root-mean-square difference of two spectra in reflectance fractions,
// at one angle and over all angles of multi-angle specimens.
#pragma once

struct SpectrumRecord;

// √(Σ d²/n) over the first record's grid, d = its stored value − the second's value there;
// not a number without records or grid points.
double rmsd(const SpectrumRecord* first, const SpectrumRecord* second);
// Over the records of the two measurements paired by angle and each sample record's grid,
// d = the sample's stored value − the standard's value there; −1 when no pair is found.
double rmsd_multi_angle(const SpectrumRecord* standard, const SpectrumRecord* sample);
