// What the colour diagrams show, shared by the a*b*, 3D CIELab and CIE xy views: the spectra to
// plot besides the standard, and the standard's tolerance (its own, else the global settings).
#pragma once

#include "collections/node_list.h"
#include "colour/colour_conditions.h"
#include "colour/tolerance_contour.h"

#include <vector>

struct Measurement;
struct SpectrumRecord;

// The selected spectra in selection order, the current sample added when it is not selected, the
// standard left out.
std::vector<SpectrumRecord*> diagram_spectra(const SpectrumRecord* standard, SpectrumRecord* sample,
                                             NodeRange<SpectrumRecord> selection);

enum class ToleranceForm { None, Eab, Ecmc, E94, E2000 };

struct DiagramTolerance {
    ToleranceForm form = ToleranceForm::None;
    double value = 0.0;
    double kl = 1.0, kc = 1.0, kh = 1.0;  // ΔE2000's factors
    double cmc_l = 1.0, cmc_c = 1.0;      // ΔE CMC's l:c
};

// The tolerance drawn around a standard: the one its samples are judged by (tolerance_for: its own
// ΔE with its formula and factors, else the global one), none without a limit or with an unknown
// formula.
DiagramTolerance diagram_tolerance(const Measurement* standard, const ColourConditions& cc);

// The difference the outline of a ΔE94 or ΔE2000 tolerance is traced with (ΔE2000 with the
// tolerance's factors); empty for the other forms, whose outlines have closed forms.
DeltaEFunction diagram_delta_e(const DiagramTolerance& tolerance);

// The CIELab a point of the diagrams has: record_lab under `cc`; false when it cannot be computed.
bool diagram_lab(const SpectrumRecord* record, Lab& lab, const ColourConditions& cc);
