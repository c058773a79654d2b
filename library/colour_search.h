// The colour side of a library search: the condition colours are computed under, the ΔE formula
// standards are ranked by, and the bound that lets the search look at a box of L*a*b* around the
// query instead of at every standard.
#pragma once

#include "colour/colour_conditions.h"
#include "colour/delta_e.h"
#include "colour/weighting.h"
#include "measure/tolerance_set.h"

#include <string>

struct Illuminant;
struct Observer;

// What a standard's L*a*b* is computed under. The caller chooses it; the library reads no
// process-wide selection.
struct LibraryCondition {
    const Illuminant* illuminant = nullptr;
    const Observer* observer = nullptr;
    Weighting weighting = Weighting::Sum;
};

// The key the index keeps a condition's L*a*b* under: "illuminant|observer|weighting"; empty when
// the illuminant or observer is missing.
std::string library_condition_key(const LibraryCondition& condition);
// The colour conditions of a computation under this condition alone (each record its own
// CIELab correction, no current standard).
ColourConditions library_colour_conditions(const LibraryCondition& condition);

// The formula standards are ranked by, with its parametric factors.
struct SearchFormula {
    ToleranceFormula formula = ToleranceFormula::E2000;
    De2000Factors de2000;
    CmcFactors cmc;
};

// ΔE between a library standard and the query (the sample) by the formula.
double search_delta_e(const SearchFormula& formula, const Lab& standard, const Lab& query);

// A lower bound of search_delta_e for every standard outside the box |ΔL*| <= r_l,
// |Δa*| <= r_ab, |Δb*| <= r_ab around the query: a standard outside it differs by at least this
// much. Derived from each formula's weighting functions at their largest over the reachable
// chromas and lightnesses (and, for CIEDE2000, the largest effect of its rotation term).
double delta_e_outside_box(const SearchFormula& formula, const Lab& query, double r_l, double r_ab);
// Its two parts: the bound for a standard beyond r_l in L*, and for one beyond r_ab in a* or b*.
// Each grows with its radius.
double delta_e_beyond_lightness(const SearchFormula& formula, const Lab& query, double r_l);
double delta_e_beyond_chroma(const SearchFormula& formula, const Lab& query, double r_ab);
