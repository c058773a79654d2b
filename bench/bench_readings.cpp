// The readings: one reading of the simulated instrument (reporting synchronously) filed as a new
// sample and its values refreshed, beside the instrument's own `measure` entry; one step of the
// running means in a run of 100 readings, beside the bare mean update without the colour of the
// mean; and the standard search over 1,000 and 10,000 standards (report the ratio: at most 12).
#include "bench_document.h"
#include "app/core_start.h"
#include "base/fixed_text.h"
#include "base/host_services.h"
#include "base/paths.h"
#include "base/recording_host.h"
#include "base/settings.h"
#include "collections/collections.h"
#include "colour/colour_conditions.h"
#include "colour/record_colour.h"
#include "device/connection.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "readings/averaging.h"
#include "readings/readings.h"
#include "readings/standard_search.h"

#include "bench_times.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPoints = 31;

// Settings, colour engine and collections for one benchmark; the host records nothing.
struct Core {
    Core()
    {
        set_host(std::make_unique<RecordingHost>(false, false));
        settings() = Settings{};
        settings().beep = 0;
        core_start({.illuminant_folder = program_folder()});
        bench_document().collections().reset();
    }
    ~Core()
    {
        bench_document().collections().reset();
        core_stop();
        set_host(nullptr);
    }
};

// The values a view shows for the new sample: the colour block of each of its spectra.
void refresh_new_sample()
{
    Measurement* m = reinterpret_cast<Measurement*>(bench_document().collections().samples_root().previous);
    const ColourConditions cc = current_colour_conditions();
    for (int i = 0; i < m->spectrum_count(); ++i)
        record_colour_compute(m->spectra[i], cc);
}

struct Instrument {
    Core core;
    std::unique_ptr<Readings> readings;
    std::unique_ptr<Connection> connection;

    Instrument()
    {
        copy_text(settings().device_name, "simulator.drv");
        settings().device_geometry = TT_GEOMETRY_ALL;  // SPIN and SPEX from every reading
        settings().device_force_cal = 0;
        ReadingsOptions r;
        r.refresh_views = refresh_new_sample;
        readings = std::make_unique<Readings>(bench_document().collections(), current_colour_conditions, host(), r);
        ConnectionOptions o;
        o.readings = readings.get();
        o.conditions = current_colour_conditions;
        connection = std::make_unique<Connection>(host(), o);
        connection->start();
        connection->connect_command();
    }
    ~Instrument()
    {
        connection.reset();
        readings.reset();
    }
};

