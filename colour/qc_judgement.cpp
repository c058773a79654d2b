// The judgement of a sample against its standard under one or more illuminant/observer pairs.
// Colours are computed afresh for each pair from the spectra (record_lab, with the CIELab
// correction), so the records' colour blocks, which hold the colour under the current conditions
// only, are neither read nor changed.
#include "colour/qc_judgement.h"

#include "colour/delta_e.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "measure/measurement.h"
#include "measure/stated_colour.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool is_set(double limit)
{
    return limit > kNearZero;
}

// True when |difference| is within a set limit; a difference that is not a number never is.
bool beyond(double difference, double limit)
{
    return is_set(limit) && !(std::fabs(difference) <= limit);
}

double chroma(const Lab& c)
{
    return std::sqrt(c.a * c.a + c.b * c.b);
}

// The illuminant of the list by its name ("CIE_D65") or, failing that, its short name ("D65").
const Illuminant* illuminant_by_any_name(const std::string& name)
{
    if (const Illuminant* i = illuminant_by_name(name.c_str()))
        return i;
    for (const Illuminant* i : illuminant_list())
        if (name == i->short_name)
            return i;
    return nullptr;
}

// The differences and the verdict of one pair whose colours are known.
void judge_colours(PairJudgement& p, const ToleranceSet& set)
{
    const Lab& s = p.standard;
    const Lab& t = p.sample;
    p.de_ab = delta_e_ab(s, t);
    p.de_cmc = delta_e_cmc(s, t, CmcFactors{set.cmc_l, set.cmc_c});
    p.de_94 = delta_e_94(s, t);
    p.de_2000 = delta_e_2000(s, t, De2000Factors{set.kl, set.kc, set.kh});
    p.dl = t.L - s.L;
    p.da = t.a - s.a;
    p.db = t.b - s.b;
    p.dc = chroma(t) - chroma(s);
    p.dh = delta_h(s, t);

    unsigned failures = kFailNone;
    switch (set.formula) {
    case ToleranceFormula::Eab: p.de = p.de_ab; break;
    case ToleranceFormula::Cmc: p.de = p.de_cmc; break;
    case ToleranceFormula::E94: p.de = p.de_94; break;
    case ToleranceFormula::E2000: p.de = p.de_2000; break;
    default:
        p.de = kNaN;
        failures |= kFailNoTolerance;
    }
    if (!is_set(set.limit))
        failures |= kFailNoTolerance;
    else if (!(failures & kFailNoTolerance) && !(p.de <= set.limit))
        failures |= kFailTotal;
    if (beyond(p.dl, set.dl))
        failures |= kFailL;
    if (beyond(p.da, set.da))
        failures |= kFailA;
    if (beyond(p.db, set.db))
        failures |= kFailB;
    if (beyond(p.dc, set.dc))
        failures |= kFailC;
    if (beyond(p.dh, set.dh))
        failures |= kFailH;
    p.failures = failures;
}

void no_colour(PairJudgement& p)
{
    p.de_ab = p.de_cmc = p.de_94 = p.de_2000 = p.de = kNaN;
    p.dl = p.da = p.db = p.dc = p.dh = kNaN;
    p.failures = kFailNoColour;
}

} // namespace

bool Judgement::passes() const
{
    if (pairs.empty())
        return false;
    for (const PairJudgement& p : pairs)
        if (!p.passes())
            return false;
    return true;
}

ToleranceSet tolerance_for(const Measurement* standard, const ColourConditions& cc)
{
    if (standard && has_own_tolerance(*standard))
        return tolerance_set(*standard);
    ToleranceSet set;
    // Component limits stay the standard's own, also under a global ΔE limit.
    if (standard) {
        const ToleranceSet own = tolerance_set(*standard);
        set.dl = own.dl;
        set.da = own.da;
        set.db = own.db;
        set.dc = own.dc;
        set.dh = own.dh;
    }
    set.cmc_l = cc.cmc.l;
    set.cmc_c = cc.cmc.c;
    if (is_set(cc.tolerance_e2000)) {
        set.formula = ToleranceFormula::E2000;
        set.limit = cc.tolerance_e2000;
    } else if (is_set(cc.tolerance_e94)) {
        set.formula = ToleranceFormula::E94;
        set.limit = cc.tolerance_e94;
    } else if (is_set(cc.tolerance_ecmc)) {
        set.formula = ToleranceFormula::Cmc;
        set.limit = cc.tolerance_ecmc;
    } else if (is_set(cc.tolerance_eab)) {
        set.formula = ToleranceFormula::Eab;
        set.limit = cc.tolerance_eab;
    }
    return set;
}

PairJudgement judge_labs(const Lab& standard, const Lab& sample, const ToleranceSet& set)
{
    PairJudgement p;
    p.standard = standard;
    p.sample = sample;
    p.metamerism = kNaN;
    judge_colours(p, set);
    return p;
}

