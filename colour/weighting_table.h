// Weighting tables: the weights of an illuminant and an observer on one wavelength grid, with their
// sums (the white), built once when first needed so that the tristimulus sums of a spectrum are
// three dot products. For the plain sum each entry is the product S(λ)·x̄(λ), S(λ)·ȳ(λ), S(λ)·z̄(λ)
// the plain loop forms (point_weights, below) and the sums run in the same order, so results are
// the same bit for bit; for the ASTM E308 weightings the entries are those of e308_weights.
//
// Which inputs are kept: the illuminants of the illuminant list (read-only once loaded, until
// illuminant_list_free) with the two built-in observers. Any other illuminant or observer (one a
// caller made and may change) gets no table: its plain sums are formed point by point, its E308
// weights are made afresh for each spectrum.
//
// Threads: each thread keeps its own tables, so the colour engine on the user-interface thread and
// any other thread that computes colours never share one. Freeing or reloading the illuminant list
// drops the tables of every thread through a generation counter; as before, the list must not be
// freed while another thread computes with its illuminants.
#pragma once

#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/weighting.h"
#include "measure/grid.h"

#include <atomic>
#include <cstdint>

struct WeightingTable {
    const Illuminant* illuminant = nullptr;
    const Observer* observer = nullptr;
    WavelengthGrid grid;
    Weighting weighting = Weighting::Sum;
    uint64_t generation = 0;
    int points = 0;
    double xn = 0.0, k = 0.0, zn = 0.0;  // Σ S·x̄, Σ S·ȳ, Σ S·z̄ over the grid
    double wx[TT_MAX_POINTS];            // S·x̄ of point i (the plain sum), or its x̄ weight
    double wy[TT_MAX_POINTS];            // S·ȳ
    double wz[TT_MAX_POINTS];            // S·z̄
};

namespace weighting_detail {
extern std::atomic<uint64_t> generation;                      // bumped when the list changes
extern thread_local constinit const WeightingTable* last_used;  // this thread's last table
const WeightingTable* find_or_build(const Illuminant* illuminant, const Observer* observer,
                                    const WavelengthGrid& grid, Weighting weighting = Weighting::Sum);
} // namespace weighting_detail

// The table of the illuminant, observer, grid and weighting when it is the one this thread used
// last, else nullptr: a few compares, inline and without a call, for a run of spectra on one grid.
inline const WeightingTable* weighting_table_last_used(const Illuminant* illuminant, const Observer* observer,
                                                       const WavelengthGrid& grid,
                                                       Weighting weighting = Weighting::Sum)
{
    const WeightingTable* t = weighting_detail::last_used;
    if (t && t->illuminant == illuminant && t->observer == observer && t->grid == grid &&
        t->weighting == weighting &&
        t->generation == weighting_detail::generation.load(std::memory_order_relaxed))
        return t;
    return nullptr;
}
// The table of the illuminant, observer, grid and weighting, built when first asked for on this
// thread; nullptr for inputs that are not kept (see above).
inline const WeightingTable* weighting_table(const Illuminant* illuminant, const Observer* observer,
                                             const WavelengthGrid& grid, Weighting weighting = Weighting::Sum)
{
    if (const WeightingTable* t = weighting_table_last_used(illuminant, observer, grid, weighting))
        return t;
    return weighting_detail::find_or_build(illuminant, observer, grid, weighting);
}
// Fills `table` with the weights of any illuminant and observer, kept or not, outside the cache
// (its generation stays 0, so no lookup ever returns it).
void weighting_table_fill(WeightingTable& table, const Illuminant& illuminant, const Observer& observer,
                          const WavelengthGrid& grid, Weighting weighting);
// Drops the tables of every thread: the illuminant list is about to change.
void weighting_tables_invalidate();

struct PointWeights {
    double x, y, z;
};

// S(λ)·x̄(λ), S(λ)·ȳ(λ), S(λ)·z̄(λ): S by illuminant_value_at, the observer by observer_row_at. The
// common cases are done here: a wavelength on the illuminant's grid is a plain array read (the same
// element, bit for bit), and a 1 nm observer table holds the row of λ itself.
inline PointWeights point_weights(const Illuminant& ill, const Observer& obs, int lambda)
{
    double s;
    if (lambda < ill.first_wavelength || lambda > ill.last_wavelength) {
        s = 0.0;
    } else if (ill.step == 1) {  // every wavelength is a grid point; no division needed
        const long long index = static_cast<long long>(lambda) - ill.first_wavelength;
        s = index < kIlluminantPoints ? ill.values[index] : 0.0;
    } else if (ill.step > 0 && lambda % ill.step == 0) {
        const long long index = (static_cast<long long>(lambda) - ill.first_wavelength) / ill.step;
        s = index < kIlluminantPoints ? ill.values[index] : 0.0;
    } else {
        s = illuminant_value_at(&ill, lambda);
    }
    const ObserverRow row = obs.step == 1 && lambda >= obs.first_wavelength && lambda <= obs.last_wavelength && obs.table
                                ? obs.table[lambda - obs.first_wavelength]
                                : observer_row_at(&obs, lambda);
    return {row.x * s, row.y * s, row.z * s};
}
