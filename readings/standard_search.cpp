#include "readings/standard_search.h"

#include "colour/delta_e.h"
#include "colour/effect_colour.h"
#include "colour/record_colour.h"
#include "colour/rmsd.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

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

// Asks for the cache lines of [p, p + bytes) without waiting for them.
void prefetch(const void* p, size_t bytes)
{
    const char* c = static_cast<const char*>(p);
    for (size_t at = 0; at < bytes; at += 64)
        __builtin_prefetch(c + at);
}

// How many spectra of a standard the search compares.
int compared(const Measurement& m, bool each)
{
    return each ? std::clamp(m.spectrum_count(), 0, kMaxSpectra) : std::min(m.spectrum_count(), 1);
}

// Standards compared ahead of the one being compared: far enough for the memory to answer. The
// spectrum records are asked for twice as far ahead as their values, whose place the record
// holds: by the time the values are asked for, the record has arrived.
constexpr size_t kPrefetchAhead = 8;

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
    // Each standard and each of its spectra is a large record of its own, so in a big collection
    // nearly every record is a cache and TLB miss. The list is walked once to collect the
    // standards (asking for their spectrum tables on the way); then the records of the standards
    // a few places ahead are asked for while the current one is compared, so that the misses
    // overlap instead of coming one after another.
    std::vector<const Measurement*> list;
    for (const Measurement* m : standards) {
        list.push_back(m);
        prefetch(&m->spectra, sizeof m->spectra);
        prefetch(&m->first_wavelength, 3 * sizeof m->first_wavelength);
    }
    for (size_t j = 0; j < list.size(); ++j) {
        if (j + 2 * kPrefetchAhead < list.size()) {
            const Measurement* far = list[j + 2 * kPrefetchAhead];
            for (int i = 0; i < compared(*far, each); ++i)
                prefetch(far->spectra[i], sizeof(SpectrumRecord));
        }
        if (j + kPrefetchAhead < list.size()) {
            const Measurement* ahead = list[j + kPrefetchAhead];
            for (int i = 0; i < compared(*ahead, each); ++i)
                if (const SpectrumRecord* s = ahead->spectra[i])
                    prefetch(s->values.data(), s->values.size() * sizeof(double));
        }
        const Measurement* m = list[j];
        const int n = each ? std::clamp(m->spectrum_count(), 0, kMaxSpectra) : std::min(m->spectrum_count(), 1);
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
