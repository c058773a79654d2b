#include "app/tolerance_dialog.h"

#include "app/properties_table.h"
#include "base/text_catalogue.h"
#include "collections/collections.h"
#include "measure/measurement.h"

namespace {

constexpr std::array<std::u16string_view, 4> kFormulas{u"ΔEab", u"ΔEcmc", u"ΔE94", u"ΔE2000"};

// The limit's label comes from the catalogue; the others are symbols, the same in every language.
constexpr std::array<std::u16string_view, kTfCount> kLabels{
    u"", u"l (CMC)", u"c (CMC)", u"kL (ΔE2000)", u"kC (ΔE2000)", u"kH (ΔE2000)",
    u"ΔL*", u"ΔC*",     u"ΔH*",     u"Δa*",         u"Δb*",
};

double ToleranceSet::*member(ToleranceField f)
{
    switch (f) {
    case kTfLimit: return &ToleranceSet::limit;
    case kTfCmcL: return &ToleranceSet::cmc_l;
    case kTfCmcC: return &ToleranceSet::cmc_c;
    case kTfKl: return &ToleranceSet::kl;
    case kTfKc: return &ToleranceSet::kc;
    case kTfKh: return &ToleranceSet::kh;
    case kTfDl: return &ToleranceSet::dl;
    case kTfDc: return &ToleranceSet::dc;
    case kTfDh: return &ToleranceSet::dh;
    case kTfDa: return &ToleranceSet::da;
    case kTfDb: return &ToleranceSet::db;
    case kTfCount: break;
    }
    return nullptr;
}

bool is_factor(ToleranceField f)
{
    return f == kTfCmcL || f == kTfCmcC || f == kTfKl || f == kTfKc || f == kTfKh;
}

// A factor as the caption shows it: "2", "1.5".
std::u16string factor_text(double v)
{
    return field_general(v);
}

} // namespace

std::u16string_view tolerance_dialog_title()
{
    return text16("DlgTolTitle");
}

std::array<std::u16string_view, 4> tolerance_formula_names()
{
    return kFormulas;
}

std::u16string_view tolerance_field_label(ToleranceField f)
{
    if (f == kTfLimit)
        return text16("DlgTolLimit");
    return f >= 0 && f < kTfCount ? kLabels[static_cast<size_t>(f)] : std::u16string_view();
}

std::u16string_view tolerance_use_global_label()
{
    return text16("DlgTolUseGlobal");
}

std::u16string tolerance_formula_caption(const ToleranceSet& set, int formula)
{
    if (formula < 0 || formula >= static_cast<int>(kFormulas.size()))
        return {};
    std::u16string text(kFormulas[static_cast<size_t>(formula)]);
    if (formula == static_cast<int>(ToleranceFormula::Cmc))
        text += u" (" + factor_text(set.cmc_l) + u":" + factor_text(set.cmc_c) + u")";
    else if (formula == static_cast<int>(ToleranceFormula::E2000) && (set.kl != 1.0 || set.kc != 1.0 || set.kh != 1.0))
        text += u" (" + factor_text(set.kl) + u":" + factor_text(set.kc) + u":" + factor_text(set.kh) + u")";
    return text;
}

ToleranceDialogContent tolerance_dialog_content(const ToleranceSet& set)
{
    ToleranceDialogContent c;
    const auto code = static_cast<int32_t>(set.formula);
    c.formula = tolerance_formula_known(code) ? code : static_cast<int>(ToleranceFormula::Cmc);
    for (int i = 0; i < kTfCount; ++i) {
        const auto f = static_cast<ToleranceField>(i);
        const double v = set.*member(f);
        c.fields[static_cast<size_t>(i)] = field_general(v);
    }
    c.use_global = set.limit <= kNearZero;
    return c;
}

bool tolerance_field_enabled(const ToleranceDialogContent& c, ToleranceField f)
{
    switch (f) {
    case kTfLimit: return !c.use_global;
    case kTfCmcL:
    case kTfCmcC: return c.formula == static_cast<int>(ToleranceFormula::Cmc);
    case kTfKl:
    case kTfKc:
    case kTfKh: return c.formula == static_cast<int>(ToleranceFormula::E2000);
    default: return f >= 0 && f < kTfCount;
    }
}

ToleranceDialogResult tolerance_dialog_read(const ToleranceDialogContent& c, const ToleranceSet& before)
{
    ToleranceDialogResult r;
    r.set = before;
    if (c.formula >= 0 && c.formula < static_cast<int>(kFormulas.size()))
        r.set.formula = static_cast<ToleranceFormula>(c.formula);
    for (int i = 0; i < kTfCount; ++i) {
        const auto f = static_cast<ToleranceField>(i);
        if (!tolerance_field_enabled(c, f))
            continue;
        FieldMap one;
        one[0].text = c.fields[static_cast<size_t>(i)];
        double v = 0;
        if (!field_number(one, 0, v)) {
            r.refused = i;
            r.message = refuse_number(0, tolerance_field_label(f)).message;
            return r;
        }
        if (is_factor(f) ? !(v > 0) : v < 0) {
            r.refused = i;
            r.message = text_with(text16(is_factor(f) ? "DlgTolMustBePositive" : "DlgTolNotNegative"),
                                  tolerance_field_label(f));
            return r;
        }
        r.set.*member(f) = v;
    }
    if (c.use_global) {
        r.set.limit = 0.0;
    } else if (r.set.limit <= kNearZero) {
        r.refused = kTfLimit;
        r.message = text16("DlgTolLimitNeeded");
    }
    return r;
}

void tolerance_dialog_apply(Collections& collections, Measurement& standard, const ToleranceSet& set)
{
    if (tolerance_set(standard) == set)
        return;
    set_tolerance_set(standard, set);
    standard.header.modified = 1;
    collections.mark_modified();
}
