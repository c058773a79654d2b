// The tolerance dialog of a standard ("Допуски эталона"): the formula with its factors (l and c of
// ΔE CMC, kL kC kH of ΔE2000), the ΔE limit, the component limits ΔL* ΔC* ΔH* Δa* Δb*, and "use
// the global tolerance", which clears the standard's own limit. Content, greying and the reading
// of the fields are plain functions; the Qt dialog only draws and wires them.
#pragma once

#include "measure/tolerance_set.h"

#include <array>
#include <string>
#include <string_view>

class Collections;
struct Measurement;

// The fields in the order the dialog shows them.
enum ToleranceField : int {
    kTfLimit, kTfCmcL, kTfCmcC, kTfKl, kTfKc, kTfKh, kTfDl, kTfDc, kTfDh, kTfDa, kTfDb, kTfCount
};

struct ToleranceDialogContent {
    int formula = 1;                                 // 0 ΔE*ab, 1 ΔE CMC, 2 ΔE94, 3 ΔE2000
    std::array<std::u16string, kTfCount> fields;     // number texts
    bool use_global = false;
};

// The dialog's texts: its title, the formula list, and each field's label.
std::u16string_view tolerance_dialog_title();
std::array<std::u16string_view, 4> tolerance_formula_names();
std::u16string_view tolerance_field_label(ToleranceField f);
std::u16string_view tolerance_use_global_label();

// A formula as the properties window's tolerance row names it, with its factors: "ΔEab",
// "ΔEcmc (2:1)", "ΔE94", "ΔE2000", "ΔE2000 (2:1:1)" (factors when not all 1).
std::u16string tolerance_formula_caption(const ToleranceSet& set, int formula);

// The content for a standard's set: "use the global tolerance" ticked when it has no own limit.
// An unknown formula code shows as ΔE CMC.
ToleranceDialogContent tolerance_dialog_content(const ToleranceSet& set);
// Whether a field can be edited: l and c with ΔE CMC, kL kC kH with ΔE2000, the limit when the
// global tolerance is not used; the component limits always.
bool tolerance_field_enabled(const ToleranceDialogContent& c, ToleranceField f);

// The set the fields give, or the field refused and why. Numbers are typed numbers (decimal comma
// accepted); limits must not be negative, factors must be greater than 0; an own limit must be
// greater than 0 unless the global tolerance is used, which sets the limit to 0. Fields that cannot
// be edited keep the set's values.
struct ToleranceDialogResult {
    ToleranceSet set;
    int refused = -1;          // the ToleranceField refused, -1 when accepted
    std::u16string message;
    bool ok() const { return refused < 0; }
};
ToleranceDialogResult tolerance_dialog_read(const ToleranceDialogContent& c, const ToleranceSet& before);

// Stores an accepted set in the standard and marks it and `collections` (its document) modified
// (when it changed).
void tolerance_dialog_apply(Collections& collections, Measurement& standard, const ToleranceSet& set);
