// QTX reading of 10,000 standards of 31 points, side by side with a floor that reads the same
// file and splits it into lines and key=value pairs (what any reader of the format must do), in
// the same run, and what handing the same records to the collections costs alone. Prints read /
// floor (medians of the repetitions: --benchmark_repetitions=N).
#include "bench_document.h"
#include "collections/collections.h"
#include "collections/document.h"
#include "exchange/exchange_files.h"
#include "exchange/input_file.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include "bench_files.h"
#include "bench_times.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kStandards = 10000;
constexpr int kPoints = 31;

const fs::path& folder()
{
    static const fs::path f = bench_files::temp_folder("qtx");
    return f;
}

fs::path source_file()
{
    return folder() / "standards.qtx";
}

void BM_SplitFloor(benchmark::State& state)
{
    const std::string path = source_file().string();
    for (auto _ : state)
        if (bench_files::split_pass(path) == 0)
            state.SkipWithError("no keys");
}

// The split floor plus converting every number of the spectra (std::from_chars, comma-separated
// after "R="): what a reader must do at least before it keeps anything.
void BM_NumbersFloor(benchmark::State& state)
{
    const std::string path = source_file().string();
    for (auto _ : state) {
        std::string bytes, message;
        if (input_file_read(path, bytes, message) != InputFileError::None)
            state.SkipWithError("read failed");
        double sum = 0;
        size_t values = 0;
        const char* p = bytes.data();
        const char* const end = p + bytes.size();
        while (p < end) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* line_end = lf ? lf : end;
            const char* eq = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(line_end - p)));
            if (eq && eq - p >= 2 && eq[-1] == 'R' && eq[-2] == '_') {
                for (const char* q = eq + 1; q < line_end;) {
                    double x = 0;
                    const auto r = std::from_chars(q, line_end, x);
                    if (r.ec != std::errc())
                        break;
                    sum += x;
                    ++values;
                    q = r.ptr + 1;
                }
            }
            p = line_end + 1;
        }
        benchmark::DoNotOptimize(sum);
        if (values == 0)
            state.SkipWithError("no values");
    }
}

void BM_Read(benchmark::State& state)
{
    const std::string path = source_file().string();
    for (auto _ : state) {
        if (!exchange_open_file(bench_document(), path).ok())
            state.SkipWithError("read failed");
        state.PauseTiming();
        bench_document().collections().reset();
        state.ResumeTiming();
    }
}

// What the collections take for the same records handed over from one template and sorted, as
// opening a file sorts them: the part of a read that no parsing can save.
void BM_HandOver(benchmark::State& state)
{
    MeasurementPtr t = measurement_new(MeasurementKind::Standard);
    SpectrumPtr s = spectrum_new();
    if (!t || !s) {
        state.SkipWithError("no memory");
        return;
    }
    set_grid(*t, WavelengthGrid{400, 700, 10});
    s->header.owner = t.get();
    s->point_count = kPoints;
    std::fill_n(s->values.first(kPoints).begin(), kPoints, 0.5);
    t->spectra.push_back(std::move(s));
    for (auto _ : state) {
        for (int i = 0; i < kStandards; ++i) {
            const std::string name = "Standard " + std::to_string(i + 1);
            set_name(t->header.name, std::u16string(name.begin(), name.end()));
            if (!bench_document().collections().create_measurement(t.get(), MeasurementKind::Standard, nullptr))
                state.SkipWithError("not created");
        }
        bench_document().collections().sort_standards();
        state.PauseTiming();
        bench_document().collections().reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SplitFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NumbersFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HandOver)->Unit(benchmark::kMillisecond)->Iterations(5);

// Ratios of wall-clock and of CPU time: on a shared machine the CPU time is the steadier one.
void print_ratios(const char* kind, const TimesReporter& r, double (TimesReporter::*time)(const std::string&) const)
{
    const double floor = (r.*time)("BM_SplitFloor");
    const double read = (r.*time)("BM_Read");
    const double collections = (r.*time)("BM_HandOver");
    const double numbers = (r.*time)("BM_NumbersFloor");
    std::printf("%s median ms: split floor %.2f, read %.2f, hand-over and sort in the collections alone %.2f\n",
                kind, floor, read, collections);
    if (floor > 0 && read > 0)
        std::printf("%s: read / split floor %.2f (at most 3); read without the collections' part / split floor "
                    "%.2f\n",
                    kind, read / floor, (read - collections) / floor);
    if (numbers > 0 && read > 0)
        std::printf("%s: split and number conversion floor %.2f ms; read / that floor %.2f\n", kind, numbers,
                    read / numbers);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!bench_files::write_qtx_standards(source_file().string(), kStandards)) {
        std::fprintf(stderr, "cannot make the file\n");
        return 1;
    }
    std::printf("file: %d standards x %d points, %.1f MB\n", kStandards, kPoints,
                static_cast<double>(fs::file_size(source_file())) / 1e6);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratios("wall-clock", reporter, &TimesReporter::real);
    print_ratios("CPU", reporter, &TimesReporter::cpu);
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder(), ec);
    return 0;
}
