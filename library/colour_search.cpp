#include "library/colour_search.h"

#include "colour/illuminant.h"
#include "colour/observer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double chroma(const Lab& c)
{
    return std::hypot(c.a, c.b);
}

// CIEDE2000: C̄' <= (1 + G(C̄))·C̄, and that product grows with C̄ (its derivative stays above 0.5).
double de2000_mean_chroma_prime(double mean_chroma)
{
    const double c7 = std::pow(mean_chroma, 7.0);
    const double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + 6103515625.0)));
    return (1.0 + g) * mean_chroma;
}

// Lightness part: a standard with |ΔL*| > r_l. Each term grows with |ΔL*|, so its least value is
// at |ΔL*| = r_l.
double lightness_bound(const SearchFormula& f, const Lab& q, double r_l)
{
    switch (f.formula) {
    case ToleranceFormula::E2000: {
        // SL = 1 + 0.015·x²/√(20 + x²) <= 1 + 0.015·|x|, x = L̄' - 50, |x| <= |L_q - 50| + |ΔL|/2.
        const double sl = 1.0 + 0.015 * (std::fabs(q.L - 50.0) + r_l / 2.0);
        return r_l / (f.de2000.kl * sl);
    }
    case ToleranceFormula::Cmc: {
        // SL grows with the standard's L*; at L* = L_q + ΔL its ratio to ΔL still grows with ΔL.
        const double l = std::max(q.L, 0.0) + r_l;
        const double sl = l < 16.0 ? 0.511 : 0.040975 * l / (1.0 + 0.01765 * l);
        return r_l / (f.cmc.l * std::max(sl, 0.511));
    }
    case ToleranceFormula::Eab:
    case ToleranceFormula::E94:
    default: return r_l;
    }
}

// a*b* part: a standard whose a*b* distance D from the query exceeds r_ab; ΔC² + ΔH² = D² and
// every chroma weighting is largest at the largest chroma reachable, C_q + D (mean C_q + D/2).
double chroma_bound(const SearchFormula& f, const Lab& q, double r_ab)
{
    const double cq = chroma(q);
    switch (f.formula) {
    case ToleranceFormula::E2000: {
        // Δa' = (1 + G)·Δa*, so D' >= D; SH <= SC = 1 + 0.045·C̄'; the rotation term RT
        // (|RT| <= 2·sin 60°) leaves at least 1 - |RT|/2 of the sum of squares.
        const double sc = 1.0 + 0.045 * de2000_mean_chroma_prime(cq + r_ab / 2.0);
        const double k = std::max(f.de2000.kc, f.de2000.kh);
        return std::sqrt(1.0 - std::sin(std::numbers::pi / 3.0)) * r_ab / (k * sc);
    }
    case ToleranceFormula::E94: {
        // The geometric mean chroma is at most the arithmetic one.
        return r_ab / (1.0 + 0.045 * (cq + r_ab / 2.0));
    }
    case ToleranceFormula::Cmc: {
        // Weights from the standard: SH <= SC, SC grows with its chroma, at most C_q + D.
        const double c = cq + r_ab;
        const double sc = 0.0638 * c / (1.0 + 0.0131 * c) + 0.638;
        return r_ab / (std::max(f.cmc.c, 1.0) * sc);
    }
    case ToleranceFormula::Eab:
    default: return r_ab;
    }
}

} // namespace

std::string library_condition_key(const LibraryCondition& condition)
{
    if (!condition.illuminant || !condition.observer)
        return {};
    return std::string(condition.illuminant->name) + "|" + condition.observer->name + "|" +
           weighting_option_name(condition.weighting);
}

ColourConditions library_colour_conditions(const LibraryCondition& condition)
{
    ColourConditions cc;
    cc.illuminant = condition.illuminant;
    cc.observer = condition.observer;
    cc.weighting = condition.weighting;
    return cc;
}

double search_delta_e(const SearchFormula& f, const Lab& standard, const Lab& query)
{
    switch (f.formula) {
    case ToleranceFormula::Eab: return delta_e_ab(standard, query);
    case ToleranceFormula::Cmc: return delta_e_cmc(standard, query, f.cmc);
    case ToleranceFormula::E94: return delta_e_94(standard, query);
    case ToleranceFormula::E2000:
    default: return delta_e_2000(standard, query, f.de2000);
    }
}

double delta_e_outside_box(const SearchFormula& f, const Lab& query, double r_l, double r_ab)
{
    // Outside the box a standard is beyond r_l in L* or beyond r_ab in a* or b* (so at least r_ab
    // away in the a*b* plane); either part alone bounds the whole.
    return std::min(delta_e_beyond_lightness(f, query, r_l), delta_e_beyond_chroma(f, query, r_ab));
}

// The small margin covers the rounding of the formulas themselves.
double delta_e_beyond_lightness(const SearchFormula& f, const Lab& query, double r_l)
{
    return lightness_bound(f, query, std::max(r_l, 0.0)) * (1.0 - 1e-9);
}

double delta_e_beyond_chroma(const SearchFormula& f, const Lab& query, double r_ab)
{
    return chroma_bound(f, query, std::max(r_ab, 0.0)) * (1.0 - 1e-9);
}
