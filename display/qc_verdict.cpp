/*
 * Turns a tolerance judgement of a sample into the verdict strings of the QC view and lays them
 * out as drawable rows. qc_verdict formats each illuminant/observer pair's ΔE, metamerism index
 * and chosen components, picking the direction word by the difference's sign. qc_verdict_rows
 * flattens that verdict into typed rows. qc_row_scale, qc_verdict_height_units and
 * qc_verdict_text_height then size the text so those rows fit a given area. current_qc_verdict
 * ties all this to the collections' current standard and sample.
 */
#include "display/qc_verdict.h"

#include "base/encoding.h"
#include "base/text_catalogue.h"
#include "collections/collections.h"
#include "colour/secondary_pairs.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "display/measurements_list.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::u16string number(double v, bool sign, char16_t decimal)
{
    // Non-finite values, such as a difference that could not be computed, show as a dash instead
    // of digits.
    if (!std::isfinite(v))
        return u"—";
    char text[48];
    // A sign always for differences, the minus of a negative zero kept, as the text forms print.
    std::snprintf(text, sizeof text, sign ? "%+.2f" : "%.2f", v);
    return localise_decimal(utf8_to_utf16(text), decimal);
}

// A limit counts only above kNearZero, so a zero or near-zero limit means the set does not bound
// that component.
bool limited(double limit) { return limit > kNearZero; }

// One component of a pair. Its member pointers let one loop read the judgement's difference, the
// set's limit and the failure bit for any of L, a, b, C or H.
struct ComponentRule {
    const char16_t* caption;
    double PairJudgement::*value;
    double ToleranceSet::*limit;
    unsigned failure;
    const char* plus_word;  // text key of the word for a difference of zero or more ("" none)
    const char* minus_word;
};

// The words are those of the direction rows of the values (ΔL* ?, Δa* ?, Δb* ?, ΔC* ?).
constexpr ComponentRule kL{u"ΔL*", &PairJudgement::dl, &ToleranceSet::dl, kFailL, "ShiftLighter", "ShiftDarker"};
constexpr ComponentRule kA{u"Δa*", &PairJudgement::da, &ToleranceSet::da, kFailA, "ShiftRedder", "ShiftGreener"};
constexpr ComponentRule kB{u"Δb*", &PairJudgement::db, &ToleranceSet::db, kFailB, "ShiftYellower", "ShiftBluer"};
constexpr ComponentRule kC{u"ΔC*", &PairJudgement::dc, &ToleranceSet::dc, kFailC, "ShiftBrighter", "ShiftDuller"};
constexpr ComponentRule kH{u"ΔH*", &PairJudgement::dh, &ToleranceSet::dh, kFailH, "", ""};

// Example: a set limiting only ΔC* gives L, C, H; one limiting Δa* and ΔH* gives all five; one
// limiting none of a, b, C, H falls back to L, a, b.
std::vector<const ComponentRule*> components_of(const ToleranceSet& set)
{
    const bool ab = limited(set.da) || limited(set.db);
    const bool ch = limited(set.dc) || limited(set.dh);
    if (ch && ab)
        return {&kL, &kA, &kB, &kC, &kH};
    if (ch)
        return {&kL, &kC, &kH};
    return {&kL, &kA, &kB};
}

std::u16string no_verdict_message(const PairJudgement& p)
{
    // No colour is checked before no tolerance, so a pair lacking both reports the colour. Within
    // that case a missing illuminant is named before a missing observer.
    if (p.failures & kFailNoColour) {
        if (!p.illuminant)
            return u"The illuminant is not in the list: no colour";
        if (!p.observer)
            return u"The observer is not in the list: no colour";
        return u"No colour under this illuminant/observer";
    }
    if (p.failures & kFailNoTolerance)
        return u"No tolerance set";
    return {};
}

}  // namespace

QcVerdict qc_verdict(const Judgement& judgement, std::string_view label, char16_t decimal)
{
    // Delegates with an empty no_colour, which selects the general no-colour messages.
    return qc_verdict(judgement, label, decimal, {});
}

QcVerdict qc_verdict(const Judgement& judgement, std::string_view label, char16_t decimal, std::string_view no_colour)
{
    QcVerdict v;
    const ToleranceSet& set = judgement.tolerance;
    v.tolerance = utf8_to_utf16(label);
    if (!judgement.own_tolerance)
        v.tolerance += u" (global)";
    // An empty judgement fails; otherwise every pair must pass.
    v.passes = !judgement.pairs.empty();
    for (const PairJudgement& p : judgement.pairs) {
        QcPairVerdict pv;
        pv.pair = utf8_to_utf16(pair_text(p.illuminant, p.observer));
        pv.passes = p.passes();
        v.passes = v.passes && pv.passes;
        // A caller's no_colour text replaces only the no-colour message; a no-tolerance message
        // still comes from no_verdict_message.
        pv.message = (p.failures & kFailNoColour) && !no_colour.empty() ? utf8_to_utf16(no_colour)
                                                                        : no_verdict_message(p);
        if (p.failures & kFailNoColour) {
            // Such pairs keep `de` empty, which is what makes qc_verdict_rows skip their total and
            // component rows.
            v.pairs.push_back(std::move(pv));
            continue;  // no numbers worth showing
        }
        pv.de = number(p.de, false, decimal);
        // A non-finite index leaves `mi` empty, so the pair heading shows no MI.
        if (std::isfinite(p.metamerism))
            pv.mi = number(p.metamerism, false, decimal);
        // A missing tolerance also marks the total as failed.
        pv.de_failed = (p.failures & (kFailTotal | kFailNoTolerance)) != 0;
        for (const ComponentRule* rule : components_of(set)) {
            const double d = p.*(rule->value);
            QcComponent c;
            c.caption = rule->caption;
            c.value = number(d, true, decimal);
            if (std::isfinite(d))
                c.word = utf8_to_utf16(text(std::signbit(d) ? rule->minus_word : rule->plus_word));
            const double limit = set.*(rule->limit);
            // Components the set does not bound show no limit.
            if (limited(limit))
                c.limit = u"±" + number(limit, false, decimal);
            c.failed = (p.failures & rule->failure) != 0;
            pv.components.push_back(std::move(c));
        }
        v.pairs.push_back(std::move(pv));
    }
    return v;
}

