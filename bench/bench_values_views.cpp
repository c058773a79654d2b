// The content of the values views for 1,000 selected 31-point spectra (400..700 nm, D65, CIE 1964)
// with every catalogue row visible: the measurements list's table (what the list computes at each
// paint to see whether it must refill) side by side with the values report of the same input, the
// floor of formatting those cells; and the QC rows and patch layout, which the QC and "Visual"
// views compute at each paint. At the end the list's time is printed against the report's.
#include "app/core_start.h"
#include "base/paths.h"
#include "colour/colour_conditions.h"
#include "display/colour_patches.h"
#include "display/measurements_list.h"
#include "colour/qc_judgement.h"
#include "display/qc_verdict.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "values/values_report.h"

#include "bench_times.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

MeasurementPtr make(MeasurementKind kind, int k)
{
    MeasurementPtr m = measurement_new(kind);
    set_grid(*m, {.first = 400, .last = 700, .step = 10});
    const std::string name = "Sample " + std::to_string(k);
    set_name(m->header.name, std::u16string(name.begin(), name.end()));
    SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
    for (int i = 0; i < 31; ++i)
        s->values[i] = 0.3 + 0.2 * std::sin(0.1 * i + 0.001 * k);
    s->point_count = 31;
    return m;
}

struct Batch {
    MeasurementPtr standard;
    std::vector<MeasurementPtr> samples;
    MeasurementsInput list;
    ReportInput report;
};

Batch& batch()
{
    static Batch b = [] {
        Batch x;
        x.standard = make(MeasurementKind::Standard, 0);
        for (int k = 1; k <= 1000; ++k)
            x.samples.push_back(make(MeasurementKind::Sample, k));
        x.list.standard = x.standard->spectra[0];
        x.list.sample = x.samples.front()->spectra[0];
        x.list.values.cc = current_colour_conditions();
        for (const MeasurementPtr& m : x.samples)
            x.list.values.selection.push_back(m->spectra[0]);
        x.report.standard = x.list.standard;
        x.report.sample = x.list.sample;
        x.report.table_mode = 1;  // one line per spectrum, as the list
        x.report.values = x.list.values;
        return x;
    }();
    return b;
}

void BM_MeasurementsTable(benchmark::State& state)
{
    Batch& b = batch();
    for (auto _ : state) {
        MeasurementsTable t = measurements_table(b.list);
        benchmark::DoNotOptimize(t.cells.data());
    }
}

void BM_ValuesReportSameInput(benchmark::State& state)
{
    Batch& b = batch();
    for (auto _ : state) {
        const std::string text = values_report_text(b.report);
        benchmark::DoNotOptimize(text.data());
    }
}

// The QC view's work per paint: the judgement of the current sample and its verdict lines.
void BM_QcVerdict(benchmark::State& state)
{
    Batch& b = batch();
    const ColourConditions pairs[] = {b.list.values.cc};
    for (auto _ : state) {
        const Judgement j = judge_sample(*b.list.standard, *b.list.sample, pairs);
        QcVerdict v = qc_verdict(j, tolerance_label(j.tolerance), u'.');
        benchmark::DoNotOptimize(&v);
    }
}

void BM_PatchesLayout(benchmark::State& state)
{
    Batch& b = batch();
    for (auto _ : state) {
        std::vector<Patch> p = patches_layout(b.list.standard, b.list.values.selection, 1000, 700, b.list.values.cc);
        benchmark::DoNotOptimize(p.data());
    }
}

BENCHMARK(BM_MeasurementsTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValuesReportSameInput)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QcVerdict)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchesLayout)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    core_start({.illuminant_folder = program_folder()});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double report = reporter.real("BM_ValuesReportSameInput"); report > 0)
        std::printf("measurements list table / values report, 1,000 spectra: %.2f\n",
                    reporter.real("BM_MeasurementsTable") / report);
    benchmark::Shutdown();
    core_stop();
    return 0;
}
