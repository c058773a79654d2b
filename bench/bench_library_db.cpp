// The library of standards in its default database (SQLite), side by side in one run:
//  - importing a QTX file of 50,000 standards (read with the program's reader, then saved in one
//    transaction with the colour index of D65 / 10° kept current) against reading the same file;
//  - the 5 nearest standards by ΔE2000 to a colour in a library of 50,000 smooth reflectance
//    curves against one of 5,000.
// Prints import / read and nearest(50,000) / nearest(5,000) (medians of the repetitions).
#include "bench_document.h"
#include "collections/collections.h"
#include "collections/document.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "exchange/exchange_files.h"
#include "library/library_store.h"
#include "measure/grid.h"

#include "bench_files.h"
#include "bench_times.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kLarge = 50000;
constexpr int kSmall = 5000;
constexpr int kQueries = 100;

const fs::path& folder()
{
    static const fs::path f = bench_files::temp_folder("library");
    return f;
}

fs::path source_file(int standards)
{
    return folder() / ("standards-" + std::to_string(standards) + ".qtx");
}

LibraryCondition condition()
{
    static const std::unique_ptr<Illuminant> d65 = [] {
        IlluminantLoad status{};
        return illuminant_read(TINTRACK_SOURCE_DIR "/data/illuminants/CIE_D65.ill", status);
    }();
    return {d65.get(), &observer_cie1964, Weighting::Sum};
}

// The standards a read left in the collections, saved into the library at `path`.
bool import_into(const std::string& path)
{
    LibraryResult<std::unique_ptr<LibraryStore>> store = LibraryStore::open({LibraryBackend::Sqlite, path});
    if (!store.ok() || !(*store)->index_condition(condition()).ok())
        return false;
    std::vector<const Measurement*> standards;
    for (const Measurement* m : bench_document().collections().standards())
        standards.push_back(m);
    SaveNote note;
    note.source = "standards.qtx";
    return (*store)->save(standards, note).ok();
}

void remove_library(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(path + suffix);
}

void BM_Read(benchmark::State& state)
{
    const std::string path = source_file(kLarge).string();
    for (auto _ : state) {
        if (!exchange_open_file(bench_document(), path))
            state.SkipWithError("read failed");
        state.PauseTiming();
        bench_document().collections().reset();
        state.ResumeTiming();
    }
}

void BM_Import(benchmark::State& state)
{
    const std::string path = source_file(kLarge).string();
    const std::string library = (folder() / "import.sqlite").string();
    for (auto _ : state) {
        if (!exchange_open_file(bench_document(), path) || !import_into(library))
            state.SkipWithError("import failed");
        state.PauseTiming();
        bench_document().collections().reset();
        remove_library(library);
        state.ResumeTiming();
    }
}

// A smooth reflectance curve of random level, tilt and one absorption or reflection band: colours
// spread over the gamut of real standards (random numbers per point would all be near grey).
MeasurementPtr smooth_standard(std::mt19937& random, const std::string& name)
{
    std::uniform_real_distribution<double> level(0.05, 0.85), tilt(-0.35, 0.35), band(-0.5, 0.5),
        centre(400.0, 700.0), width(20.0, 90.0);
    MeasurementPtr m = measurement_new(MeasurementKind::Standard);
    set_name(m->header.name, std::u16string(name.begin(), name.end()));
    set_grid(*m, WavelengthGrid{400, 700, 10});
    SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
    const double l = level(random), t = tilt(random), h = band(random), c = centre(random), w = width(random);
    for (int i = 0; i < 31; ++i) {
        const double nm = 400.0 + 10.0 * i;
        const double x = (nm - 550.0) / 150.0, d = (nm - c) / w;
        s->values[i] = std::clamp(l + t * x + h * std::exp(-d * d), 0.01, 1.0);
    }
    s->point_count = 31;
    return m;
}

// A library of `standards` smooth curves made once, its index complete before the timing starts.
LibraryStore* library_of(int standards)
{
    static std::map<int, std::unique_ptr<LibraryStore>> libraries;
    auto& store = libraries[standards];
    if (!store) {
        const std::string path = (folder() / ("library-" + std::to_string(standards) + ".sqlite")).string();
        remove_library(path);
        LibraryResult<std::unique_ptr<LibraryStore>> opened = LibraryStore::open({LibraryBackend::Sqlite, path});
        if (!opened.ok())
            return nullptr;
        store = std::move(*opened);
        std::mt19937 random(5);
        std::vector<MeasurementPtr> made;
        std::vector<const Measurement*> batch;
        for (int i = 0; i < standards; ++i) {
            made.push_back(smooth_standard(random, "Standard " + std::to_string(i + 1)));
            batch.push_back(made.back().get());
        }
        if (!store->save(batch, {}).ok() || !store->nearest(Lab{50, 0, 0}, condition(), SearchFormula{}, 5).ok())
            return nullptr;
    }
    return store.get();
}

void BM_Nearest(benchmark::State& state)
{
    LibraryStore* store = library_of(static_cast<int>(state.range(0)));
    if (!store) {
        state.SkipWithError("no library");
        return;
    }
    // New colours from the same kind of curves as the standards.
    std::mt19937 random(11);
    std::vector<Lab> queries;
    for (int i = 0; i < kQueries; ++i)
        queries.push_back(library_standard_lab(*smooth_standard(random, "Query"), condition()));
    for (auto _ : state)
        for (const Lab& q : queries) {
            const auto found = store->nearest(q, condition(), SearchFormula{}, 5);
            if (!found.ok() || found->size() != 5)
                state.SkipWithError("search failed");
            benchmark::DoNotOptimize(found);
        }
}

BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Nearest)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(5);

void print_ratios(const char* kind, const TimesReporter& r, double (TimesReporter::*time)(const std::string&) const)
{
    const double read = (r.*time)("BM_Read"), import = (r.*time)("BM_Import");
    const double small = (r.*time)("BM_Nearest/" + std::to_string(kSmall));
    const double large = (r.*time)("BM_Nearest/" + std::to_string(kLarge));
    std::printf("%s median ms: read %.1f, import %.1f; %d searches of the 5 nearest in %d: %.2f, in %d: %.2f\n", kind,
                read, import, kQueries, kSmall, small, kLarge, large);
    if (read > 0 && import > 0)
        std::printf("%s: import / read %.2f (at most 3)\n", kind, import / read);
    if (small > 0 && large > 0)
        std::printf("%s: nearest in %d / nearest in %d %.2f (at most 3)\n", kind, kLarge, kSmall, large / small);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (int n : {kSmall, kLarge})
        if (!bench_files::write_qtx_standards(source_file(n).string(), n)) {
            std::fprintf(stderr, "cannot make the file\n");
            return 1;
        }
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratios("wall-clock", reporter, &TimesReporter::real);
    print_ratios("CPU", reporter, &TimesReporter::cpu);
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder(), ec);
    return 0;
}
