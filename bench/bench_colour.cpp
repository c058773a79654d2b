// Colour of a spectrum: record_colour_compute (tristimulus sums, xyY, CIELab, Hunter, LCh, DIN99)
// for a 31-point (400-700/10) and an 81-point (380-780/5) spectrum under D65/10°, each beside
// its floor, the bare tristimulus sums of the same spectrum.
#include "base/paths.h"
#include "colour/colour_conditions.h"
#include "colour/colour_selections.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "colour/tristimulus.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// D65 from the file shipped beside this program, and the 10° observer, loaded once.
const Illuminant& d65()
{
    static std::unique_ptr<Illuminant> ill([] {
        Illuminant* loaded = illuminant_load(program_folder() + "/CIE_D65.ill");
        if (!loaded) {
            std::fprintf(stderr, "bench_colour: CIE_D65.ill not found beside the program\n");
            std::exit(1);
        }
        return loaded;
    }());
    return *ill;
}

struct Spectrum {
    MeasurementPtr m{measurement_new(MeasurementKind::Sample)};
    SpectrumRecord* r;

    Spectrum(int first, int last, int step)
    {
        m->first_wavelength = first, m->last_wavelength = last, m->step = step;
        r = spectrum_add(*m, -1, nullptr);
        const int n = grid_of(*m).points();
        for (int i = 0; i < n; ++i)
            r->values[i] = 0.45 + 0.4 * std::sin(i * 0.21);
        r->point_count = n;
        colour_selections().illuminant = &d65();
        colour_selections().observer = &observer_cie1964;
    }
};

void colour_compute(benchmark::State& state, int first, int last, int step)
{
    Spectrum s(first, last, step);
    for (auto _ : state) {
        record_colour_compute(s.r);
        benchmark::DoNotOptimize(s.r->colour[kL99]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// The same computation given its conditions once, as the value catalogue will call it.
void colour_compute_explicit(benchmark::State& state, int first, int last, int step)
{
    Spectrum s(first, last, step);
    const ColourConditions cc = current_colour_conditions();
    for (auto _ : state) {
        record_colour_compute(s.r, cc);
        benchmark::DoNotOptimize(s.r->colour[kL99]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void sums_floor(benchmark::State& state, int first, int last, int step)
{
    Spectrum s(first, last, step);
    TristimulusSums sums;
    for (auto _ : state) {
        tristimulus_sums(s.r, &d65(), &observer_cie1964, sums);
        benchmark::DoNotOptimize(sums);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RecordColour31(benchmark::State& state) { colour_compute(state, 400, 700, 10); }
void BM_RecordColour81(benchmark::State& state) { colour_compute(state, 380, 780, 5); }
void BM_RecordColourExplicit31(benchmark::State& state) { colour_compute_explicit(state, 400, 700, 10); }
void BM_RecordColourExplicit81(benchmark::State& state) { colour_compute_explicit(state, 380, 780, 5); }
void BM_TristimulusSumsFloor31(benchmark::State& state) { sums_floor(state, 400, 700, 10); }
void BM_TristimulusSumsFloor81(benchmark::State& state) { sums_floor(state, 380, 780, 5); }

BENCHMARK(BM_RecordColour31);
BENCHMARK(BM_RecordColourExplicit31);
BENCHMARK(BM_TristimulusSumsFloor31);
BENCHMARK(BM_RecordColour81);
BENCHMARK(BM_RecordColourExplicit81);
BENCHMARK(BM_TristimulusSumsFloor81);

} // namespace

BENCHMARK_MAIN();
