// Small value types of the colorimetry engine.
#pragma once

#include <array>
#include <cmath>
#include <limits>

// CIELab (or any L, a, b) triple.
struct Lab {
    double L, a, b;
};

// Tristimulus block: X, Y, Z relative to the white, then the white Xn, Yn (= 1), Zn.
using TristimulusBlock = std::array<double, 6>;

// The result of an index that cannot be computed: not a number, shown as an empty cell.
inline constexpr double kNotAvailable = std::numeric_limits<double>::quiet_NaN();

// v when it is a finite number, otherwise not available: an index whose formula meets a zero
// divisor (or a logarithm of 0) reports no value rather than an infinity.
inline double finite_or_not_available(double v)
{
    return std::isfinite(v) ? v : kNotAvailable;
}
