// Colour of a spectrum, side by side in one run, for a 31-point (400-700/10) and an 81-point
// (380-780/5) spectrum under D65/10°:
// - the tristimulus sums through the weighting table, and their floor: three bare dot products
//   with weights computed beforehand;
// - the sums point by point (the plain loop, as every spectrum was summed before the tables);
// - the whole colour block (record_colour_compute) and its baseline, the same block with the
//   plain-loop sums;
// - the colour block with the ASTM E308 weights (Table 5 and Table 6) beside the plain sum's, and
//   building one E308 weighting table (31 points, Table 5), which happens once per illuminant,
//   observer, grid and weighting.
// The ratios are printed at the end.
#include "app/core_start.h"
#include "base/paths.h"
#include "colour/cielab.h"
#include "colour/colour_conditions.h"
#include "colour/colour_selections.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "colour/tristimulus.h"
#include "colour/weighting_table.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// D65 from the illuminant list (the files shipped beside this program), the 10° observer.
const Illuminant& d65()
{
    static const Illuminant* ill = [] {
        core_start({.illuminant_folder = program_folder()});
        const Illuminant* found = illuminant_by_name("CIE_D65");
        if (!found) {
            std::fprintf(stderr, "bench_colour: CIE_D65.ill not found beside the program\n");
            std::exit(1);
        }
        colour_selections().illuminant = found;
        colour_selections().observer = &observer_cie1964;
        return found;
    }();
    return *ill;
}

struct Spectrum {
    MeasurementPtr m{measurement_new(MeasurementKind::Sample)};
    SpectrumRecord* r;

    Spectrum(int first, int last, int step)
    {
        d65();
        m->first_wavelength = first, m->last_wavelength = last, m->step = step;
        r = spectrum_add(*m, -1, nullptr);
        const int n = grid_of(*m).points();
        for (int i = 0; i < n; ++i)
            r->values[i] = 0.45 + 0.4 * std::sin(i * 0.21);
        r->point_count = n;
    }
};

// The conversions as they were before the weighting tables: the cube root as pow(t, 1/3) and the
// DIN99 a, b through cos and sin of the hue.
double lab_f_pow(double t)
{
    return t > 0.008856 ? std::pow(t, 1.0 / 3.0) : (903.3 * t + 16.0) / 116.0;
}

