// Spectra built from colour values: the smallest spectrum (least squares, via the observer's
// reconstruction vectors) that gives a target XYZ or CIELab under the illuminant and observer of
// the conditions, and one corrective step that moves a spectrum towards a target XYZ. The forms
// without conditions work under the current ones.
#pragma once

#include "colour/colour_conditions.h"
#include "colour/colour_types.h"

struct Measurement;
struct SpectrumRecord;

// Writes the first record of m (adding one when m has none) on m's grid, sets m's comment to
// "from XYZ at <illuminant>/<observer>" and its creation time. 0 done; -1 when m, the target,
// the illuminant or observer is missing, or no record can be had. Wavelengths where the
// illuminant has no power get 0.
int spectrum_from_xyz(Measurement* m, const double* xyz, const ColourConditions& cc);
int spectrum_from_xyz(Measurement* m, const double* xyz);
// Writes the spectrum for a target XYZ into `record` on its owner's grid (the values only: name,
// comment and times stay). 0 done; -1 when the record, its owner, the target, the illuminant or
// the observer is missing.
int spectrum_record_from_xyz(SpectrumRecord* record, const double* xyz, const ColourConditions& cc);
// As spectrum_from_xyz for a CIELab target on the illuminant's stored white of the
// observer; the comment reads "from Lab at ...".
int spectrum_from_lab(Measurement* m, const Lab* lab, const ColourConditions& cc);
int spectrum_from_lab(Measurement* m, const Lab* lab);
// One step: adds to every point the reconstruction of (target - current XYZ), negatives become 0.
// 0 done; -1 without record, owner, target, illuminant or observer, or when the record's
// XYZ cannot be computed.
int spectrum_adjust_to_xyz(SpectrumRecord* record, const double* target_xyz, const ColourConditions& cc);
int spectrum_adjust_to_xyz(SpectrumRecord* record, const double* target_xyz);
