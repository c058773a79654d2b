// The decision on a sample: its differences from its standard under each illuminant/observer pair
// (the primary pair first, then up to two secondary ones), judged by the standard's tolerance set
// or, for a standard without its own, by the global one. A sample passes only when it passes under
// every pair.
#pragma once

#include "colour/colour_conditions.h"
#include "colour/colour_types.h"
#include "measure/tolerance_set.h"

#include <span>
#include <string>
#include <vector>

struct Measurement;
struct SpectrumRecord;

inline constexpr int kMaxSecondaryPairs = 2;

// What failed, as bits: the total ΔE and each component limit.
enum ToleranceFailure : unsigned {
    kFailNone = 0,
    kFailTotal = 1u << 0,
    kFailL = 1u << 1,
    kFailA = 1u << 2,
    kFailB = 1u << 3,
    kFailC = 1u << 4,
    kFailH = 1u << 5,
    kFailNoColour = 1u << 6,       // a colour cannot be computed under this pair
    kFailNoTolerance = 1u << 7,    // no tolerance anywhere, or an unknown formula
};

// The colours and differences of one standard/sample pair under one illuminant/observer pair
// (every difference is sample minus standard).
struct PairJudgement {
    const Illuminant* illuminant = nullptr;
    const Observer* observer = nullptr;
    Lab standard{}, sample{};
    double de_ab = 0, de_cmc = 0, de_94 = 0, de_2000 = 0;  // de_cmc and de_2000 with the set's factors
    double dl = 0, da = 0, db = 0, dc = 0, dh = 0;
    double de = 0;              // by the tolerance set's formula
    double metamerism = 0;      // metamerism index against the primary pair; NaN for the primary
    unsigned failures = kFailNone;

    bool passes() const { return failures == kFailNone; }
};

struct Judgement {
    ToleranceSet tolerance;          // the set applied
    bool own_tolerance = false;      // the standard's own, else the global one
    std::vector<PairJudgement> pairs;

    bool passes() const;
};

// The tolerance set that applies to samples of `standard`: its own, else the global default of `cc`.
ToleranceSet tolerance_for(const Measurement* standard, const ColourConditions& cc);
// Judges the sample under every pair; pairs[0] is the primary. The records' colour caches are
// neither read nor changed.
Judgement judge_sample(const SpectrumRecord& standard, const SpectrumRecord& sample,
                       std::span<const ColourConditions> pairs);
// One pair judged from two known colours (no illuminant or observer attached, no metamerism
// index): the differences and the failures against `set`.
PairJudgement judge_labs(const Lab& standard, const Lab& sample, const ToleranceSet& set);
// For a colour-only standard whose stated illuminant or observer the program does not have: a
// message naming what is missing; empty otherwise (also for a measured standard).
std::string stated_conditions_missing(const SpectrumRecord& standard);
// The failed parts of a pair, comma-separated: "dE", "dL", "da", "db", "dC", "dH", "no colour",
// "no tolerance"; empty when it passes.
std::string failure_text(const PairJudgement& pair);
// A pair as "ILL/OBS" with the list names ("CIE_A/CIE1964"); "?" for a missing member.
std::string pair_text(const Illuminant* illuminant, const Observer* observer);
// The formula and limit as a label: "dEab 1.00", "dEcmc(2:1) 1.50", "dE94 1.00", "dE00 0.80",
// "dE00(2:1:1) 0.80" (factors shown when not all 1); "none" in place of a limit that is not set.
std::string tolerance_label(const ToleranceSet& set);