std::string stated_conditions_missing(const SpectrumRecord& standard)
{
    const std::optional<StatedColour> stated = stated_colour(standard);
    if (!stated)
        return {};
    std::string missing;
    if (!illuminant_by_any_name(stated->illuminant))
        missing = "the illuminant '" + stated->illuminant + "' of the colour-only standard is not in the illuminant list";
    if (!observer_by_name(stated->observer.c_str())) {
        if (!missing.empty())
            missing += "; ";
        missing += "the observer '" + stated->observer + "' of the colour-only standard is not CIE1931 or CIE1964";
    }
    return missing;
}

Judgement judge_sample(const SpectrumRecord& standard, const SpectrumRecord& sample,
                       std::span<const ColourConditions> pairs)
{
    Judgement j;
    if (pairs.empty())
        return j;
    const Measurement* owner = standard.header.owner;
    j.tolerance = tolerance_for(owner, pairs[0]);
    j.own_tolerance = owner && has_own_tolerance(*owner);

    // A colour-only standard is judged under its stated illuminant and observer only, by its
    // stated L*a*b*.
    if (const std::optional<StatedColour> stated = stated_colour(standard)) {
        ColourConditions cc = pairs[0];
        cc.illuminant = illuminant_by_any_name(stated->illuminant);
        cc.observer = observer_by_name(stated->observer.c_str());
        PairJudgement& p = j.pairs.emplace_back();
        p.illuminant = cc.illuminant;
        p.observer = cc.observer;
        p.metamerism = kNaN;
        p.standard = {stated->L, stated->a, stated->b};
        if (!cc.illuminant || !cc.observer || !record_lab(&sample, p.sample, cc))
            no_colour(p);
        else
            judge_colours(p, j.tolerance);
        return j;
    }

    j.pairs.reserve(pairs.size());
    for (const ColourConditions& cc : pairs) {
        PairJudgement& p = j.pairs.emplace_back();
        p.illuminant = cc.illuminant;
        p.observer = cc.observer;
        p.metamerism = kNaN;
        if (record_lab(&standard, p.standard, cc) && record_lab(&sample, p.sample, cc))
            judge_colours(p, j.tolerance);
        else
            no_colour(p);
    }
    // Metamerism index of each secondary pair: the additive index, the ΔE*ab that remains under
    // the secondary pair once the primary pair's difference (ΔL*, Δa*, Δb*) is taken away.
    const PairJudgement& primary = j.pairs[0];
    for (size_t i = 1; i < j.pairs.size(); ++i) {
        PairJudgement& p = j.pairs[i];
        if ((p.failures | primary.failures) & kFailNoColour)
            continue;
        const double dl = p.dl - primary.dl, da = p.da - primary.da, db = p.db - primary.db;
        p.metamerism = std::sqrt(dl * dl + da * da + db * db);
    }
    return j;
}

namespace {

// A factor as short as it reads exactly enough: "2", "1.5", "0.75".
std::string factor_text(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

} // namespace

std::string tolerance_label(const ToleranceSet& set)
{
    std::string label;
    switch (set.formula) {
    case ToleranceFormula::Eab: label = "dEab"; break;
    case ToleranceFormula::Cmc: label = "dEcmc(" + factor_text(set.cmc_l) + ":" + factor_text(set.cmc_c) + ")"; break;
    case ToleranceFormula::E94: label = "dE94"; break;
    case ToleranceFormula::E2000:
        label = "dE00";
        if (set.kl != 1.0 || set.kc != 1.0 || set.kh != 1.0)
            label += "(" + factor_text(set.kl) + ":" + factor_text(set.kc) + ":" + factor_text(set.kh) + ")";
        break;
    default: label = "formula " + std::to_string(static_cast<int>(set.formula)); break;
    }
    if (!is_set(set.limit))
        return label + " none";
    char limit[48];
    std::snprintf(limit, sizeof limit, " %.2f", set.limit);
    return label + limit;
}

std::string failure_text(const PairJudgement& p)
{
    if (p.failures == kFailNone)
        return {};
    std::string text;
    auto add = [&](const char* part) {
        if (!text.empty())
            text += ',';
        text += part;
    };
    if (p.failures & kFailNoColour)
        add("no colour");
    if (p.failures & kFailNoTolerance)
        add("no tolerance");
    if (p.failures & kFailTotal)
        add("dE");
    if (p.failures & kFailL)
        add("dL");
    if (p.failures & kFailA)
        add("da");
    if (p.failures & kFailB)
        add("db");
    if (p.failures & kFailC)
        add("dC");
    if (p.failures & kFailH)
        add("dH");
    return text;
}

std::string pair_text(const Illuminant* illuminant, const Observer* observer)
{
    return std::string(illuminant ? illuminant->name : "?") + "/" + (observer ? observer->name : "?");
}
