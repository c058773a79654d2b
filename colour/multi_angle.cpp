#include "colour/multi_angle.h"

#include "measure/measurement.h"

#include <cmath>

bool is_single_angle(const SpectrumRecord& record)
{
    return record.geometry == TT_GEOMETRY_ANGLE;
}

AngleClass angle_class(double angle)
{
    const float a = static_cast<float>(angle);
    if (a < 30.0f)
        return AngleClass::Low;
    return a < 90.0f ? AngleClass::Middle : AngleClass::High;
}

bool select_angle_classes(const Measurement& m, std::array<SpectrumRecord*, 3>& by_class)
{
    by_class = {};
    for (int i = 0; i < m.spectrum_count(); ++i) {
        SpectrumRecord* r = m.spectra[i];
        if (!r || !is_single_angle(*r))
            continue;
        by_class[static_cast<int>(angle_class(r->angle))] = r;
        if (by_class[0] && by_class[1] && by_class[2])
            return true;
    }
    return false;
}

std::vector<AnglePair> angle_pairs(const Measurement& standard, const Measurement& sample)
{
    const auto same_angle = [](double a, double b) { return std::fabs(a - b) <= kNearZero; };
    std::vector<SpectrumRecord*> taken;
    for (int i = 0; i < standard.spectrum_count(); ++i) {
        SpectrumRecord* r = standard.spectra[i];
        if (!r || !is_single_angle(*r))
            continue;
        bool repeats = false;
        for (const SpectrumRecord* t : taken)
            repeats = repeats || same_angle(t->angle, r->angle);
        if (repeats)
            break;
        taken.push_back(r);
    }
    std::vector<AnglePair> pairs;
    for (SpectrumRecord* s : taken)
        for (int i = 0; i < sample.spectrum_count(); ++i) {
            SpectrumRecord* r = sample.spectra[i];
            if (r && is_single_angle(*r) && same_angle(r->angle, s->angle)) {
                pairs.push_back({s, r});
                break;
            }
        }
    return pairs;
}
