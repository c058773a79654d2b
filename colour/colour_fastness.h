// Colour-fastness gradings of textiles from the colour difference of a specimen before and after
// the test (standard first): ISO 105-A05 (change in colour, grey-scale grade) and ISO 105-A04
// (staining, staining-scale rating). The record forms read the computed colour blocks. A grade of
// a difference that is not available is not available.
#pragma once

#include "colour/colour_types.h"

struct SpectrumRecord;

// ISO 105-A05 ΔEF of two CIELab colours with their stored chroma C and hue h (degrees).
struct LabCh {
    double L, a, b, C, h;
};
double iso105_a05_delta_e(const LabCh& standard, const LabCh& sample);
double iso105_a05_delta_e(const SpectrumRecord* standard, const SpectrumRecord* sample);
// Grey-scale grade of a ΔEF: 5 below 0.4, then 4.5, 4, ... 1 at the published boundaries.
double iso105_a05_grade_of(double delta_ef);
double iso105_a05_grade(const SpectrumRecord* standard, const SpectrumRecord* sample);
// ISO 105-A04 ΔEGS = ΔE − 0.4·√(ΔE² − ΔL²).
double iso105_a04_delta_e(const Lab& standard, const Lab& sample);
double iso105_a04_delta_e(const SpectrumRecord* standard, const SpectrumRecord* sample);
// Staining-scale rating 6.1 − 1.45·ln ΔEGS, or 5 − 0.23·ΔEGS where that exceeds 4.
double iso105_a04_grade_of(double delta_egs);
double iso105_a04_grade(const SpectrumRecord* standard, const SpectrumRecord* sample);
