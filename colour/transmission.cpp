#include "colour/transmission.h"

#include "colour/colour_types.h"
#include "measure/grid.h"
#include "measure/interpolation.h"
#include "measure/measurement.h"

namespace {

double mean_520_540(const SpectrumRecord* r)
{
    return (record_value_at(r, 520) + record_value_at(r, 530) + record_value_at(r, 540)) / 3.0;
}

} // namespace

double haze(const Measurement* m)
{
    if (!m || m->spectrum_count() < 3)
        return kNotAvailable;
    const int n = grid_of(*m).points();
    const StoredValues& first = m->spectra[0]->values;
    const StoredValues& second = m->spectra[1]->values;
    const StoredValues& third = m->spectra[2]->values;
    double sum_first = 0.0, sum_scattered = 0.0;
    for (int i = 0; i < n; ++i) {
        sum_scattered += second[i] - third[i];
        sum_first += first[i];
    }
    if (sum_first == 0.0)
        return kNotAvailable;
    return finite_or_not_available(100.0 * sum_scattered / sum_first);
}

double mean_transmittance(const SpectrumRecord* record)
{
    if (!record || !record->header.owner)
        return kNotAvailable;
    const int n = grid_of(*record->header.owner).points();
    if (n == 0)
        return kNotAvailable;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += record->values[i];
    return 100.0 * sum / n;
}

double gost33778_ratio(const SpectrumRecord* a, const SpectrumRecord* b, const SpectrumRecord* c)
{
    const double mb = mean_520_540(b);
    const double denominator = mean_520_540(a) - mb;
    if (denominator == 0.0)
        return kNotAvailable;
    return finite_or_not_available(100.0 * (mean_520_540(c) - mb) / denominator);
}
