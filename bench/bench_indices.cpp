// One evaluation of every index of the whiteness, strength/density and special-purpose groups for
// a 31-point record (400-700/10), each index its own benchmark, grouped by name ("Whiteness/...",
// "Density/..."). At the end: the slowest index of each group and of all, per call, against the
// budget of 20 µs per call.
#include "app/core_start.h"
#include "base/paths.h"
#include "colour/brightness.h"
#include "colour/colour_conditions.h"
#include "colour/colour_fastness.h"
#include "colour/density.h"
#include "colour/din53235.h"
#include "colour/effect_colour.h"
#include "colour/en410.h"
#include "colour/hiding_power.h"
#include "colour/hunter_tomato.h"
#include "colour/illuminant.h"
#include "colour/metamerism.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "colour/rmsd.h"
#include "colour/strength.h"
#include "colour/transmission.h"
#include "colour/whiteness.h"
#include "colour/yellowness.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kBudgetNs = 20000.0;

// The records every index reads: a standard and a sample (as multi-angle specimens of three
// single-angle records each, the first of which is the record the single-record indices take), and
// measurements laid out for the multi-record methods.
struct Fixture {
    ColourConditions cc;
    MeasurementPtr standard_m = measurement_new(MeasurementKind::Standard);
    MeasurementPtr sample_m = measurement_new(MeasurementKind::Sample);
    MeasurementPtr method_m = measurement_new(MeasurementKind::Sample);  // ISO 787-26, D2805, haze
    SpectrumRecord* standard = nullptr;
    SpectrumRecord* sample = nullptr;

