#include "colour/tristimulus.h"

#include "colour/illuminant.h"
#include "colour/observer.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// illuminant_value_at with its stored-value case done here: most sample wavelengths fall on the
// illuminant's grid, and the lookup is then a plain array read (the same element, bit for bit).
inline double illuminant_at(const Illuminant& ill, int lambda)
{
    if (lambda < ill.first_wavelength || lambda > ill.last_wavelength)
        return 0.0;
    if (ill.step == 1) {  // 1 nm tables: every wavelength is a grid point; no division needed
        const long long index = static_cast<long long>(lambda) - ill.first_wavelength;
        return index < kIlluminantPoints ? ill.values[index] : 0.0;
    }
    if (ill.step > 0 && lambda % ill.step == 0) {
        const long long index = (static_cast<long long>(lambda) - ill.first_wavelength) / ill.step;
        return index < kIlluminantPoints ? ill.values[index] : 0.0;
    }
    return illuminant_value_at(&ill, lambda);
}

// observer_row_at for the usual 1 nm table: the row of λ itself.
inline ObserverRow observer_at(const Observer& obs, int lambda)
{
    if (obs.step == 1 && lambda >= obs.first_wavelength && lambda <= obs.last_wavelength && obs.table)
        return obs.table[lambda - obs.first_wavelength];
    return observer_row_at(&obs, lambda);
}

} // namespace

bool tristimulus_sums(const SpectrumRecord* record, const Illuminant* illuminant, const Observer* observer,
                      TristimulusSums& sums)
{
    sums = {};
    if (!record || !illuminant || !observer || !record->header.owner)
        return false;
    const WavelengthGrid grid = grid_of(*record->header.owner);
    const int n = grid.points();
    const double* values = record->values;
    double x = 0.0, y = 0.0, z = 0.0, xn = 0.0, k = 0.0, zn = 0.0;
    for (int i = 0; i < n; ++i) {
        const int lambda = grid.wavelength_int(i);
        const double s = illuminant_at(*illuminant, lambda);
        const ObserverRow row = observer_at(*observer, lambda);
        const double r = values[i];
        const double xs = row.x * s, ys = row.y * s, zs = row.z * s;
        x += xs * r;
        y += ys * r;
        z += zs * r;
        xn += xs;
        k += ys;
        zn += zs;
    }
    sums = {x, y, z, xn, k, zn};
    return true;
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
