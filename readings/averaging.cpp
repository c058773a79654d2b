#include "readings/averaging.h"

#include "base/log.h"
#include "collections/collections.h"
#include "colour/delta_e.h"
#include "colour/record_colour.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

Lab lab_of(const SpectrumRecord& s)
{
    return {s.colour[kL], s.colour[kA], s.colour[kB]};
}

// A copy of `reading` owned as an accumulator of `m`: no links, item or work buffer of its own yet.
SpectrumPtr accumulator_copy(const SpectrumRecord& reading, Measurement& m)
{
    SpectrumPtr acc(new SpectrumRecord(reading));
    NodeHeader& h = acc->header;
    h.kind = MeasurementKind::Spectrum;
    h.owner = &m;
    h.tree_item = 0;
    h.next = h.previous = nullptr;
    h.selected = 0;
    acc->work_buffer.clear();
    acc->display_colour = 0;
    acc->reading_count = 1;
    std::fill(std::begin(acc->reading_statistics), std::end(acc->reading_statistics), 0.0);
    return acc;
}

} // namespace

bool running_mean_add(Measurement& m, int k, const SpectrumRecord& reading, const ColourConditions& cc)
{
    if (k < 0 || k >= kMaxAccumulators) {
        log_printf("main: reading spectrum %d not averaged: %d accumulators at most\n", k + 1, kMaxAccumulators);
        return false;
    }
    if (k >= m.accumulator_count()) {
        SpectrumPtr acc = accumulator_copy(reading, m);
        if (!acc) {
            log_printf("main: out of memory, reading spectrum %d not averaged\n", k + 1);
            return false;
        }
        SpectrumRecord* added = measurement_add_accumulator(m, std::move(acc));
        if (!added)
            return false;
        record_colour_compute(added, cc);
        return true;
    }
    SpectrumRecord& acc = *m.accumulators[k];
    const int n = ++acc.reading_count;
    const double inv = 1.0 / n;
    const int points = std::min(std::clamp(acc.point_count, 0, kMaxPoints), std::clamp(reading.point_count, 0, kMaxPoints));
    double* mean = acc.values.first(static_cast<size_t>(points)).data();
    const double* r = values_over(reading.values, static_cast<size_t>(points));
    for (int i = 0; i < points; ++i)
        mean[i] += (r[i] - mean[i]) * inv;
    acc.spline_valid = 0;
    record_colour_compute(&acc, cc);
    return true;
}

int finish_averaging(Collections& collections, Measurement& m, int first, const ColourConditions& cc)
{
    const int c = std::clamp(m.accumulator_count(), 0, kMaxAccumulators);
    int inserted = 0;
    for (int k = 0; k < c; ++k) {
        SpectrumRecord& acc = *m.accumulators[k];
        const int n = std::max(acc.reading_count, 1);
        double* stats = acc.reading_statistics.data();
        std::fill(stats, stats + 6, 0.0);
        const Lab mean = lab_of(acc);
        // The readings of accumulator k, after the k averages already put in front of them.
        std::vector<double> de_ab, de_cmc;
        for (int p = first + 2 * k; p < m.spectrum_count() && static_cast<int>(de_ab.size()) < n; p += c) {
            SpectrumRecord& r = *m.spectra[p];
            r.reading_count = -n;
            record_colour_compute(&r, cc);
            const Lab lab = lab_of(r);
            r.reading_statistics[kStatDeltaEab] = delta_e_ab(&mean, &lab);
            r.reading_statistics[kStatDeltaEcmc] = delta_e_cmc(mean, lab, cc.cmc);
            de_ab.push_back(r.reading_statistics[kStatDeltaEab]);
            de_cmc.push_back(r.reading_statistics[kStatDeltaEcmc]);
            stats[kStatMcdmEab] += de_ab.back();
            stats[kStatMcdmEcmc] += de_cmc.back();
        }
        stats[kStatMcdmEab] /= n;
        stats[kStatMcdmEcmc] /= n;
        if (n >= kSpreadMinReadings) {
            double sum_ab = 0.0, sum_cmc = 0.0;
            for (size_t j = 0; j < de_ab.size(); ++j) {
                sum_ab += (de_ab[j] - stats[kStatMcdmEab]) * (de_ab[j] - stats[kStatMcdmEab]);
                sum_cmc += (de_cmc[j] - stats[kStatMcdmEcmc]) * (de_cmc[j] - stats[kStatMcdmEcmc]);
            }
            stats[kStatSEab] = std::sqrt(sum_ab / (n - 1));
            stats[kStatSEcmc] = std::sqrt(sum_cmc / (n - 1));
        }
        // The average is a copy of the accumulator under its new name (the accumulator goes below).
        const std::u16string name = u"Average " + std::u16string(name_view(acc.header.name));
        set_name(acc.header.name, name);
        SpectrumRecord* average = collections.add_spectrum(m, first + k, &acc);
        if (!average)
            continue;
        record_colour_compute(average, cc);
        ++inserted;
    }
    while (m.accumulator_count() > 0)
        spectrum_remove(m.accumulators[m.accumulator_count() - 1]);
    return inserted;
}