std::vector<QcVerdictRow> qc_verdict_rows(const QcVerdict& v)
{
    std::vector<QcVerdictRow> rows;
    // A verdict without pairs yields no rows at all, its note and names included.
    if (v.pairs.empty())
        return rows;
    const auto verdict_colour = [](bool pass) { return pass ? kVerdictPassColour : kVerdictFailColour; };
    // The names row appears when either name is known.
    if (!v.sample.empty() || !v.standard.empty())
        rows.push_back({QcRowKind::Names, {v.sample, v.standard, {}, {}}, kVerdictDimColour, false});
    rows.push_back({QcRowKind::Verdict, {v.passes ? u"PASS" : u"FAIL", {}, {}, {}}, verdict_colour(v.passes), false});
    for (const QcPairVerdict& p : v.pairs) {
        std::u16string heading = p.pair + u"   " + (p.passes ? u"Pass" : u"Fail");
        if (!p.mi.empty())
            heading += u"   MI " + p.mi;
        rows.push_back({QcRowKind::Pair, {heading, {}, {}, {}}, verdict_colour(p.passes), false});
        if (!p.message.empty())
            rows.push_back({QcRowKind::Message, {p.message, {}, {}, {}}, kVerdictFailColour, true});
        // Pairs without colour stop after their heading and message.
        if (p.de.empty())
            continue;
        rows.push_back({QcRowKind::Total, {u"ΔE", p.de, {}, v.tolerance},
                        p.de_failed ? kVerdictFailColour : kVerdictTextColour, p.de_failed});
        for (const QcComponent& c : p.components)
            rows.push_back({QcRowKind::Component, {c.caption, c.value, c.word, c.limit},
                            c.failed ? kVerdictFailColour : kVerdictTextColour, c.failed});
    }
    // The note goes last, dim and unmarked.
    if (!v.note.empty())
        rows.push_back({QcRowKind::Message, {v.note, {}, {}, {}}, kVerdictDimColour, false});
    return rows;
}

double qc_row_scale(QcRowKind kind)
{
    switch (kind) {
    case QcRowKind::Verdict: return 2.0;
    case QcRowKind::Pair: return 1.2;
    case QcRowKind::Message: return 0.8;
    case QcRowKind::Names: return 0.7;
    // Total and component rows are drawn at body size.
    default: return 1.0;
    }
}

double qc_verdict_height_units(const std::vector<QcVerdictRow>& rows)
{
    double units = 0;
    for (const QcVerdictRow& r : rows)
        units += 1.3 * qc_row_scale(r.kind);
    return units;
}

QcVerdict current_qc_verdict(const Collections& c, const ColourConditions& cc, char16_t decimal)
{
    const SpectrumRecord* standard = c.current_standard();
    const SpectrumRecord* sample = c.current_sample();
    // An empty verdict here has no pairs, so qc_verdict_rows draws nothing for it.
    if (!standard || !sample || standard == sample)
        return {};
    std::string error;
    // An error reading the secondary pairs leaves its text in `error`, which becomes the note; the
    // judgement still runs with the pairs returned.
    const std::vector<ColourConditions> pairs = setting_pair_conditions(cc, &error);
    const Judgement j = judge_sample(*standard, *sample, pairs);
    QcVerdict v = qc_verdict(j, tolerance_label(j.tolerance), decimal, stated_conditions_missing(*standard));
    const auto owner_name = [](const SpectrumRecord* s) {
        // A spectrum without an owner gives an empty name, which qc_verdict_rows treats as not
        // shown.
        return s->header.owner ? std::u16string(name_view(s->header.owner->header.name)) : std::u16string();
    };
    v.sample = owner_name(sample);
    v.standard = owner_name(standard);
    if (!error.empty())
        v.note = u"Secondary pairs not used: " + utf8_to_utf16(error);
    return v;
}

int qc_verdict_text_height(const std::vector<QcVerdictRow>& rows, const QcVerdictMeasure& m, int width, int height)
{
    const double units = qc_verdict_height_units(rows);
    double columns = 0;
    for (double w : m.columns)
        columns += w;
    // Three gaps of one text height between the four columns, half a height at each side.
    const double row_width = columns + 4.0 * m.measured_at;
    // A spanning row gets half a height at each side and no column gaps.
    const double needed_width = std::max(row_width, m.span + 1.0 * m.measured_at);
    if (rows.empty() || m.measured_at <= 0 || units <= 0 || needed_width <= 0)
        return m.measured_at > 0 ? m.measured_at : 1;
    const double by_height = height / units;
    // Example: measured at 20 with columns summing 400 gives a row width of 480; a span of 500
    // needs 520. In 1040 × 936 with 9.36 units, height allows 100 and width 20·1040/520 = 40, so
    // the result is 40.
    const double by_width = m.measured_at * width / needed_width;
    const double fitted = std::floor(std::min(by_height, by_width));
    return fitted < 1 ? 1 : static_cast<int>(fitted);
}
