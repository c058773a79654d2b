#include "colour/density.h"

#include "measure/grid.h"
#include "measure/interpolation.h"
#include "measure/measurement.h"

#include <iterator>
#include <cmath>

namespace {

constexpr int kStatusPoints = 31;  // 400 ... 700 nm by 10 nm
using StatusWeights = double[kStatusPoints];

// ISO 5-3 spectral products (only their ratios matter).
constexpr double kStatusAC[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     3e-06, 0.001472, 0.737904, 369.828, 43451, 100000, 74301.9,
                                     40179.1, 19319.7, 7943.28, 3556.31, 1462.18, 597.035, 241.546};
constexpr double kStatusAM[] = {0, 0, 0, 0, 0, 0, 0, 1.1e-05, 0.001778, 0.281838, 44.6684,
                                     6637.43, 60534.1, 100000, 80537.8, 44055.5, 16634.1, 4064.43,
                                     583.445, 37.9315, 0.756833, 0.015101, 0.000301, 6e-06,
                                     0, 0, 0, 0, 0, 0, 0};
constexpr double kStatusAY[] = {0.0001, 0.63387, 3999.45, 65917.4, 100000, 81658.2, 41686.9,
                                     10964.8, 974.99, 36.8129, 1.46218, 0.05821, 0.002317, 9.2e-05,
                                     4e-06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr double kStatusEC[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     1e-05, 0.0006, 0.004498, 0.299916, 1, 0.84918, 0.549541,
                                     0.250035, 0.1, 0.050003, 0.014997, 0.005, 0.002999, 0.0015, 0.0005};
constexpr double kStatusEM[] = {0, 0, 0, 0, 0, 0, 0, 1e-05, 0.01, 0.050003, 0.279898, 0.680769,
                                     0.92045, 1, 0.879023, 0.660693, 0.419759, 0.219786, 0.08995,
                                     0.025003, 0.006998, 0.000899, 0.0001, 1e-05, 0, 0, 0, 0, 0, 0, 0};
constexpr double kStatusEY[] = {0.130017, 0.299916, 0.599791, 0.820352, 1, 0.909913, 0.760326,
                                     0.469894, 0.179887, 0.059979, 0.007998, 0.0005, 0.0001, 1e-05,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Visual channel, shared by status A and status E.
constexpr double kStatusK[] = {10, 20.9894, 82.0352, 279.898, 647.143, 1230.27, 2218.2,
                                    3819.44, 6576.58, 10990.1, 18879.9, 32583.7, 50350.1, 66834.4,
                                    80352.6, 90573.3, 97499, 100000, 97499, 90364.9, 79799.5,
                                    67142.9, 53827, 39174.2, 27101.9, 17298.2, 10303.9, 5610.48,
                                    3090.3, 1541.7, 796.159};

static_assert(std::size(kStatusAC) == kStatusPoints && std::size(kStatusAM) == kStatusPoints &&
              std::size(kStatusAY) == kStatusPoints && std::size(kStatusEC) == kStatusPoints &&
              std::size(kStatusEM) == kStatusPoints && std::size(kStatusEY) == kStatusPoints &&
              std::size(kStatusK) == kStatusPoints);

const StatusWeights& status_weights(DensityStatus status)
{
    switch (status) {
    case DensityStatus::AY: return kStatusAY;
    case DensityStatus::AM: return kStatusAM;
    case DensityStatus::AC: return kStatusAC;
    case DensityStatus::EY: return kStatusEY;
    case DensityStatus::EM: return kStatusEM;
    case DensityStatus::EC: return kStatusEC;
    case DensityStatus::AK:
    case DensityStatus::EK: break;
    }
    return kStatusK;
}

// The record's own step, or 0 when it has no usable one.
int record_step(const SpectrumRecord* record)
{
    if (!record || !record->header.owner || record->header.owner->step <= 0)
        return 0;
    return record->header.owner->step;
}

// Mean of R at 400, 400 + step, ... ≤ 700 nm, over (300 div step) + 1 values.
double mean_reflectance(const SpectrumRecord* record)
{
    const int step = record_step(record);
    if (step == 0)
        return kNotAvailable;
    double sum = 0.0;
    for (int lambda = 400; lambda <= 700; lambda += step)
        sum += record_value_at(record, lambda);
    return sum / (300 / step + 1);
}

// log10 of a quotient, not available where it is undefined or infinite.
double log_ratio(double numerator, double denominator)
{
    if (denominator == 0.0)
        return kNotAvailable;
    return finite_or_not_available(std::log10(numerator / denominator));
}

} // namespace

double density_mean(const SpectrumRecord* record)
{
    return finite_or_not_available(0.0 - std::log10(mean_reflectance(record)));  // +0 for R = 1
}

double density_mean_relative(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    return log_ratio(mean_reflectance(standard), mean_reflectance(sample));
}

double density_at_wavelength(const SpectrumRecord* record, int lambda)
{
    if (record_step(record) == 0)
        return kNotAvailable;
    const double r = record_value_at(record, lambda);
    if (r == 0.0)
        return HUGE_VAL;
    return finite_or_not_available(std::log10(1.0 / r));
}

double density_at_wavelength_relative(const SpectrumRecord* standard, const SpectrumRecord* sample, int lambda)
{
    if (record_step(standard) == 0 || record_step(sample) == 0)
        return kNotAvailable;
    return log_ratio(record_value_at(standard, lambda), record_value_at(sample, lambda));
}

double density_max(const SpectrumRecord* record)
{
    const int step = record_step(record);
    if (step == 0)
        return kNotAvailable;
    double r_min = record_value_at(record, 400);
    for (int lambda = 400 + step; lambda <= 700; lambda += step)
        r_min = std::fmin(r_min, record_value_at(record, lambda));
    return log_ratio(1.0, r_min);
}

double density_max_relative(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    const int step = record_step(sample);
    if (step == 0 || record_step(standard) == 0)
        return kNotAvailable;
    int lambda_min = 400;
    double r_min = record_value_at(sample, 400);
    for (int lambda = 400 + step; lambda <= 700; lambda += step) {
        const double r = record_value_at(sample, lambda);
        if (r < r_min) {
            r_min = r;
            lambda_min = lambda;
        }
    }
    return log_ratio(record_value_at(standard, lambda_min), r_min);
}

double density_status(const SpectrumRecord* record, DensityStatus status)
{
    if (record_step(record) == 0)
        return kNotAvailable;
    const StatusWeights& w = status_weights(status);
    double sum_w = 0.0, sum_wr = 0.0;
    for (int i = 0; i < kStatusPoints; ++i) {
        sum_w += w[i];
        sum_wr += w[i] * record_value_at(record, 400 + 10 * i);
    }
    return log_ratio(sum_w, sum_wr);
}

double density_status_relative(const SpectrumRecord* standard, const SpectrumRecord* sample, DensityStatus status)
{
    if (record_step(sample) == 0 || (standard && record_step(standard) == 0))
        return kNotAvailable;
    const StatusWeights& w = status_weights(status);
    double sum_standard = 0.0, sum_sample = 0.0;
    for (int i = 0; i < kStatusPoints; ++i) {
        const int lambda = 400 + 10 * i;
        sum_standard += w[i] * (standard ? record_value_at(standard, lambda) : 1.0);
        sum_sample += w[i] * record_value_at(sample, lambda);
    }
    return log_ratio(sum_standard, sum_sample);
}
