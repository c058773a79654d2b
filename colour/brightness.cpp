#include "colour/brightness.h"

#include "measure/interpolation.h"

namespace {

// Blue-light brightness weights at 400, 410, ... 510 nm; they sum to 100.
constexpr int kBrightnessFirst = 400;
constexpr double kBrightnessWeights[] = {0.213,  1.43,   3.885,  7.364, 12.295, 17.609,
                                         21.345, 18.933, 11.334, 4.333, 1.195,  0.064};

// Σ weight·R over the weights' wavelengths from `first` to `last` nm.
double weighted_sum(const SpectrumRecord* record, int first, int last)
{
    double sum = 0.0;
    for (int lambda = first; lambda <= last; lambda += 10)
        sum += kBrightnessWeights[(lambda - kBrightnessFirst) / 10] * record_value_at(record, lambda);
    return sum;
}

} // namespace

double brightness_r457(const SpectrumRecord* record)
{
    return weighted_sum(record, 400, 510);
}

double brightness_gost30113(const SpectrumRecord* record)
{
    return weighted_sum(record, 430, 480);
}

double mean_reflectance_400_700(const SpectrumRecord* record)
{
    double sum = 0.0;
    for (int lambda = 400; lambda <= 700; lambda += 10)
        sum += record_value_at(record, lambda);
    return 100.0 * sum / 31.0;
}
