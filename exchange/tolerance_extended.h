// Which tolerance sets the writers store beyond what files of this program held before.
#pragma once

#include "measure/measurement.h"
#include "measure/tolerance_set.h"

// A set with a formula of ΔE94 or ΔE2000, or a factor other than 1: what CxF 2, which always held
// ΔE*ab and CMC limits in its Tolerance blocks, stores beyond them.
inline bool tolerance_set_extended(const ToleranceSet& set)
{
    return set.formula == ToleranceFormula::E94 || set.formula == ToleranceFormula::E2000 || set.cmc_l != 1.0 ||
           set.cmc_c != 1.0 || set.kl != 1.0 || set.kc != 1.0 || set.kh != 1.0;
}

// A set that says anything: a ΔE limit, a component limit, or more than files of before held.
// Formats without a tolerance field of their own (CxF 3, QTX's tolerance lists) write such a set,
// so that a standard's limits survive a save.
inline bool tolerance_set_stated(const ToleranceSet& set)
{
    return tolerance_set_extended(set) || set.limit > kNearZero || set.dl > kNearZero || set.da > kNearZero ||
           set.db > kNearZero || set.dc > kNearZero || set.dh > kNearZero;
}
