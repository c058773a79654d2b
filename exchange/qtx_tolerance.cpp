#include "exchange/qtx_tolerance.h"

#include "base/number_text.h"
#include "base/text_scan.h"
#include "exchange/tolerance_extended.h"
#include "measure/measurement.h"

#include <vector>

namespace {

enum class Slot { Formula, L, A, B, C, H, KL, KC, KH };

struct Word {
    std::string_view text;
    Slot slot;
    ToleranceFormula formula;  // for Slot::Formula
};

constexpr Word kWords[] = {
    {"DEAB", Slot::Formula, ToleranceFormula::Eab},  {"DECMC", Slot::Formula, ToleranceFormula::Cmc},
    {"DE94", Slot::Formula, ToleranceFormula::E94},  {"DE2000", Slot::Formula, ToleranceFormula::E2000},
    {"DL", Slot::L, {}},  {"DA", Slot::A, {}},  {"DB", Slot::B, {}},  {"DC", Slot::C, {}},  {"DH", Slot::H, {}},
    {"KL", Slot::KL, {}}, {"KC", Slot::KC, {}}, {"KH", Slot::KH, {}},
};

const Word* word_of(std::string_view text)
{
    for (const Word& w : kWords)
        if (w.text == text)
            return &w;
    return nullptr;
}

std::string_view formula_word(ToleranceFormula f)
{
    for (const Word& w : kWords)
        if (w.slot == Slot::Formula && w.formula == f)
            return w.text;
    return {};
}

double* field(ToleranceSet& set, Slot slot)
{
    switch (slot) {
    case Slot::Formula: return &set.limit;
    case Slot::L: return &set.dl;
    case Slot::A: return &set.da;
    case Slot::B: return &set.db;
    case Slot::C: return &set.dc;
    case Slot::H: return &set.dh;
    case Slot::KL: return &set.kl;
    case Slot::KC: return &set.kc;
    case Slot::KH: return &set.kh;
    }
    return nullptr;
}

void put(QtxToleranceLists& out, std::string_view word, double value)
{
    out.params += word;
    out.params += ',';
    out.values += format_fixed(value, 6);
    out.values += ',';
}

// The fields of a QTX list: split at ",", blanks around each dropped; the empty field after a
// final "," is no field.
std::vector<std::string_view> fields(std::string_view list)
{
    std::vector<std::string_view> out;
    list = trim(list);
    while (!list.empty()) {
        const size_t comma = list.find(',');
        out.push_back(trim(list.substr(0, comma)));
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return out;
}

void name_skipped(std::string& skipped, std::string_view word)
{
    if (!skipped.empty())
        skipped += ", ";
    skipped += word.empty() ? std::string_view("(empty)") : word;
}

} // namespace

QtxToleranceLists qtx_tolerance_lists(const ToleranceSet& set)
{
    QtxToleranceLists out;
    const bool own_factors = set.kl != 1.0 || set.kc != 1.0 || set.kh != 1.0;
    const double components[] = {set.dl, set.da, set.db, set.dc, set.dh};
    bool any_component = false;
    for (const double c : components)
        any_component = any_component || c > kNearZero;
    const bool new_formula = set.formula == ToleranceFormula::E94 || set.formula == ToleranceFormula::E2000;
    const std::string_view formula = formula_word(set.formula);
    // A set without limits writes no lists, as before; CMC factors alone go in CMC_l/CMC_c.
    if (set.limit <= kNearZero && !any_component && !own_factors && !new_formula)
        return out;
    // A formula code this program does not know has no word: its limit is not written.
    if (!formula.empty())
        put(out, formula, set.limit > kNearZero ? set.limit : 0.0);
    constexpr std::string_view kComponents[] = {"DL", "DA", "DB", "DC", "DH"};
    for (int i = 0; i < 5; ++i)
        if (components[i] > kNearZero)
            put(out, kComponents[i], components[i]);
    if (own_factors) {
        put(out, "KL", set.kl);
        put(out, "KC", set.kc);
        put(out, "KH", set.kh);
    }
    return out;
}

bool qtx_apply_tolerance_lists(std::string_view params, std::string_view values, ToleranceSet& set,
                               std::string& skipped)
{
    skipped.clear();
    const std::vector<std::string_view> words = fields(params);
    const std::vector<std::string_view> numbers = fields(values);
    if (words.empty() && numbers.empty())
        return false;
    for (size_t i = 0; i < words.size(); ++i) {
        const Word* w = word_of(words[i]);
        double value = 0;
        if (!w || i >= numbers.size() || !parse_number(numbers[i], value)) {
            name_skipped(skipped, words[i]);
            continue;
        }
        if (w->slot == Slot::Formula)
            set.formula = w->formula;
        // A factor of 0 or less would make every difference infinite or negative: it stays 1.
        const bool factor = w->slot == Slot::KL || w->slot == Slot::KC || w->slot == Slot::KH;
        if (factor && !(value > 0)) {
            name_skipped(skipped, words[i]);
            continue;
        }
        *field(set, w->slot) = value;
    }
    for (size_t i = words.size(); i < numbers.size(); ++i)
        name_skipped(skipped, numbers[i]);
    return true;
}
