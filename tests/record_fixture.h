// A measurement on a given grid holding one spectrum with given values, for the engine tests.
#pragma once

#include "measure/grid.h"
#include "measure/measurement.h"

#include <vector>

// An empty sample measurement on the grid first..last by step.
inline MeasurementPtr make_measurement(int first, int last, int step)
{
    MeasurementPtr m = measurement_new(MeasurementKind::Sample);
    set_grid(*m, {.first = first, .last = last, .step = step});
    return m;
}

struct RecordFixture {
    MeasurementPtr m;
    SpectrumRecord* r;
};

inline RecordFixture make_record(int first, int last, int step, const std::vector<double>& values)
{
    RecordFixture f{make_measurement(first, last, step), nullptr};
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
