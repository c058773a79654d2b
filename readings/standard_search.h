// Searching the standard that best matches a sample spectrum, by one of six distances ("Search
// type"): the closest standard spectrum over every standard in tree order, the first of equal
// candidates winning.
#pragma once

#include "collections/node_list.h"
#include "colour/colour_conditions.h"

struct Measurement;
struct SpectrumRecord;

// "Search type": the distance between the sample spectrum and a standard.
enum class SearchType : int {
    Spectrum = 0,  // "Spectrum": RMS spectral difference to each spectrum of the standard
    DeltaEab = 1,  // "dEab": ΔE*ab to each spectrum
    DeltaEcmc = 2, // "dEcmc": ΔE CMC to each spectrum
    Vci = 3,       // "VCI": visual colour index against the standard's first spectrum
    DeltaEeff = 4, // "dEeff(*)": total effect colour difference against the first spectrum
    RmsdMulti = 5, // "RMSD(*)": multi-angle RMS difference against the first spectrum
};

// The labels of the search types, in code order, as the search criterion list shows them.
inline constexpr const char* kSearchTypeLabels[] = {"Spectrum", "dEab", "dEcmc", "VCI", "dEeff(*)", "RMSD(*)"};

// Distance a candidate must beat: the search starts from it.
inline constexpr double kSearchStartDistance = 10000.0;

struct SearchMatch {
    const SpectrumRecord* spectrum = nullptr;  // none when no standard qualifies
    double distance = kSearchStartDistance;
};

// The standard spectrum closest to `sample` among `standards` (in list order): a candidate
// replaces the best only when strictly closer. With `same_geometry`, the per-spectrum types skip
// spectra whose geometry differs from the sample's. A distance that cannot be computed (not a
// number, or negative: the records needed are missing) never qualifies. An unknown type finds none.
SearchMatch search_standard(const SpectrumRecord& sample, NodeRange<Measurement> standards, SearchType type,
                            bool same_geometry, const ColourConditions& cc);
