// Small value types of the colorimetry engine.
#pragma once

#include <array>

// CIELab (or any L, a, b) triple.
struct Lab {
    double L, a, b;
};

// Tristimulus block: X, Y, Z relative to the white, then the white Xn, Yn (= 1), Zn.
using TristimulusBlock = std::array<double, 6>;