Lab xyz_to_lab_pow(const TristimulusBlock& b)
{
    const double fx = lab_f_pow(b[0] / b[3]), fy = lab_f_pow(b[1] / b[4]), fz = lab_f_pow(b[2] / b[5]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Din99 lab_to_din99_trig(const Lab& lab, const Din99Weights& k)
{
    const double e = 0.961261695938 * lab.a + 0.275637355817 * lab.b;
    const double f = 0.672883187157 * lab.b - 0.192946149072 * lab.a;
    const double g = std::sqrt(e * e + f * f);
    double h = std::atan2(f, e);
    if (h < 0.0)
        h += 2.0 * 3.141592653589793;
    Din99 d;
    d.L99 = 105.509 * std::log(1.0 + 0.0158 * lab.L) / k.ke;
    d.C99 = std::log(1.0 + 0.045 * g) / (0.045 * k.kch * k.ke);
    d.h99 = h;
    d.a99 = d.C99 * std::cos(h);
    d.b99 = d.C99 * std::sin(h);
    return d;
}

// The colour block as record_colour_compute filled it before the weighting tables: the sums formed
// point by point and the conversions above. The baseline of the colour block.
void colour_block_plain_loop(SpectrumRecord* record, const ColourConditions& cc)
{
    double* out = record->colour.data();
    TristimulusSums s;
    tristimulus_sums_plain(record->values.data(), grid_of(*record->header.owner), *cc.illuminant, *cc.observer, s);
    const TristimulusBlock block = {s.x / s.k, s.y / s.k, s.z / s.k, s.xn / s.k, 1.0, s.zn / s.k};
    for (int i = 0; i < 6; ++i)
        out[kX + i] = block[i];
    const Xyy c = xyz_to_xyy(block[0], block[1], block[2]);
    out[kx] = c.x;
    out[ky] = c.y;
    out[kxyY] = c.Y;
    Lab lab = xyz_to_lab_pow(block);
    const Lab hunter = xyz_to_hunter(block);
    out[kHunterL] = hunter.L;
    out[kHunterA] = hunter.a;
    out[kHunterB] = hunter.b;
    lab_correction_apply(*record, lab, cc);
    out[kL] = lab.L;
    out[kA] = lab.a;
    out[kB] = lab.b;
    out[kLchL] = lab.L;
    out[kC] = std::sqrt(lab.a * lab.a + lab.b * lab.b);
    out[kH] = hue_degrees(lab.a, lab.b);
    const Din99 d = lab_to_din99_trig(lab, cc.din99);
    out[kL99] = d.L99;
    out[kC99] = d.C99;
    out[kH99] = d.h99;
    out[kA99] = d.a99;
    out[kB99] = d.b99;
}

void colour_block(benchmark::State& state, int first, int last, int step)
{
    Spectrum s(first, last, step);
    const ColourConditions cc = current_colour_conditions();
    for (auto _ : state) {
        record_colour_compute(s.r, cc);
        benchmark::DoNotOptimize(s.r->colour[kL99]);
        benchmark::ClobberMemory();
    }
}

void colour_block_weighted(benchmark::State& state, int first, int last, int step, Weighting weighting)
{
    Spectrum s(first, last, step);
    ColourConditions cc = current_colour_conditions();
    cc.weighting = weighting;
    for (auto _ : state) {
        record_colour_compute(s.r, cc);
        benchmark::DoNotOptimize(s.r->colour[kL99]);
        benchmark::ClobberMemory();
    }
}

// One E308 table made from the 1 nm observer and illuminant: what the first spectrum on a new
// grid pays.
void weighting_table_build(benchmark::State& state, int first, int last, int step, Weighting weighting)
{
    d65();
    auto table = std::make_unique<WeightingTable>();
    const WavelengthGrid grid{first, last, step};
    for (auto _ : state) {
        weighting_table_fill(*table, d65(), observer_cie1964, grid, weighting);
        benchmark::DoNotOptimize(table->k);
        benchmark::ClobberMemory();
    }
}

void colour_block_current(benchmark::State& state, int first, int last, int step)
{
    Spectrum s(first, last, step);
    for (auto _ : state) {
        record_colour_compute(s.r);  // builds the conditions from the settings each time
        benchmark::DoNotOptimize(s.r->colour[kL99]);
        benchmark::ClobberMemory();
    }
}

void colour_block_baseline(benchmark::State& state, int first, int last, int step)
{
    Spectrum s(first, last, step);
    const ColourConditions cc = current_colour_conditions();
    for (auto _ : state) {
        colour_block_plain_loop(s.r, cc);
        benchmark::DoNotOptimize(s.r->colour[kL99]);
        benchmark::ClobberMemory();
    }
}

void sums(benchmark::State& state, int first, int last, int step)
{
    Spectrum s(first, last, step);
    TristimulusSums out;
    for (auto _ : state) {
        tristimulus_sums(s.r, &d65(), &observer_cie1964, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

void sums_plain(benchmark::State& state, int first, int last, int step)
{
    Spectrum s(first, last, step);
    const WavelengthGrid grid = grid_of(*s.m);
    TristimulusSums out;
    for (auto _ : state) {
        tristimulus_sums_plain(s.r->values.data(), grid, d65(), observer_cie1964, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

// Three dot products of the values with weights computed beforehand: nothing left to save.
void sums_floor(benchmark::State& state, int first, int last, int step)
{
    Spectrum s(first, last, step);
    const WavelengthGrid grid = grid_of(*s.m);
    const int n = grid.points();
    std::vector<double> wx(n), wy(n), wz(n);
    for (int i = 0; i < n; ++i) {
        const int lambda = grid.wavelength_int(i);
        const double e = illuminant_value_at(&d65(), lambda);
        const ObserverRow row = observer_row_at(&observer_cie1964, lambda);
        wx[i] = row.x * e, wy[i] = row.y * e, wz[i] = row.z * e;
    }
    for (auto _ : state) {
        const double* v = s.r->values.data();
        double x = 0.0, y = 0.0, z = 0.0;
        for (int i = 0; i < n; ++i) {
            x += wx[i] * v[i];
            y += wy[i] * v[i];
            z += wz[i] * v[i];
        }
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(z);
        benchmark::ClobberMemory();
    }
}

void BM_ColourBlock31(benchmark::State& state) { colour_block(state, 400, 700, 10); }
void BM_ColourBlockCurrent31(benchmark::State& state) { colour_block_current(state, 400, 700, 10); }
void BM_ColourBlockBaseline31(benchmark::State& state) { colour_block_baseline(state, 400, 700, 10); }
void BM_Sums31(benchmark::State& state) { sums(state, 400, 700, 10); }
void BM_SumsPlain31(benchmark::State& state) { sums_plain(state, 400, 700, 10); }
void BM_SumsFloor31(benchmark::State& state) { sums_floor(state, 400, 700, 10); }
void BM_ColourBlock81(benchmark::State& state) { colour_block(state, 380, 780, 5); }
void BM_ColourBlockCurrent81(benchmark::State& state) { colour_block_current(state, 380, 780, 5); }
void BM_ColourBlockBaseline81(benchmark::State& state) { colour_block_baseline(state, 380, 780, 5); }
void BM_Sums81(benchmark::State& state) { sums(state, 380, 780, 5); }
void BM_SumsPlain81(benchmark::State& state) { sums_plain(state, 380, 780, 5); }
void BM_SumsFloor81(benchmark::State& state) { sums_floor(state, 380, 780, 5); }
void BM_ColourBlockE308Table5_31(benchmark::State& state) { colour_block_weighted(state, 400, 700, 10, Weighting::E308Table5); }
void BM_ColourBlockE308Table6_31(benchmark::State& state) { colour_block_weighted(state, 400, 700, 10, Weighting::E308Table6); }
void BM_ColourBlockE308Table5_81(benchmark::State& state) { colour_block_weighted(state, 380, 780, 5, Weighting::E308Table5); }
void BM_WeightingTableBuildE308Table5_31(benchmark::State& state) { weighting_table_build(state, 400, 700, 10, Weighting::E308Table5); }
void BM_WeightingTableBuildSum31(benchmark::State& state) { weighting_table_build(state, 400, 700, 10, Weighting::Sum); }

BENCHMARK(BM_ColourBlock31);
BENCHMARK(BM_ColourBlockCurrent31);
BENCHMARK(BM_ColourBlockBaseline31);
BENCHMARK(BM_Sums31);
BENCHMARK(BM_SumsPlain31);
BENCHMARK(BM_SumsFloor31);
BENCHMARK(BM_ColourBlock81);
BENCHMARK(BM_ColourBlockCurrent81);
BENCHMARK(BM_ColourBlockBaseline81);
BENCHMARK(BM_Sums81);
BENCHMARK(BM_SumsPlain81);
BENCHMARK(BM_SumsFloor81);
BENCHMARK(BM_ColourBlockE308Table5_31);
BENCHMARK(BM_ColourBlockE308Table6_31);
BENCHMARK(BM_ColourBlockE308Table5_81);
BENCHMARK(BM_WeightingTableBuildE308Table5_31);
BENCHMARK(BM_WeightingTableBuildSum31);

// Median CPU time per call of every benchmark (other work shares the cores), and the ratios that matter.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                times_[r.run_name.function_name].push_back(r.GetAdjustedCPUTime());
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* n : {"31", "81"}) {
            const std::string p(n);
            const double block = median("BM_ColourBlock" + p), baseline = median("BM_ColourBlockBaseline" + p);
            const double sums = median("BM_Sums" + p), floor = median("BM_SumsFloor" + p);
            const double plain = median("BM_SumsPlain" + p);
            if (block > 0 && baseline > 0 && sums > 0 && floor > 0 && plain > 0)
                std::printf("%s points: sums / floor %.2f (plain loop / floor %.2f); colour block: baseline / "
                            "weighting table %.2f\n",
                            n, sums / floor, plain / floor, baseline / block);
        }
        const double sum31 = median("BM_ColourBlock31"), sum81 = median("BM_ColourBlock81");
        const double t5_31 = median("BM_ColourBlockE308Table5_31"), t6_31 = median("BM_ColourBlockE308Table6_31");
        const double t5_81 = median("BM_ColourBlockE308Table5_81");
        const double build5 = median("BM_WeightingTableBuildE308Table5_31");
        const double build_sum = median("BM_WeightingTableBuildSum31");
        if (sum31 > 0 && sum81 > 0 && t5_31 > 0 && t6_31 > 0 && t5_81 > 0 && build5 > 0 && build_sum > 0)
            std::printf("E308 colour block / plain-sum colour block: 31 points Table 5 %.3f, Table 6 %.3f; "
                        "81 points Table 5 %.3f\n"
                        "building an E308 Table 5 table of 31 points: %.0f ns (%.0f colour blocks; the plain "
                        "sum's table %.0f ns)\n",
                        t5_31 / sum31, t6_31 / sum31, t5_81 / sum81, build5, build5 / t5_31, build_sum);
    }

private:
    double median(const std::string& name)
    {
        std::vector<double> v = times_[name];
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    }
    std::map<std::string, std::vector<double>> times_;
};

// The benchmark compares two ways of one computation: their sums must agree bit for bit and their
// colour blocks to 1e-12 relative. Returns the largest relative difference of the blocks, or -1
// when the sums differ.
double compare_results()
{
    double worst = 0.0;
    for (const WavelengthGrid g : {WavelengthGrid{400, 700, 10}, WavelengthGrid{380, 780, 5}}) {
        Spectrum a(g.first, g.last, g.step), b(g.first, g.last, g.step);
        const ColourConditions cc = current_colour_conditions();
        TristimulusSums table, plain;
        tristimulus_sums(a.r, cc.illuminant, cc.observer, table);
        tristimulus_sums_plain(a.r->values.data(), g, *cc.illuminant, *cc.observer, plain);
        if (table.x != plain.x || table.y != plain.y || table.z != plain.z || table.xn != plain.xn ||
            table.k != plain.k || table.zn != plain.zn)
            return -1.0;
        record_colour_compute(a.r, cc);
        colour_block_plain_loop(b.r, cc);
        for (int i = 0; i < kColourCacheSize; ++i)
            worst = std::max(worst, std::fabs(a.r->colour[i] - b.r->colour[i]) / std::fabs(b.r->colour[i]));
    }
    return worst;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const double worst = compare_results();
    if (worst < 0.0 || worst > 1e-12) {
        std::fprintf(stderr, "bench_colour: the colour block and its baseline disagree (%.3g)\n", worst);
        return 1;
    }
    std::printf("tristimulus sums equal to the plain loop bit for bit; colour block within %.2g of its baseline\n",
                worst);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    core_stop();
    return 0;
}
