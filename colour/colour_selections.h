// The colour selections: the process-wide choices of observer and illuminants and the current
// standard, owned here. Formulas never read them; the specified operations build colour
// conditions from them (colour_conditions.h).
#pragma once

#include "measure/record_handle.h"

struct Observer;
struct Illuminant;
struct SpectrumRecord;

struct ColourSelections {
    const Observer* observer;        // current observer; CIE1964 until chosen
    const Illuminant* illuminant;    // current illuminant
    const Illuminant* mi_illuminant; // second illuminant of the metamerism indices
    const Illuminant* d65;           // file with short name "D65"
    const Illuminant* c;             // file with short name "C"
    Handle<const SpectrumRecord> current_standard;  // record that samples are compared with; none
                                                    // once that record is released
};

// The process-wide selections.
ColourSelections& colour_selections();
// Back to the start-up state: CIE1964, no illuminants, no current standard.
void colour_selections_reset();
