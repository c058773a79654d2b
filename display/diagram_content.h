// What the colour diagrams show, shared by the a*b*, 3D CIELab and CIE xy views: the spectra to
// plot besides the standard, and the standard's tolerance (its own, else the global settings).
#pragma once

#include "collections/node_list.h"
#include "colour/colour_conditions.h"

#include <vector>

struct Measurement;
struct SpectrumRecord;

// The selected spectra in selection order, the current sample added when it is not selected, the
// standard left out.
std::vector<SpectrumRecord*> diagram_spectra(const SpectrumRecord* standard, SpectrumRecord* sample,
                                             NodeRange<SpectrumRecord> selection);

enum class ToleranceForm { None, Eab, Ecmc };

struct DiagramTolerance {
    ToleranceForm form = ToleranceForm::None;
    double value = 0.0;
};

// The tolerance drawn around a standard: the measurement's own ΔE with its formula (ΔE*ab, ΔE CMC,
// any other formula none), else "Tolerance Ecmc", else "Tolerance Eab", else none.
DiagramTolerance diagram_tolerance(const Measurement* standard, const ColourConditions& cc);

// The CIELab a point of the diagrams has: record_lab under `cc`; false when it cannot be computed.
bool diagram_lab(const SpectrumRecord* record, Lab& lab, const ColourConditions& cc);
