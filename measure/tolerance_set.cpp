#include "measure/tolerance_set.h"

#include "measure/measurement.h"

namespace {

enum ToleranceSlot { kTolE = 0, kTolL, kTolA, kTolB, kTolC, kTolH };

} // namespace

bool tolerance_formula_known(int32_t code)
{
    return code >= static_cast<int32_t>(ToleranceFormula::Eab) && code <= static_cast<int32_t>(ToleranceFormula::E2000);
}

ToleranceSet tolerance_set(const Measurement& m)
{
    ToleranceSet set;
    set.formula = static_cast<ToleranceFormula>(m.tolerance_formula);
    set.limit = m.tolerances[kTolE];
    set.dl = m.tolerances[kTolL];
    set.da = m.tolerances[kTolA];
    set.db = m.tolerances[kTolB];
    set.dc = m.tolerances[kTolC];
    set.dh = m.tolerances[kTolH];
    if (const ToleranceFactors* f = m.tolerance_factors.get()) {
        set.cmc_l = f->cmc_l;
        set.cmc_c = f->cmc_c;
        set.kl = f->kl;
        set.kc = f->kc;
        set.kh = f->kh;
    }
    return set;
}

void set_tolerance_set(Measurement& m, const ToleranceSet& set)
{
    m.tolerance_formula = static_cast<int32_t>(set.formula);
    m.tolerances[kTolE] = set.limit;
    m.tolerances[kTolL] = set.dl;
    m.tolerances[kTolA] = set.da;
    m.tolerances[kTolB] = set.db;
    m.tolerances[kTolC] = set.dc;
    m.tolerances[kTolH] = set.dh;
    const ToleranceFactors factors{set.cmc_l, set.cmc_c, set.kl, set.kc, set.kh};
    const ToleranceFactors ones;
    if (factors.cmc_l == ones.cmc_l && factors.cmc_c == ones.cmc_c && factors.kl == ones.kl && factors.kc == ones.kc &&
        factors.kh == ones.kh)
        m.tolerance_factors.reset();
    else
        m.tolerance_factors.set(factors);
}

bool has_own_tolerance(const Measurement& m)
{
    return m.tolerances[kTolE] > kNearZero;
}
