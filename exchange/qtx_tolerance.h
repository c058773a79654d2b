// A standard's tolerance set in QTX sections: its CMC l:c in "CMC_l"/"CMC_c", and its formula,
// ΔE limit, component limits and ΔE2000 factors as two lists of one order, "STD_TOL_PARAMS" (the
// words) and "STD_TOL_VALUES" (their numbers, "%f,"). Words: the formula with the ΔE limit
// ("DEAB", "DECMC", "DE94", "DE2000"), the component limits ("DL", "DA", "DB", "DC", "DH") and the
// ΔE2000 factors ("KL", "KC", "KH").
#pragma once

#include "measure/tolerance_set.h"

#include <string>
#include <string_view>

struct QtxToleranceLists {
    std::string params;  // "DE2000,DL,KL," ...
    std::string values;  // "1.500000,0.800000,2.000000," ...
};

// The lists for a set: the formula word with its limit first, then each component limit that is
// set and each ΔE2000 factor that is not 1. Both empty for a set that is not
// tolerance_set_extended (its standard is written as before), and for one whose only news are
// CMC factors (CMC_l/CMC_c hold them).
QtxToleranceLists qtx_tolerance_lists(const ToleranceSet& set);

// Applies the lists read to `set`: each word takes the number at its place. Words this program
// does not know, and words without a number, are skipped and named in `skipped` (", " between
// them) for the caller's log line. False when `params` and `values` are both empty.
bool qtx_apply_tolerance_lists(std::string_view params, std::string_view values, ToleranceSet& set,
                               std::string& skipped);
