// Resampling a 31-point spectrum onto a 36-point grid, and reading a record
// at every wavelength of a grid, each beside a floor (a plain copy / array read of the same size).
#include "measure/interpolation.h"
#include "measure/measurement.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <cstring>

namespace {

struct Pair {
    MeasurementPtr from{measurement_new(MeasurementKind::Sample)};
    MeasurementPtr to{measurement_new(MeasurementKind::Sample)};
    SpectrumRecord* tmpl;
    SpectrumRecord* target;

    explicit Pair(bool spline)
    {
        from->first_wavelength = 400, from->last_wavelength = 700, from->step = 10;
        to->first_wavelength = 380, to->last_wavelength = 730, to->step = 10;
        tmpl = spectrum_add(*from, -1, nullptr);
        for (int i = 0; i < 31; ++i)
            tmpl->values[i] = 0.5 + 0.4 * std::sin(i * 0.3);
        tmpl->point_count = 31;
        if (spline)
            spline_build(*tmpl);
        target = spectrum_add(*to, -1, nullptr);
    }
};

void BM_Resample31To36Spline(benchmark::State& state)
{
    Pair p(true);
    for (auto _ : state) {
        spectrum_resample(*p.target, *p.tmpl);
        benchmark::DoNotOptimize(std::as_const(p.target->values)[0]);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Resample31To36Linear(benchmark::State& state)
{
    Pair p(false);
    for (auto _ : state) {
        spectrum_resample(*p.target, *p.tmpl);
        benchmark::DoNotOptimize(std::as_const(p.target->values)[0]);
    }
    state.SetItemsProcessed(state.iterations());
}

// Floor: copying 36 values, the least any resampling must do.
void BM_Floor_Copy36(benchmark::State& state)
{
    Pair p(false);
    for (auto _ : state) {
        std::memcpy(p.target->values.first(36).data(), p.tmpl->values.data(), 36 * sizeof(double));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RecordValueAtWholeGrid(benchmark::State& state)
{
    Pair p(true);
    for (auto _ : state) {
        double sum = 0;
        for (int l = 400; l <= 700; l += 10)
            sum += record_value_at(p.tmpl, l);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}

// Off-grid wavelengths (every 5 nm from 380 to 730) take the spline path.
void BM_RecordValueAtOffGrid(benchmark::State& state)
{
    Pair p(true);
    for (auto _ : state) {
        double sum = 0;
        for (int l = 380; l <= 730; l += 5)
            sum += record_value_at(p.tmpl, l);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}

// Floor: summing the 31 stored values directly.
void BM_Floor_ArrayRead31(benchmark::State& state)
{
    Pair p(true);
    for (auto _ : state) {
        double sum = 0;
        const double* v = p.tmpl->values.data();
        for (int i = 0; i < 31; ++i)
            sum += v[i];
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_Resample31To36Spline);
BENCHMARK(BM_Resample31To36Linear);
BENCHMARK(BM_Floor_Copy36);
BENCHMARK(BM_RecordValueAtWholeGrid);
BENCHMARK(BM_RecordValueAtOffGrid);
BENCHMARK(BM_Floor_ArrayRead31);
BENCHMARK_MAIN();
