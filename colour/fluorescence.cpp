#include "colour/fluorescence.h"

#include "app/settings.h"
#include "colour/interpolation.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Number of values a record holds, kept inside the fixed array whatever the record says.
int stored_points(const SpectrumRecord& r)
{
    return std::clamp(r.point_count, 0, kMaxPoints);
}

// Points of the owner's grid a record can hold: the grid size, at most the fixed capacity.
int grid_points(const Measurement& m)
{
    if (m.step <= 0 || m.last_wavelength < m.first_wavelength)
        return 0;
    const int64_t n = (int64_t{m.last_wavelength} - m.first_wavelength) / m.step + 1;
    return static_cast<int>(std::min<int64_t>(n, kMaxPoints));
}

// Points of a record to process: its owner's grid, or its own count when it has no owner.
int record_points(const SpectrumRecord& r)
{
    return r.header.owner ? grid_points(*r.header.owner) : stored_points(r);
}

} // namespace

int uv_split(SpectrumRecord* a, SpectrumRecord* b)
{
    if (!a || !b)
        return -1;
    SpectrumRecord* included = a;
    SpectrumRecord* excluded = b;
    if (a->filter == 1)  // UV excluded at 400 nm
        std::swap(included, excluded);
    if (!included->header.owner || !excluded->header.owner || excluded->header.owner->step <= 0)
        return -1;
    if (!included->work_buffer) {
        included->work_buffer = static_cast<double*>(std::calloc(kMaxPoints, sizeof(double)));
        if (!included->work_buffer)
            return -1;
    }
    const Measurement& m = *included->header.owner;
    const double scale = settings().uv_scale;
    double* f = included->work_buffer;
    const int n = record_points(*included);
    for (int k = 0; k < n; ++k) {
        const int lambda = m.first_wavelength + k * m.step;
        const double ik = included->values[k];
        f[k] = ik - record_value_at(excluded, lambda);
        included->values[k] = ik - f[k] + f[k] * scale;
    }
    return 0;
}

int uv_rescale(SpectrumRecord* record, double new_scale)
{
    if (!record || !record->work_buffer)
        return -1;
    const double scale = settings().uv_scale;
    const double* f = record->work_buffer;
    const int n = record_points(*record);
    for (int k = 0; k < n; ++k)
        record->values[k] = record->values[k] - f[k] * scale + f[k] * new_scale;
    settings().uv_scale = new_scale;
    return 0;
}
