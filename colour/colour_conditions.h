// Colour conditions: everything a colour computation depends on besides its records, gathered in
// one value that is built once (from the settings and the colour selections, or by hand in tests
// and the command line) and passed by const reference. Formulas take it or the plain numbers they
// need; they never reach for the process-wide settings themselves.
#pragma once

#include "colour/cielab.h"
#include "colour/weighting.h"

struct Illuminant;
struct Observer;
struct SpectrumRecord;

// Lightness and chroma factors l and c of ΔE CMC(l:c).
struct CmcFactors {
    double l = 1.0;
    double c = 1.0;
};

// Which record's CIELab correction applies to a record's colour.
enum class CorrectionMode {
    OwnRecord,          // each record its own correction
    FromStandard,       // "Correct all": the current standard's correction, for every record
    SampleToStandard,   // "Sample correction": samples lose the standard's offset, the standard none
};

struct ColourConditions {
    const Illuminant* illuminant = nullptr;     // current illuminant
    const Observer* observer = nullptr;         // current observer
    const Illuminant* mi_illuminant = nullptr;  // second illuminant of the metamerism indices
    const Illuminant* d65 = nullptr;            // D65 reference (web colours, indices)
    const Illuminant* c = nullptr;              // C reference
    CmcFactors cmc;                             // "dEcmc l", "dEcmc c"
    double cmc_tolerance_factor = 1.0;          // "dEcmc cf": scales the CMC tolerance ellipse
    bool ellipse_projection = true;             // "Ellipse proj": projection, else section at the sample's L
    double tolerance_eab = 0.0;                 // "Tolerance Eab": global ΔE*ab tolerance
    double tolerance_ecmc = 1.0;                // "Tolerance Ecmc": global ΔE CMC tolerance
    double tolerance_e94 = 0.0;                 // "Tolerance E94": global ΔE94 tolerance
    double tolerance_e2000 = 0.0;               // "Tolerance E2000": global ΔE2000 tolerance
    CorrectionMode correction = CorrectionMode::OwnRecord;
    const SpectrumRecord* current_standard = nullptr;
    Din99Weights din99;                         // kE, kCH
    int wavelength = 532;                       // "Wavelength": nm of the values taken at one wavelength
    Weighting weighting = Weighting::Sum;       // "Weighting": tristimulus sums, and the white with them
};

// The conditions now in force: the settings and the colour selections, read at this one place.
ColourConditions current_colour_conditions();
