#include "readings/standard_search.h"

#include "colour/delta_e.h"
#include "colour/effect_colour.h"
#include "colour/record_colour.h"
#include "colour/rmsd.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cmath>

namespace {

bool per_spectrum(SearchType type)
{
    return type == SearchType::Spectrum || type == SearchType::DeltaEab || type == SearchType::DeltaEcmc;
}

// The distance of one standard spectrum from the sample; the sample's CIELab is computed once.
double distance(SearchType type, const SpectrumRecord& sample, const Lab& sample_lab, const SpectrumRecord& standard,
                const ColourConditions& cc)
{
    switch (type) {
    case SearchType::Spectrum:
        return rmsd(&sample, &standard);
    case SearchType::DeltaEab:
    case SearchType::DeltaEcmc: {
        Lab lab;
        record_lab(&standard, lab, cc);
        return type == SearchType::DeltaEab ? delta_e_ab(&lab, &sample_lab) : delta_e_cmc(lab, sample_lab, cc.cmc);
    }
    case SearchType::Vci:
        return visual_colour_index(&standard, &sample, cc);
    case SearchType::DeltaEeff:
        return delta_e_effect_total(&standard, &sample, cc);
    case SearchType::RmsdMulti:
        return rmsd_multi_angle(&standard, &sample);
    }
    return NAN;
}

} // namespace

SearchMatch search_standard(const SpectrumRecord& sample, NodeRange<Measurement> standards, SearchType type,
                            bool same_geometry, const ColourConditions& cc)
{
    SearchMatch best;
    if (static_cast<int>(type) < 0 || static_cast<int>(type) > static_cast<int>(SearchType::RmsdMulti))
        return best;
    Lab sample_lab{};
    if (type == SearchType::DeltaEab || type == SearchType::DeltaEcmc)
        record_lab(&sample, sample_lab, cc);
    const bool each = per_spectrum(type);
    for (const Measurement* m : standards) {
        const int n = each ? std::clamp(m->spectrum_count, 0, kMaxSpectra) : std::min(m->spectrum_count, 1);
        for (int i = 0; i < n; ++i) {
            const SpectrumRecord* s = m->spectra[i];
            if (!s || (each && same_geometry && s->geometry != sample.geometry))
                continue;
            const double d = distance(type, sample, sample_lab, *s, cc);
            // Negative is the "records missing" answer of the multi-angle values, never a match.
            if (d >= 0.0 && d < best.distance) {
                best.distance = d;
                best.spectrum = s;
            }
        }
    }
    return best;
}