    Fixture()
    {
        core_start({.illuminant_folder = program_folder()});
        cc = current_colour_conditions();
        if (!cc.illuminant || !cc.mi_illuminant || !cc.d65 || !cc.c) {
            std::fprintf(stderr, "bench_indices: the illuminant files are not beside the program\n");
            std::exit(1);
        }
        const double angles[] = {15.0, 45.0, 110.0};
        for (Measurement* m : {standard_m.get(), sample_m.get(), method_m.get()}) {
            set_grid(*m, {.first = 400, .last = 700, .step = 10});
            const double shift = m == sample_m.get() ? 0.03 : 0.0;
            for (int k = 0; k < 3; ++k) {
                SpectrumRecord* r = spectrum_add(*m, -1, nullptr);
                for (int i = 0; i < 31; ++i)
                    r->values[i] = 0.3 + shift + 0.4 * std::exp(-std::pow((i - 8 - 2 * k) / 7.0, 2));
                r->point_count = 31;
                r->geometry = TT_GEOMETRY_ANGLE;
                r->angle = angles[k];
                record_colour_compute(r, cc);
            }
        }
        standard = standard_m->spectra[0];
        sample = sample_m->spectra[0];
        method_m->linked_standard = standard_m.get();
        method_m->custom_values[0] = 1.0;
        method_m->custom_values[1] = 1.0;
        method_m->custom_values[2] = 550.0;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

struct Index {
    const char* group;
    const char* name;
    std::function<double(Fixture&)> value;
};

std::vector<Index> indices()
{
    using F = Fixture&;
    std::vector<Index> v = {
        {"Whiteness", "cie_whiteness", [](F f) { return cie_whiteness(f.sample, f.cc); }},
        {"Whiteness", "cie_whiteness_unlimited", [](F f) { return cie_whiteness_unlimited(f.sample, f.cc); }},
        {"Whiteness", "cie_tint", [](F f) { return cie_tint(f.sample, f.cc); }},
        {"Whiteness", "whiteness_d65_10", [](F f) { return whiteness_d65_10(f.sample, f.cc); }},
        {"Whiteness", "whiteness_c_2", [](F f) { return whiteness_c_2(f.sample, f.cc); }},
        {"Whiteness", "berger_whiteness", [](F f) { return berger_whiteness(f.sample, f.cc); }},
        {"Whiteness", "gost16873_whiteness", [](F f) { return gost16873_whiteness(f.sample, f.cc); }},
        {"Whiteness", "yellowness_e313_00", [](F f) { return yellowness_e313_00(f.sample, f.cc); }},
        {"Whiteness", "yellowness_e313_73", [](F f) { return yellowness_e313_73(f.sample, f.cc); }},
        {"Whiteness", "yellowness_d1925", [](F f) { return yellowness_d1925(f.sample, f.cc); }},
        {"Whiteness", "brightness_r457", [](F f) { return brightness_r457(f.sample); }},
        {"Whiteness", "brightness_gost30113", [](F f) { return brightness_gost30113(f.sample); }},
        {"Whiteness", "mean_reflectance_400_700", [](F f) { return mean_reflectance_400_700(f.sample); }},

        {"Strength", "strength_sum", [](F f) { return strength_sum(f.standard, f.sample); }},
        {"Strength", "strength_wsum", [](F f) { return strength_wsum(f.standard, f.sample); }},
        {"Strength", "strength_at_wavelength", [](F f) { return strength_at_wavelength(f.standard, f.sample, f.cc.wavelength); }},
        {"Strength", "strength_at_wavelength_corrected",
         [](F f) { return strength_at_wavelength_corrected(f.standard, f.sample, f.cc.wavelength); }},
        {"Strength", "strength_swl", [](F f) { return strength_swl(f.method_m.get()); }},
        {"Strength", "strength_iso787_26", [](F f) { return strength_iso787_26(f.method_m.get(), f.cc); }},
        {"HidingPower", "contrast_ratio_d2805", [](F f) { return contrast_ratio_d2805(f.method_m.get(), f.cc); }},
        {"HidingPower", "spreading_rate_d2805", [](F f) { return spreading_rate_d2805(f.method_m.get()); }},
        {"HidingPower", "hiding_power_d2805", [](F f) { return hiding_power_d2805(f.method_m.get(), f.cc); }},
        {"HidingPower", "hiding_power_gost8784", [](F f) { return hiding_power_gost8784(f.method_m.get(), f.cc); }},
        {"HidingPower", "whiteness_loss_gost8874", [](F f) { return whiteness_loss_gost8874(f.method_m.get()); }},
        {"HidingPower", "whiteness_ratio_gost8874", [](F f) { return whiteness_ratio_gost8874(f.method_m.get()); }},
        {"HidingPower", "din53235_deviation",
         [](F f) { return din53235_deviation(f.sample->colour[kX], f.sample->colour[kY], f.sample->colour[kZ], 25); }},
        {"Density", "density_mean", [](F f) { return density_mean(f.sample); }},
        {"Density", "density_mean_relative", [](F f) { return density_mean_relative(f.standard, f.sample); }},
        {"Density", "density_at_wavelength", [](F f) { return density_at_wavelength(f.sample, f.cc.wavelength); }},
        {"Density", "density_at_wavelength_relative",
         [](F f) { return density_at_wavelength_relative(f.standard, f.sample, f.cc.wavelength); }},
        {"Density", "density_max", [](F f) { return density_max(f.sample); }},
        {"Density", "density_max_relative", [](F f) { return density_max_relative(f.standard, f.sample); }},
        {"Density", "density_status", [](F f) { return density_status(f.sample, DensityStatus::AK); }},
        {"Density", "density_status_relative",
         [](F f) { return density_status_relative(f.standard, f.sample, DensityStatus::EC); }},
        {"Density", "haze", [](F f) { return haze(f.method_m.get()); }},
        {"Density", "mean_transmittance", [](F f) { return mean_transmittance(f.sample); }},
        {"Density", "gost33778_ratio",
         [](F f) { return gost33778_ratio(f.standard, f.sample_m->spectra[1], f.sample); }},

        {"Special", "metamerism_additive", [](F f) { return metamerism_additive(f.sample, f.standard, f.cc); }},
        {"Special", "metamerism_multiplicative",
         [](F f) { return metamerism_multiplicative(f.sample, f.standard, f.cc); }},
        {"Special", "flop_index", [](F f) { return flop_index(f.sample, f.cc); }},
        {"Special", "visual_colour_index", [](F f) { return visual_colour_index(f.standard, f.sample, f.cc); }},
        {"Special", "delta_e_effect", [](F f) { return delta_e_effect(f.standard, f.sample, f.cc); }},
        {"Special", "delta_e_effect_total", [](F f) { return delta_e_effect_total(f.standard, f.sample, f.cc); }},
        {"Special", "rmsd", [](F f) { return rmsd(f.standard, f.sample); }},
        {"Special", "rmsd_multi_angle", [](F f) { return rmsd_multi_angle(f.standard, f.sample); }},
        {"Special", "iso105_a05_delta_e", [](F f) { return iso105_a05_delta_e(f.standard, f.sample); }},
        {"Special", "iso105_a05_grade", [](F f) { return iso105_a05_grade(f.standard, f.sample); }},
        {"Special", "iso105_a04_delta_e", [](F f) { return iso105_a04_delta_e(f.standard, f.sample); }},
        {"Special", "iso105_a04_grade", [](F f) { return iso105_a04_grade(f.standard, f.sample); }},
        {"Special", "hunter_tomato_score", [](F f) { return hunter_tomato_score(f.sample, TomatoScore::FTCI); }},
        {"Special", "en410_light_transmittance", [](F f) { return en410_light_transmittance(f.sample); }},
        {"Special", "en410_light_reflectance", [](F f) { return en410_light_reflectance(f.sample); }},
        {"Special", "en410_colour_rendering", [](F f) { return en410_colour_rendering(f.sample, f.cc); }},
        {"Special", "en410_uv_transmittance", [](F f) { return en410_uv_transmittance(f.sample); }},
    };
    return v;
}

void run_index(benchmark::State& state, const Index& index)
{
    Fixture& f = fixture();
    // The EN 410 transmittance values want a transmittance record; the rest reflectance.
    const bool transmittance = std::string(index.name).find("en410") != std::string::npos &&
                               std::string(index.name) != "en410_light_reflectance";
    f.sample->spectrum_type = transmittance ? TT_SPECTRUM_TRANSMITTANCE : TT_SPECTRUM_REFLECTANCE;
    for (auto _ : state) {
        double v = index.value(f);
        benchmark::DoNotOptimize(v);
    }
    f.sample->spectrum_type = TT_SPECTRUM_REFLECTANCE;
}

// Median CPU time per call of every index, the slowest of each group and of all.
class SlowestReporter : public benchmark::ConsoleReporter {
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
        std::map<std::string, std::pair<std::string, double>> slowest;
        std::pair<std::string, double> overall{"", 0.0};
        for (auto& [name, v] : times_) {
            std::sort(v.begin(), v.end());
            const double t = v[v.size() / 2];
            const std::string group = name.substr(0, name.find('/'));
            if (t > slowest[group].second)
                slowest[group] = {name, t};
            if (t > overall.second)
                overall = {name, t};
        }
        for (const auto& [group, s] : slowest)
            std::printf("slowest of %-12s %-45s %9.0f ns per call\n", group.c_str(), s.first.c_str(), s.second);
        std::printf("slowest index: %s, %.0f ns per call: %s the budget of %.0f ns\n", overall.first.c_str(),
                    overall.second, overall.second <= kBudgetNs ? "within" : "ABOVE", kBudgetNs);
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    static const std::vector<Index> all = indices();
    for (const Index& index : all)
        benchmark::RegisterBenchmark((std::string(index.group) + "/" + index.name).c_str(),
                                     [&index](benchmark::State& s) { run_index(s, index); });
    SlowestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
