// The work of 'tintrack-cli check': 1,000 samples (31-point spectra on 400..700 nm) judged against
// one standard by the ΔE CMC tolerance with a ΔL* limit, under the primary pair alone (D65, CIE 1964)
// and under three pairs (D65/CIE1964, A/CIE1964, F11/CIE1931), side by side. At the end the time
// for three pairs is printed against the time for one (it should stay within 3.5x: each pair costs
// the colours of its two records and nothing grows with the number of pairs beyond that).
#include "app/core_start.h"
#include "base/paths.h"
#include "colour/colour_conditions.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/qc_judgement.h"
#include "colour/secondary_pairs.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "measure/tolerance_set.h"

#include "bench_times.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 1000;

MeasurementPtr make(MeasurementKind kind, int k)
{
    MeasurementPtr m = measurement_new(kind);
    set_grid(*m, {.first = 400, .last = 700, .step = 10});
    SpectrumRecord* r = spectrum_add(*m, -1, nullptr);
    for (int i = 0; i < 31; ++i)
        r->values[i] = 0.4 + 0.002 * std::sin(0.37 * k + 0.2 * i) + 0.0001 * k * (i - 15) / kSamples;
    r->point_count = 31;
    return m;
}

struct Batch {
    MeasurementPtr standard = make(MeasurementKind::Standard, 0);
    std::vector<MeasurementPtr> samples;
    std::vector<ColourConditions> pairs;

    Batch()
    {
        ToleranceSet set;
        set.formula = ToleranceFormula::Cmc;
        set.limit = 1.0;
        set.dl = 0.8;
        set_tolerance_set(*standard, set);
        for (int k = 1; k <= kSamples; ++k)
            samples.push_back(make(MeasurementKind::Sample, k));
        ColourConditions primary = current_colour_conditions();
        primary.illuminant = illuminant_by_name("CIE_D65");
        primary.observer = &observer_cie1964;
        std::vector<IlluminantObserverPair> secondary;
        std::string error;
        if (!parse_pairs("CIE_A/CIE1964,CIE_F11/CIE1931", kMaxSecondaryPairs, secondary, error))
            std::fprintf(stderr, "bench_qc_judgement: %s\n", error.c_str());
        pairs = pair_conditions(primary, secondary);
    }
};

Batch& batch()
{
    static Batch b;
    return b;
}

void BM_CheckSamples(benchmark::State& state)
{
    Batch& b = batch();
    const size_t n = static_cast<size_t>(state.range(0));
    const std::span<const ColourConditions> pairs(b.pairs.data(), n);
    for (auto _ : state) {
        int passed = 0;
        for (const MeasurementPtr& sample : b.samples)
            passed += judge_sample(*b.standard->spectra[0], *sample->spectra[0], pairs).passes();
        benchmark::DoNotOptimize(passed);
    }
    state.counters["samples_per_second"] =
        benchmark::Counter(static_cast<double>(kSamples), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_CheckSamples)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    core_start({.illuminant_folder = program_folder()});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.real("BM_CheckSamples/1") > 0 && reporter.real("BM_CheckSamples/3") > 0)
        std::printf("BM_CheckSamples: time for three pairs / time for one pair = %.2f (at most 3.5)\n",
                    reporter.real("BM_CheckSamples/3") / reporter.real("BM_CheckSamples/1"));
    benchmark::Shutdown();
    core_stop();
    return 0;
}
