#include "colour/tristimulus.h"

#include "colour/weighting_table.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "measure/stated_colour.h"

#include <limits>
#include <memory>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Three dot products with the weights the plain loop would form, in its order.
inline void weighted_sums(const WeightingTable& t, const double* values, TristimulusSums& sums)
{
    double x = 0.0, y = 0.0, z = 0.0;
    for (int i = 0; i < t.points; ++i) {
        const double r = values[i];
        x += t.wx[i] * r;
        y += t.wy[i] * r;
        z += t.wz[i] * r;
    }
    sums = {x, y, z, t.xn, t.k, t.zn};
}

// Any other table than the last one used, or none: kept out of line, so that the common path
// stays a leaf function without a stack frame.
[[gnu::noinline]] void sums_other_table(const double* values, const WavelengthGrid& grid,
                                        const Illuminant& illuminant, const Observer& observer,
                                        Weighting weighting, TristimulusSums& sums)
{
    if (const WeightingTable* t = weighting_detail::find_or_build(&illuminant, &observer, grid, weighting)) {
        weighted_sums(*t, values, sums);
    } else if (weighting == Weighting::Sum) {
        tristimulus_sums_plain(values, grid, illuminant, observer, sums);
    } else {
        // Inputs that get no kept table may change between calls: their weights are made afresh.
        thread_local std::unique_ptr<WeightingTable> scratch;
        if (!scratch)
            scratch = std::make_unique<WeightingTable>();
        weighting_table_fill(*scratch, illuminant, observer, grid, weighting);
        weighted_sums(*scratch, values, sums);
    }
}

} // namespace

bool tristimulus_sums(const SpectrumRecord* record, const Illuminant* illuminant, const Observer* observer,
                      TristimulusSums& sums, Weighting weighting)
{
    if (!record || !illuminant || !observer || !record->header.owner) {
        sums = {};
        return false;
    }
    const WavelengthGrid grid = grid_of(*record->header.owner);
    const StoredValues& v = record->values;
    if (const WeightingTable* t = weighting_table_last_used(illuminant, observer, grid, weighting))
        weighted_sums(*t, values_over(v, static_cast<size_t>(t->points)), sums);
    else
        sums_other_table(values_over(v, static_cast<size_t>(std::clamp(grid.points(), 0, kMaxPoints))), grid,
                         *illuminant, *observer, weighting, sums);
    return true;
}

void tristimulus_sums_plain(const double* values, const WavelengthGrid& grid, const Illuminant& illuminant,
                            const Observer& observer, TristimulusSums& sums)
{
    const int n = grid.points();
    double x = 0.0, y = 0.0, z = 0.0, xn = 0.0, k = 0.0, zn = 0.0;
    for (int i = 0; i < n; ++i) {
        const PointWeights w = point_weights(illuminant, observer, grid.wavelength_int(i));
        const double r = values[i];
        x += w.x * r;
        y += w.y * r;
        z += w.z * r;
        xn += w.x;
        k += w.y;
        zn += w.z;
    }
    sums = {x, y, z, xn, k, zn};
}

void tristimulus_compute(const SpectrumRecord* record, TristimulusBlock& block, const Illuminant* illuminant,
                         const Observer* observer, Weighting weighting)
{
    tristimulus_block(record, illuminant, observer, block, weighting);
}

bool tristimulus_block(const SpectrumRecord* record, const Illuminant* illuminant, const Observer* observer,
                       TristimulusBlock& block, Weighting weighting)
{
    block = {};
    TristimulusSums s;
    if (!tristimulus_sums(record, illuminant, observer, s, weighting))
        return false;
    // A colour given as L*a*b* has no spectrum to sum, whatever grid its owner has.
    if (record->point_count == 0 && stated_colour(*record)) {
        block = {kNaN, kNaN, kNaN, kNaN, 1.0, kNaN};
        return true;
    }
    if (s.k == 0.0)
        block = {kNaN, kNaN, kNaN, kNaN, 1.0, kNaN};
    else
        block = {s.x / s.k, s.y / s.k, s.z / s.k, s.xn / s.k, 1.0, s.zn / s.k};
    return true;
}
