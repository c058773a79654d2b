// A measurement on a given grid holding one spectrum with given values, for the engine tests.
#pragma once

#include "measure/measurement.h"

#include <vector>

struct RecordFixture {
    MeasurementPtr m;
    SpectrumRecord* r;
};

inline RecordFixture make_record(int first, int last, int step, const std::vector<double>& values)
{
    RecordFixture f{MeasurementPtr(measurement_new(MeasurementKind::Sample)), nullptr};
    f.m->first_wavelength = first;
    f.m->last_wavelength = last;
    f.m->step = step;
    f.r = spectrum_add(*f.m, -1, nullptr);
    for (size_t i = 0; i < values.size(); ++i)
        f.r->values[i] = values[i];
    f.r->point_count = static_cast<int>(values.size());
    return f;
}

// n values start, start + slope, ...
inline std::vector<double> ramp(int n, double start, double slope)
{
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = start + slope * i;
    return v;
}
