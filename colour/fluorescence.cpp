#include "colour/fluorescence.h"

#include "measure/interpolation.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Points of a record to process: its owner's grid, or its own count when it has no owner.
int record_points(const SpectrumRecord& r)
{
    return r.header.owner ? grid_of(*r.header.owner).points() : stored_points(r);
}

} // namespace

int uv_split(SpectrumRecord* a, SpectrumRecord* b, double scale)
{
    if (!a || !b)
        return -1;
    SpectrumRecord* included = a;
    SpectrumRecord* excluded = b;
    if (a->filter == 1)  // UV excluded at 400 nm
        std::swap(included, excluded);
    if (!included->header.owner || !excluded->header.owner || excluded->header.owner->step <= 0)
        return -1;
    double* f = spectrum_work_buffer(*included);
    if (!f)
        return -1;
    const WavelengthGrid grid = grid_of(*included->header.owner);
    const int n = record_points(*included);
    for (int k = 0; k < n; ++k) {
        const int lambda = grid.wavelength_int(k);
        const double ik = included->values[k];
        f[k] = ik - record_value_at(excluded, lambda);
        included->values[k] = ik - f[k] + f[k] * scale;
    }
    return 0;
}

int uv_rescale(SpectrumRecord* record, double scale, double new_scale)
{
    if (!record || !record->work_buffer.allocated())
        return -1;
    const double* f = record->work_buffer.data();
    const int n = record_points(*record);
    for (int k = 0; k < n; ++k)
        record->values[k] = record->values[k] - f[k] * scale + f[k] * new_scale;
    return 0;
}