void BM_ReadingToRefreshedValues(benchmark::State& state)
{
    Instrument in;
    if (!in.connection->connected()) {
        state.SkipWithError("the simulator does not connect");
        return;
    }
    int64_t n = 0;
    for (auto _ : state) {
        in.connection->measure();
        if (++n % 256 == 0) {
            state.PauseTiming();  // the samples pile up: start again with empty collections
            bench_document().collections().reset();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadingToRefreshedValues);

void BM_InstrumentMeasureOnly(benchmark::State& state)
{
    Instrument in;
    Spectro* d = in.connection->driver();
    if (!in.connection->connected() || !d) {
        state.SkipWithError("the simulator does not connect");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(d->measure());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstrumentMeasureOnly);

// 100 readings of two spectra each, with a little noise.
std::vector<MeasurementPtr> noisy_readings(int n)
{
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 0.002);
    std::vector<MeasurementPtr> out;
    for (int j = 0; j < n; ++j) {
        MeasurementPtr m = measurement_new(MeasurementKind::Sample);
        set_grid(*m, {.first = 400, .last = 700, .step = 10});
        for (int k = 0; k < 2; ++k) {
            SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
            for (int i = 0; i < kPoints; ++i)
                s->values[i] = 0.2 + 0.01 * i - 0.05 * k + noise(gen);
            s->point_count = kPoints;
        }
        out.push_back(std::move(m));
    }
    return out;
}

void BM_RunningMeanStep(benchmark::State& state)
{
    Core core;
    const int n = static_cast<int>(state.range(0));
    const std::vector<MeasurementPtr> readings = noisy_readings(n);
    const ColourConditions cc = current_colour_conditions();
    MeasurementPtr run = measurement_new(MeasurementKind::Sample);
    set_grid(*run, {.first = 400, .last = 700, .step = 10});
    for (auto _ : state) {
        for (const MeasurementPtr& r : readings)
            for (int k = 0; k < 2; ++k)
                running_mean_add(*run, k, *r->spectra[k], cc);
        state.PauseTiming();
        while (run->accumulator_count() > 0)
            spectrum_remove(run->accumulators[run->accumulator_count() - 1]);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);  // per reading
}
BENCHMARK(BM_RunningMeanStep)->Arg(100);

// The floor: the same mean updates without the colour of the mean.
void BM_BareMeanUpdate(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<MeasurementPtr> readings = noisy_readings(n);
    double mean[2][kPoints];
    for (auto _ : state) {
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < 2; ++k) {
                const double inv = 1.0 / (j + 1);
                const double* v = readings[j]->spectra[k]->values.data();
                for (int i = 0; i < kPoints; ++i)
                    mean[k][i] = j == 0 ? v[i] : mean[k][i] + (v[i] - mean[k][i]) * inv;
            }
        benchmark::DoNotOptimize(mean);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BareMeanUpdate)->Arg(100);

// n standards of two spectra (SPIN, SPEX) each, and a sample spectrum closest to none exactly.
struct SearchSetup {
    Core core;
    SpectrumRecord* sample = nullptr;

    explicit SearchSetup(int n)
    {
        std::mt19937 gen(11);
        std::uniform_real_distribution<double> level(0.05, 0.6);
        MeasurementPtr t = measurement_new(MeasurementKind::Standard);
        set_grid(*t, {.first = 400, .last = 700, .step = 10});
        for (int k = 0; k < 2; ++k) {
            SpectrumRecord* s = spectrum_add(*t, -1, nullptr);
            s->geometry = k;
            s->point_count = kPoints;
        }
        for (int j = 0; j < n; ++j) {
            t->header.name.clear();
            const double a = level(gen), slope = level(gen) / 60;
            for (int k = 0; k < 2; ++k)
                for (int i = 0; i < kPoints; ++i)
                    t->spectra[k]->values[i] = a + slope * i - 0.02 * k;
            bench_document().collections().create_measurement(t.get(), MeasurementKind::Standard, nullptr);
        }
        t->spectra[0]->values[0] += 0.0123;
        Measurement* m = bench_document().collections().create_measurement(t.get(), MeasurementKind::Sample, nullptr);
        sample = m->spectra[1];
    }
};

// Warm: the same search again and again, so the lines it reads of 1,000 standards (about 1 MB)
// stay in the processor's cache and those of 10,000 do not. Cold: the caches are overwritten
// before each search, as after a reading, when the search runs once.
void search(benchmark::State& state, SearchType type, bool cold)
{
    SearchSetup setup(static_cast<int>(state.range(0)));
    const ColourConditions cc = current_colour_conditions();
    std::vector<char> evict(cold ? 64u << 20 : 0u);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            for (size_t i = 0; i < evict.size(); i += 64)
                evict[i] = static_cast<char>(evict[i] + 1);
            benchmark::ClobberMemory();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(search_standard(*setup.sample, bench_document().collections().standards(), type, true, cc));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));  // per standard
}

void BM_SearchStandardSpectrum(benchmark::State& state)
{
    search(state, SearchType::Spectrum, false);
}
BENCHMARK(BM_SearchStandardSpectrum)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SearchStandardDeltaEab(benchmark::State& state)
{
    search(state, SearchType::DeltaEab, false);
}
BENCHMARK(BM_SearchStandardDeltaEab)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SearchStandardDeltaEabCold(benchmark::State& state)
{
    search(state, SearchType::DeltaEab, true);
}
BENCHMARK(BM_SearchStandardDeltaEabCold)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The search's growth from 1,000 to 10,000 standards: ten times the standards should cost at most
// twelve times the time. CPU time beside wall-clock, the steadier on a shared machine.
void print_search_ratios(const TimesReporter& r)
{
    for (const char* name : {"BM_SearchStandardSpectrum", "BM_SearchStandardDeltaEab", "BM_SearchStandardDeltaEabCold"}) {
        const std::string base = name;
        const double wall_small = r.real(base + "/1000"), wall_large = r.real(base + "/10000");
        const double cpu_small = r.cpu(base + "/1000"), cpu_large = r.cpu(base + "/10000");
        if (wall_small > 0 && cpu_small > 0)
            std::printf("%s 10,000 / 1,000 standards: wall-clock %.2f, CPU %.2f (at most 12)\n", name,
                        wall_large / wall_small, cpu_large / cpu_small);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_search_ratios(reporter);
    benchmark::Shutdown();
    return 0;
}
