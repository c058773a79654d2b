// CIEDE2000 throughput: ours side by side with Little CMS on the same random Lab pairs.
// Each benchmark reports pairs per second; the ratio ours / Little CMS is what matters.
#include "colour/delta_e.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#ifdef TINTRACK_HAVE_LCMS2
#include <lcms2.h>
#endif

namespace {

constexpr size_t kPairs = 4096;

struct Pairs {
    std::vector<Lab> standard, sample;
};

const Pairs& pairs()
{
    static const Pairs p = [] {
        Pairs r;
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> L(0.0, 100.0), ab(-100.0, 100.0);
        for (size_t i = 0; i < kPairs; ++i) {
            r.standard.push_back({L(rng), ab(rng), ab(rng)});
            r.sample.push_back({L(rng), ab(rng), ab(rng)});
        }
        return r;
    }();
    return p;
}

void BM_DeltaE2000_Tintrack(benchmark::State& state)
{
    const Pairs& p = pairs();
    for (auto _ : state) {
        double sum = 0.0;
        for (size_t i = 0; i < kPairs; ++i)
            sum += delta_e_2000(&p.standard[i], &p.sample[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPairs);
}
BENCHMARK(BM_DeltaE2000_Tintrack);

#ifdef TINTRACK_HAVE_LCMS2
void BM_DeltaE2000_LittleCms(benchmark::State& state)
{
    const Pairs& p = pairs();
    std::vector<cmsCIELab> s(kPairs), t(kPairs);
    for (size_t i = 0; i < kPairs; ++i) {
        s[i] = {p.standard[i].L, p.standard[i].a, p.standard[i].b};
        t[i] = {p.sample[i].L, p.sample[i].a, p.sample[i].b};
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (size_t i = 0; i < kPairs; ++i)
            sum += cmsCIE2000DeltaE(&s[i], &t[i], 1, 1, 1);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPairs);
}
BENCHMARK(BM_DeltaE2000_LittleCms);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Pairs per second of each implementation (median of the repetitions) and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto it = r.counters.find("items_per_second");
            if (r.run_type != Run::RT_Iteration || it == r.counters.end())
                continue;
            if (r.benchmark_name().find("Tintrack") != std::string::npos)
                ours_.push_back(it->second.value);
            else if (r.benchmark_name().find("LittleCms") != std::string::npos)
                lcms_.push_back(it->second.value);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double ours = median(ours_), lcms = median(lcms_);
        if (ours > 0 && lcms > 0)
            std::printf("CIEDE2000 pairs per second: ours %.3g, Little CMS %.3g, ratio ours / Little CMS %.2f\n",
                        ours, lcms, ours / lcms);
    }

private:
    std::vector<double> ours_, lcms_;
};
#endif

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
#ifdef TINTRACK_HAVE_LCMS2
    // Little CMS agrees with ours on these pairs; a benchmark of two different results would mislead.
    const Pairs& p = pairs();
    double worst = 0.0;
    for (size_t i = 0; i < kPairs; ++i) {
        const cmsCIELab s{p.standard[i].L, p.standard[i].a, p.standard[i].b};
        const cmsCIELab t{p.sample[i].L, p.sample[i].a, p.sample[i].b};
        const double ours = delta_e_2000(&p.standard[i], &p.sample[i]);
        const double theirs = cmsCIE2000DeltaE(&s, &t, 1, 1, 1);
        worst = std::max(worst, std::abs(ours - theirs));
    }
    std::printf("largest |ours - Little CMS| over %zu pairs: %.3g\n", kPairs, worst);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
#else
    std::printf("Little CMS not found: ours only\n");
    benchmark::RunSpecifiedBenchmarks();
#endif
    benchmark::Shutdown();
    return 0;
}
