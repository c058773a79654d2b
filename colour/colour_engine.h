// Engine selections: the process-wide choices every colour computation reads.
#pragma once

struct Observer;
struct Illuminant;
struct SpectrumRecord;

struct ColourEngine {
    const Observer* observer;        // current observer; CIE1964 until chosen
    const Illuminant* illuminant;    // current illuminant
    const Illuminant* mi_illuminant; // second illuminant of the metamerism indices
    const Illuminant* d65;           // file with short name "D65"
    const Illuminant* c;             // file with short name "C"
    const SpectrumRecord* current_standard;  // record that samples are compared with
};

// The process-wide selections.
ColourEngine& colour_engine();
// Back to the start-up state: CIE1964, no illuminants, no current standard.
void colour_engine_reset();
