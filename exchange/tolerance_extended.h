// Which tolerance sets the writers store beyond what files of this program held before.
#pragma once

#include "measure/tolerance_set.h"

// A set with a formula of ΔE94 or ΔE2000, or a factor other than 1. The files written for a
// standard whose set is neither stay as they were, byte for byte: such a set is stored only where
// the format always held it (the CxF 2 Tolerance blocks, the QTX CMC_l and CMC_c).
inline bool tolerance_set_extended(const ToleranceSet& set)
{
    return set.formula == ToleranceFormula::E94 || set.formula == ToleranceFormula::E2000 || set.cmc_l != 1.0 ||
           set.cmc_c != 1.0 || set.kl != 1.0 || set.kc != 1.0 || set.kh != 1.0;
}
