// Values report: every row of the catalogue visible, one standard against n selected samples
// (31-point spectra on 400..700 nm, D65 and the CIE 1964 observer), for n = 1,000 and 10,000.
// BM_ValuesReport is the report as the text export writes it, one line per spectrum (colour blocks
// refreshed, every visible row formatted for every column, lines converted to UTF-8);
// BM_FormatRows formats the same cells without the report around them. The counter
// samples_per_second is the throughput; at the end the time for 10,000 is printed against the time
// for 1,000 (it should stay within 12x: the work per sample must not grow with the selection).
#include "app/core_start.h"
#include "base/paths.h"
#include "colour/colour_conditions.h"
#include "colour/record_colour.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "values/value_catalogue.h"
#include "values/values_report.h"

#include "bench_times.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Batch {
    MeasurementPtr standard;
    std::vector<MeasurementPtr> samples;
    ReportInput input;
};

MeasurementPtr make(MeasurementKind kind, int k)
{
    MeasurementPtr m = measurement_new(kind);
    set_grid(*m, {.first = 400, .last = 700, .step = 10});
    const std::string name = "Sample " + std::to_string(k);
    set_name(m->header.name, std::u16string(name.begin(), name.end()));
    SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
    set_name(s->header.name, u"45/0");
    for (int i = 0; i < 31; ++i)
        s->values[i] = 0.3 + 0.2 * std::sin(0.1 * i + 0.001 * k) + 0.0001 * k / (k + 1.0);
    s->point_count = 31;
    return m;
}

// One batch per size, built once.
Batch& batch(int n)
{
    static std::map<int, std::unique_ptr<Batch>> batches;
    std::unique_ptr<Batch>& b = batches[n];
    if (!b) {
        b = std::make_unique<Batch>();
        b->standard = make(MeasurementKind::Standard, 0);
        for (int k = 1; k <= n; ++k)
            b->samples.push_back(make(MeasurementKind::Sample, k));
        b->input.standard = b->standard->spectra[0];
        b->input.sample = b->samples.front()->spectra[0];
        b->input.table_mode = 1;
        b->input.values.cc = current_colour_conditions();
        for (const MeasurementPtr& m : b->samples)
            b->input.values.selection.push_back(m->spectra[0]);
    }
    return *b;
}

void BM_ValuesReport(benchmark::State& state)
{
    Batch& b = batch(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = values_report_text(b.input);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["samples_per_second"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["report_bytes"] = static_cast<double>(bytes);
}

void BM_FormatRows(benchmark::State& state)
{
    Batch& b = batch(static_cast<int>(state.range(0)));
    const ValueContext& ctx = b.input.values;
    const auto rows = value_catalogue();
    std::array<char16_t, kReportLineChars> buf;
    for (auto _ : state) {
        size_t chars = 0;
        record_colour_compute(b.input.standard, ctx.cc);
        for (SpectrumRecord* col : ctx.selection) {
            record_colour_compute(col, ctx.cc);
            for (int i = 0; i < kValueRowCount; ++i)
                if (rows[i].visible && !(rows[i].kind & kValueInfo))
                    chars += static_cast<size_t>(value_format(rows[i], buf, ctx, b.input.standard, col));
        }
        benchmark::DoNotOptimize(chars);
    }
    state.counters["samples_per_second"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ValuesReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    core_start({.illuminant_folder = program_folder()});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"BM_ValuesReport", "BM_FormatRows"}) {
        const std::string small = std::string(name) + "/1000", large = std::string(name) + "/10000";
        if (reporter.real(small) > 0 && reporter.real(large) > 0)
            std::printf("%s: time for 10,000 samples / time for 1,000 = %.2f (at most 12)\n", name,
                        reporter.real(large) / reporter.real(small));
    }
    benchmark::Shutdown();
    core_stop();
    return 0;
}
