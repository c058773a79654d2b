// The wavelength grid of a measurement or a table: first and last wavelength and the step, in
// whole nanometres. One type, so that the three numbers travel together and cannot be swapped.
#pragma once

#include "measure/measurement.h"

#include <cstdint>

struct WavelengthGrid {
    int32_t first = 0;
    int32_t last = 0;
    int32_t step = 0;

    // A measurement's usable grid: first, last and step non-zero, first < last, at most
    // TT_MAX_POINTS points.
    constexpr bool valid() const
    {
        if (first == 0 || last == 0 || step <= 0 || first >= last)
            return false;
        return (int64_t{last} - first) / step + 1 <= TT_MAX_POINTS;
    }
    // Points first, first + step, ... <= last, at most TT_MAX_POINTS: one when first = last, none
    // when step <= 0 or last < first. The safe bound of a loop over any grid a file or record holds.
    int points() const;  // out of line: it keeps its division out of the callers' hot loops
    // points() of a valid grid, else 0.
    int valid_points() const { return valid() ? points() : 0; }
    // Wavelength of point i, without overflow.
    constexpr int64_t wavelength(int i) const { return first + int64_t{i} * step; }
    // wavelength(i) as the int the lookups take: the same value, wrapped to 32 bits when a hostile
    // grid runs past the int range. Done in 32-bit unsigned arithmetic, which hot loops keep in
    // one register.
    constexpr int wavelength_int(int i) const
    {
        return static_cast<int>(static_cast<uint32_t>(first) + static_cast<uint32_t>(i) * static_cast<uint32_t>(step));
    }

    friend constexpr bool operator==(const WavelengthGrid&, const WavelengthGrid&) = default;
};

// The grid of a measurement (shared by all its spectra).
inline WavelengthGrid grid_of(const Measurement& m)
{
    return {.first = m.first_wavelength, .last = m.last_wavelength, .step = m.step};
}

inline void set_grid(Measurement& m, const WavelengthGrid& g)
{
    m.first_wavelength = g.first;
    m.last_wavelength = g.last;
    m.step = g.step;
}
