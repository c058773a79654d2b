#include "colour/tristimulus.h"

#include "colour/weighting_table.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

bool tristimulus_sums(const SpectrumRecord* record, const Illuminant* illuminant, const Observer* observer,
                      TristimulusSums& sums)
{
    sums = {};
    if (!record || !illuminant || !observer || !record->header.owner)
        return false;
    const WavelengthGrid grid = grid_of(*record->header.owner);
    const double* values = record->values;
    if (const WeightingTable* t = weighting_table(illuminant, observer, grid)) {
        // Three dot products with the weights the loop below would form, in its order.
        const double* w = t->weights;
        double x = 0.0, y = 0.0, z = 0.0;
        for (int i = 0; i < t->points; ++i) {
            const double r = values[i];
            x += w[3 * i] * r;
            y += w[3 * i + 1] * r;
            z += w[3 * i + 2] * r;
        }
        sums = {x, y, z, t->xn, t->k, t->zn};
        return true;
    }
    tristimulus_sums_plain(values, grid, *illuminant, *observer, sums);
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
                         const Observer* observer)
{
    tristimulus_block(record, illuminant, observer, block);
}

bool tristimulus_block(const SpectrumRecord* record, const Illuminant* illuminant, const Observer* observer,
                       TristimulusBlock& block)
{
    block = {};
    TristimulusSums s;
    if (!tristimulus_sums(record, illuminant, observer, s))
        return false;
    if (s.k == 0.0)
        block = {kNaN, kNaN, kNaN, kNaN, 1.0, kNaN};
    else
        block = {s.x / s.k, s.y / s.k, s.z / s.k, s.xn / s.k, 1.0, s.zn / s.k};
    return true;
}
