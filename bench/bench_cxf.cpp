// CxF version 2 loading and writing of 10,000 standards with 2 spectra of 31 points each, side by
// side with a bare expat pass over the same file (a parser with empty handlers, the same blocks):
// the floor any reader on expat stands on. Prints load / floor and write / load (medians of the
// repetitions: --benchmark_repetitions=N) and the memory the loaded collections take.
#include "bench_document.h"
#include "collections/collections.h"
#include "collections/document.h"
#include "exchange/cxf2_writer.h"
#include "exchange/exchange_files.h"
#include "measure/grid.h"

#include "bench_files.h"
#include "bench_times.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kStandards = 10000;
constexpr int kSpectra = 2;
using bench_files::kGrid;

const fs::path& folder()
{
    static const fs::path f = bench_files::temp_folder("cxf");
    return f;
}

fs::path source_file()
{
    return folder() / "standards.cxf";
}

// The file: standards named in their natural order, values of four decimals.
void generate()
{
    if (!bench_files::write_cxf_standards(source_file().string(), kStandards, kSpectra))
        std::fprintf(stderr, "cannot write %s\n", source_file().c_str());
}

void BM_ExpatFloor(benchmark::State& state)
{
    const std::string path = source_file().string();
    for (auto _ : state)
        if (!bench_files::expat_pass(path))
            state.SkipWithError("parse error");
}

void BM_Load(benchmark::State& state)
{
    const std::string path = source_file().string();
    for (auto _ : state) {
        if (!exchange_open_file(bench_document(), path).ok())
            state.SkipWithError("load failed");
        state.PauseTiming();
        bench_document().collections().reset();
        state.ResumeTiming();
    }
}

void BM_Write(benchmark::State& state)
{
    if (!exchange_open_file(bench_document(), source_file().string()).ok())
        state.SkipWithError("load failed");
    const std::string out = (folder() / "written.cxf").string();
    for (auto _ : state)
        if (!cxf2_save(bench_document().collections(), out, nullptr, bench_files::cxf_options()).ok())
            state.SkipWithError("write failed");
    bench_document().collections().reset();
}

BENCHMARK(BM_ExpatFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond)->Iterations(3);

void print_ratios(const TimesReporter& r)
{
    const double floor = r.real("BM_ExpatFloor");
    const double load = r.real("BM_Load");
    const double write = r.real("BM_Write");
    std::printf("median ms: expat floor %.1f, load %.1f, write %.1f\n", floor, load, write);
    if (floor > 0 && load > 0)
        std::printf("load / bare expat pass: %.2f (at most 3)\nwrite / load: %.2f (at most 1)\n", load / floor,
                    write / load);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The file is made in a child process, so that the peak measured below is the load's own.
    folder();  // named after this process, before the child has another id
    if (const pid_t child = fork(); child == 0) {
        generate();
        _exit(0);
    } else if (child < 0 || waitpid(child, nullptr, 0) != child || !fs::exists(source_file())) {
        std::fprintf(stderr, "cannot make the file\n");
        return 1;
    }
    std::printf("file: %d standards x %d spectra x %d points, %.1f MB\n", kStandards, kSpectra, kGrid.points(),
                static_cast<double>(fs::file_size(source_file())) / 1e6);

    // Memory the loaded collections hold, and the peak of a load alone.
    const size_t heap_before = mallinfo2().uordblks;
    if (!exchange_open_file(bench_document(), source_file().string()).ok())
        std::fprintf(stderr, "load failed\n");
    const size_t heap_after = mallinfo2().uordblks;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("loaded collections: %.1f MB of heap; peak resident set of the process after loading: %.1f MB\n",
                static_cast<double>(heap_after - heap_before) / 1e6, static_cast<double>(usage.ru_maxrss) / 1e3);
    bench_document().collections().reset();

    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratios(reporter);
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder(), ec);
    return 0;
}
