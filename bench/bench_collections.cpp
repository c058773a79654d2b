// Standards collection: create n standards with distinct names in random order (each from a
// template with one 31-point spectrum, or from a bare named template), then sort them, for
// n = 1,000 and 10,000. Beside it the plain form of the same work: a scan of every standard's name
// for each new one and the sort by repeated exchange of neighbours. The counter
// bytes_per_standard is the heap a standard with one 31-point spectrum takes in the collections.
#include "bench_document.h"
#include "collections/collections.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// Names "Standard 1" .. "Standard n" in a fixed random order.
std::vector<std::u16string> shuffled_names(int n)
{
    std::vector<int> numbers(static_cast<size_t>(n));
    std::iota(numbers.begin(), numbers.end(), 1);
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(12345));
    std::vector<std::u16string> names;
    for (int k : numbers) {
        const std::string s = "Standard " + std::to_string(k);
        names.emplace_back(s.begin(), s.end());
    }
    return names;
}

MeasurementPtr make_template(bool with_spectrum)
{
    MeasurementPtr t = measurement_new(MeasurementKind::Standard);
    set_grid(*t, {.first = 400, .last = 700, .step = 10});
    if (with_spectrum) {
        SpectrumRecord* s = spectrum_add(*t, -1, nullptr);
        for (int i = 0; i < 31; ++i)
            s->values[i] = 0.2 + 0.02 * i;
        s->point_count = 31;
        spectrum_refresh_spline(*s);
    }
    return t;
}

size_t heap_in_use()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

void create_and_sort(benchmark::State& state, bool with_spectrum)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::u16string> names = shuffled_names(n);
    MeasurementPtr t = make_template(with_spectrum);
    Collections& c = bench_document().collections();
    c.reset();
    size_t bytes = 0;
    for (auto _ : state) {
        const size_t before = heap_in_use();
        for (const std::u16string& name : names) {
            set_name(t->header.name, name);
            benchmark::DoNotOptimize(c.create_measurement(t.get(), MeasurementKind::Standard, nullptr));
        }
        c.sort_standards();
        state.PauseTiming();
        bytes = heap_in_use() - before;
        c.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_standard"] = static_cast<double>(bytes) / n;
}

void BM_CreateAndSortStandards(benchmark::State& state)
{
    create_and_sort(state, true);
}

void BM_CreateAndSortNamedOnly(benchmark::State& state)
{
    create_and_sort(state, false);
}

// The plain form on bare named records: every new name is compared with every standard so far,
// then neighbours are exchanged until the list is in order.
void BM_CreateAndSortPlain(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::u16string> names = shuffled_names(n);
    for (auto _ : state) {
        std::vector<MeasurementPtr> owned;
        std::vector<Measurement*> list;
        for (const std::u16string& name : names) {
            const bool exists = std::any_of(list.begin(), list.end(),
                                            [&](const Measurement* m) { return name_view(m->header.name) == name; });
            if (exists)
                continue;
            owned.push_back(measurement_new(MeasurementKind::Standard));
            set_name(owned.back()->header.name, name);
            list.push_back(owned.back().get());
        }
        size_t i = 0;
        while (i + 1 < list.size()) {
            if (natural_compare(name_view(list[i]->header.name), name_view(list[i + 1]->header.name)) > 0) {
                std::swap(list[i], list[i + 1]);
                if (i > 0)
                    --i;
            } else {
                ++i;
            }
        }
        benchmark::DoNotOptimize(list.data());
        state.PauseTiming();
        owned.clear();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_CreateAndSortStandards)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateAndSortNamedOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateAndSortPlain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Freed records stay with the allocator between iterations at both sizes. Otherwise glibc
    // hands the top of a 56 to 234 MB heap back to the kernel after each 10,000-standard
    // iteration but keeps the 1,000-standard one, and the larger run alone pays for the kernel's
    // zero-filling of fresh pages.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
