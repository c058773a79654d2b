#include "colour/effect_colour.h"

#include "colour/delta_e.h"
#include "colour/multi_angle.h"
#include "colour/record_colour.h"
#include "measure/measurement.h"

#include <array>
#include <cmath>

namespace {

constexpr double kNoRecords = -1.0;

// The three class records of a measurement with their colour blocks computed; false unless all
// three classes are filled.
bool class_records(const Measurement* m, const ColourConditions& cc, std::array<SpectrumRecord*, 3>& by_class)
{
    if (!m || !select_angle_classes(*m, by_class))
        return false;
    for (SpectrumRecord* r : by_class)
        record_colour_compute(r, cc);
    return true;
}

// ΔEeff of a standard and a sample record at angle γ, from their computed blocks.
double effect_difference(const SpectrumRecord& standard, const SpectrumRecord& sample, double gamma)
{
    const double l1 = standard.colour[kL], c1 = standard.colour[kC];
    const double l2 = sample.colour[kL], c2 = sample.colour[kC];
    const double lg = std::sqrt(l1 * l2), cg = std::sqrt(c1 * c2);
    const double sl = 0.15 * std::sqrt(lg) + 31.5 / gamma;
    const double sc1 = std::fmax(0.7, 42.0 / gamma + 0.48 * std::sqrt(cg) - 0.35 * std::sqrt(lg));
    const double sc2 = std::fmax(0.7, 21.0 / gamma + 0.14 * std::sqrt(cg) - 0.2 * std::sqrt(lg) + 0.7);
    const double w = 1.0 / (1.0 + std::exp(cg - (8.0 / (1.0 + std::exp(27.0 - lg)) + 10.0)));
    const double da = (sample.colour[kA] - standard.colour[kA]) / 0.7;
    const double db = (sample.colour[kB] - standard.colour[kB]) / 0.7;
    const double dl = (l2 - l1) / sl;
    const double dc1 = (c2 - c1) / sc1, dc2 = (c2 - c1) / sc2;
    const double e1 = std::sqrt(da * da + db * db + dl * dl);
    const double e2 = std::sqrt(dl * dl + dc1 * dc1 + dc2 * dc2);
    return w * e1 + (1.0 - w) * e2;
}

// The standard measurement's first single-angle record of exactly the sample's angle, or none.
SpectrumRecord* standard_at_angle(const SpectrumRecord& standard, const SpectrumRecord& sample)
{
    const Measurement* m = standard.header.owner;
    if (!m || !is_single_angle(sample))
        return nullptr;
    for (int i = 0; i < m->spectrum_count(); ++i) {
        SpectrumRecord* r = m->spectra[i];
        if (r && is_single_angle(*r) && r->angle == sample.angle)
            return r;
    }
    return nullptr;
}

const Measurement* owner(const SpectrumRecord* r)
{
    return r ? r->header.owner : nullptr;
}

} // namespace

double flop_index(const SpectrumRecord* record, const ColourConditions& cc)
{
    std::array<SpectrumRecord*, 3> c;
    if (!class_records(owner(record), cc, c))
        return kNoRecords;
    const double low = c[0]->colour[kL], middle = c[1]->colour[kL], high = c[2]->colour[kL];
    return finite_or_not_available(2.69 * std::pow(low - high, 1.11) / std::pow(middle, 0.86));
}

double visual_colour_index(const SpectrumRecord* standard, const SpectrumRecord* sample, const ColourConditions& cc)
{
    std::array<SpectrumRecord*, 3> s, p;
    if (!class_records(owner(standard), cc, s) || !class_records(owner(sample), cc, p))
        return kNoRecords;
    return finite_or_not_available(0.17 * delta_e_94(*s[0], *p[0]) + 0.52 * delta_e_94(*s[1], *p[1]) +
                                   0.78 * delta_e_94(*s[2], *p[2]));
}

double delta_e_effect(const SpectrumRecord* standard, SpectrumRecord* sample, const ColourConditions& cc)
{
    if (!standard || !sample)
        return kNoRecords;
    SpectrumRecord* partner = standard_at_angle(*standard, *sample);
    if (!partner)
        return kNoRecords;
    record_colour_compute(partner, cc);
    record_colour_compute(sample, cc);
    return finite_or_not_available(effect_difference(*partner, *sample, sample->angle));
}

double delta_e_effect_total(const SpectrumRecord* standard, const SpectrumRecord* sample, const ColourConditions& cc)
{
    if (!owner(standard) || !owner(sample))
        return kNoRecords;
    const std::vector<AnglePair> pairs = angle_pairs(*owner(standard), *owner(sample));
    if (pairs.empty())
        return kNoRecords;
    double sum = 0.0;
    for (const AnglePair& p : pairs) {
        record_colour_compute(p.standard, cc);
        record_colour_compute(p.sample, cc);
        const double d = effect_difference(*p.standard, *p.sample, p.sample->angle);
        sum += d * d;
    }
    return finite_or_not_available(std::sqrt(sum / static_cast<double>(pairs.size())));
}
