// Colour of a spectrum record under an illuminant and observer: CIELab with the per-record
// CIELab correction, xyY, and the computed colour block the value catalogue reads. Each operation
// takes its conditions; the form without them works under the current conditions. A colour-only
// record (measure/stated_colour.h) has its stated L*a*b* under any conditions, and XYZ, xyY and
// what derives from them under its stated illuminant and observer (NaN when the lists lack them).
#pragma once

#include "colour/colour_conditions.h"
#include "colour/colour_types.h"

struct SpectrumRecord;

// CIELab of a record with the CIELab correction. 1 = done; 0 = not computed, with L = a = b = 0
// when the record, its owner, the illuminant or observer is missing, NaN when the record's grid
// does not meet the illuminant and observer.
int record_lab(const SpectrumRecord* record, Lab& lab, const ColourConditions& cc);
int record_lab(const SpectrumRecord* record, Lab& lab);

// x, y, Y of a record. 1 = done; 0 (all 0) when the record, its owner, the illuminant or observer
// is missing.
int record_xyy(const SpectrumRecord* record, double& x, double& y, double& Y, const ColourConditions& cc);
int record_xyy(const SpectrumRecord* record, double& x, double& y, double& Y);

// Fills record.colour: CIELab, LCh, the tristimulus block, xyY, DIN99 and Hunter Lab (see
// ColourIndex). Values that cannot be computed are NaN; the block is 0 when inputs are missing.
void record_colour_compute(SpectrumRecord* record, const ColourConditions& cc);
void record_colour_compute(SpectrumRecord* record);

// Adds the CIELab correction that applies to `record` under the correction mode and the current
// standard of `cc`.
void lab_correction_apply(const SpectrumRecord& record, Lab& lab, const ColourConditions& cc);
void lab_correction_apply(const SpectrumRecord& record, Lab& lab);

// True when |corr_L| + |corr_a| + |corr_b| is at most the near-zero constant, or none is given.
bool lab_correction_is_zero(const double* correction);
