#include "colour/colour_fastness.h"

#include "colour/delta_e.h"
#include "measure/measurement.h"

#include <cmath>

namespace {

LabCh block_lab_ch(const SpectrumRecord& r)
{
    return {r.colour[kL], r.colour[kA], r.colour[kB], r.colour[kC], r.colour[kH]};
}

// Upper bounds (excluded) of ΔEF for the grades 5, 4.5, ... 1.5; above the last, grade 1.
struct GradeStep {
    double below;
    double grade;
};
constexpr GradeStep kA05Grades[] = {{0.4, 5.0},  {1.25, 4.5}, {2.1, 4.0}, {2.95, 3.5},
                                    {4.1, 3.0},  {5.8, 2.5},  {8.2, 2.0}, {11.6, 1.5}};

} // namespace

double iso105_a05_delta_e(const LabCh& s, const LabCh& t)
{
    const Lab ls{s.L, s.a, s.b}, lt{t.L, t.a, t.b};
    const double dl = t.L - s.L;
    const double dc = std::hypot(t.a, t.b) - std::hypot(s.a, s.b);
    const double dh = delta_h(&ls, &lt);
    const double c_mean = 0.5 * (s.C + t.C);
    double h_mean = 0.5 * (s.h + t.h);
    if (std::fabs(t.h - s.h) > 180.0)
        h_mean += h_mean >= 180.0 ? -180.0 : 180.0;
    double dh_mean = h_mean - 280.0;
    if (std::fabs(dh_mean) > 180.0)
        dh_mean = 360.0 - std::fabs(dh_mean);
    const double d = dc * c_mean * std::exp(-dh_mean * dh_mean / 900.0) / 100.0;
    const double t_factor = c_mean * c_mean / 10000.0;
    const double dcf = (dc - d) / (1.0 + 4.0 * t_factor);
    const double dhf = (dh - d) / (1.0 + t_factor);
    return std::sqrt(dl * dl + dcf * dcf + dhf * dhf);
}

double iso105_a05_delta_e(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    if (!standard || !sample)
        return kNotAvailable;
    return iso105_a05_delta_e(block_lab_ch(*standard), block_lab_ch(*sample));
}

double iso105_a05_grade_of(double delta_ef)
{
    if (std::isnan(delta_ef))
        return kNotAvailable;
    for (const GradeStep& g : kA05Grades)
        if (delta_ef < g.below)
            return g.grade;
    return 1.0;
}

double iso105_a05_grade(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    return iso105_a05_grade_of(iso105_a05_delta_e(standard, sample));
}

double iso105_a04_delta_e(const Lab& standard, const Lab& sample)
{
    const double de = delta_e_ab(&standard, &sample);
    const double dl = sample.L - standard.L;
    // ΔE² − ΔL² = Δa² + Δb²: never below 0 but for rounding, which must not make it not a number.
    return de - 0.4 * std::sqrt(std::fmax(0.0, de * de - dl * dl));
}

double iso105_a04_delta_e(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    if (!standard || !sample)
        return kNotAvailable;
    const Lab s{standard->colour[kL], standard->colour[kA], standard->colour[kB]};
    const Lab t{sample->colour[kL], sample->colour[kA], sample->colour[kB]};
    return iso105_a04_delta_e(s, t);
}

double iso105_a04_grade_of(double delta_egs)
{
    if (std::isnan(delta_egs))
        return kNotAvailable;
    const double ssr = 6.1 - 1.45 * std::log(delta_egs);
    return ssr > 4.0 ? 5.0 - 0.23 * delta_egs : ssr;
}

double iso105_a04_grade(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    return iso105_a04_grade_of(iso105_a04_delta_e(standard, sample));
}
