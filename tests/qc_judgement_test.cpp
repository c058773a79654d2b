// The judgement of samples: the rule on given colours (ΔE by the set's formula and every component
// limit), the tolerance that applies, judging real spectra under several illuminant/observer
// pairs with their metamerism indices, colour-only standards, and the labels of tolerance sets.
#include "process_state.h"
#include "record_fixture.h"

#include "colour/colour_selections.h"
#include "colour/delta_e.h"
#include "colour/illuminant.h"
#include "colour/metamerism.h"
#include "colour/observer.h"
#include "colour/qc_judgement.h"
#include "colour/record_colour.h"
#include "colour/tolerance.h"
#include "measure/stated_colour.h"
#include "measure/tolerance_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

ToleranceSet set_of(ToleranceFormula formula, double limit)
{
    ToleranceSet s;
    s.formula = formula;
    s.limit = limit;
    return s;
}

TEST(QcJudgement, RuleOnGivenColours)
{
    // Lightness-only differences from (50, 10, 10): ΔE CMC(1:1) = |ΔL| / SL, ΔE*ab = |ΔL|.
    const Lab base{50, 10, 10};
    const double sl = cmc_weights(base).sl;
    ToleranceSet cmc = set_of(ToleranceFormula::Cmc, 1.0);
    ToleranceSet cmc_dl = cmc;
    cmc_dl.dl = 2.0 * sl;
    ToleranceSet cmc_tight_dl = cmc;
    cmc_tight_dl.dl = 0.5 * sl;
    ToleranceSet cmc_da = cmc;
    cmc_da.da = 0.1;
    ToleranceSet cmc_2_1 = cmc;
    cmc_2_1.cmc_l = 2.0;
    ToleranceSet e00_k2 = set_of(ToleranceFormula::E2000, 1.0);
    e00_k2.kl = 2.0;
    ToleranceSet unknown = set_of(static_cast<ToleranceFormula>(7), 1.0);
    ToleranceSet dl_below_threshold = cmc;
    dl_below_threshold.dl = 1e-17;
    struct Case {
        const char* what;
        ToleranceSet set;
        double dl;  // sample lightness offset
        unsigned failures;
    };
    const Case cases[] = {
        {"cmc 0.8 within 1.0", cmc, 0.8 * sl, kFailNone},
        {"cmc 1.2 beyond 1.0", cmc, 1.2 * sl, kFailTotal},
        // A component limit that holds no longer rescues a sample over its ΔE limit.
        {"cmc 1.2 with a dL limit that holds", cmc_dl, 1.2 * sl, kFailTotal},
        {"cmc 1.2 with a da limit that holds", cmc_da, 1.2 * sl, kFailTotal},
        // A component over its limit fails the sample though ΔE is within.
        {"cmc 0.8, dL over its limit", cmc_tight_dl, 0.8 * sl, kFailL},
        {"cmc 1.2, dL over its limit too", cmc_tight_dl, 1.2 * sl, kFailTotal | kFailL},
        {"limit below the not-set threshold", dl_below_threshold, 0.8 * sl, kFailNone},
        {"cmc(2:1) halves the lightness term", cmc_2_1, 1.8 * sl, kFailNone},
        {"ab 1.05 beyond 1.0", set_of(ToleranceFormula::Eab, 1.0), 1.05, kFailTotal},
        {"ab 0.95 within 1.0", set_of(ToleranceFormula::Eab, 1.0), 0.95, kFailNone},
        {"e94 of a lightness difference is |dL|", set_of(ToleranceFormula::E94, 1.0), 1.01, kFailTotal},
        {"e94 within", set_of(ToleranceFormula::E94, 1.0), 0.99, kFailNone},
        {"e00 1.5 beyond 1.0", set_of(ToleranceFormula::E2000, 1.0), 1.5, kFailTotal},
        {"e00 with kL 2 within", e00_k2, 1.5, kFailNone},
        {"no limit set", set_of(ToleranceFormula::Cmc, 0.0), 0.0, kFailNoTolerance},
        {"unknown formula", unknown, 0.0, kFailNoTolerance},
    };
    for (const Case& k : cases) {
        const PairJudgement p = judge_labs(base, {base.L + k.dl, base.a, base.b}, k.set);
        EXPECT_EQ(p.failures, k.failures) << k.what;
        EXPECT_EQ(p.passes(), k.failures == kFailNone) << k.what;
    }
}

TEST(QcJudgement, DifferencesAndComponentsOfAPair)
{
    const Lab s{50, 20, 0}, t{52, 0, -20};  // ΔH* = -28.28, ΔC* = 0
    ToleranceSet set = set_of(ToleranceFormula::E2000, 100.0);
    set.kl = 2.0;
    set.cmc_l = 2.0;
    set.dh = 28.0;  // compared by magnitude
    set.dc = 0.1;
    PairJudgement p = judge_labs(s, t, set);
    EXPECT_EQ(p.failures, kFailH);
    EXPECT_DOUBLE_EQ(p.de_ab, delta_e_ab(s, t));
    EXPECT_DOUBLE_EQ(p.de_cmc, delta_e_cmc(s, t, {2.0, 1.0}));
    EXPECT_DOUBLE_EQ(p.de_94, delta_e_94(s, t));
    EXPECT_DOUBLE_EQ(p.de_2000, delta_e_2000(s, t, {2.0, 1.0, 1.0}));
    EXPECT_EQ(p.de, p.de_2000);
    EXPECT_DOUBLE_EQ(p.dl, 2.0);
    EXPECT_DOUBLE_EQ(p.da, -20.0);
    EXPECT_DOUBLE_EQ(p.db, -20.0);
    EXPECT_NEAR(p.dc, 0.0, 1e-12);
    EXPECT_NEAR(p.dh, -std::sqrt(800.0), 1e-9);
    set.dh = 28.3;
    EXPECT_TRUE(judge_labs(s, t, set).passes());

    // Each of Δa*, Δb* over its limit names itself.
    set.da = 19.0;
    set.db = 21.0;
    EXPECT_EQ(judge_labs(s, t, set).failures, kFailA);
    set.db = 19.0;
    EXPECT_EQ(failure_text(judge_labs(s, t, set)), "da,db");

    // A ΔH* that rounding leaves without a value never holds a limit.
    ToleranceSet loose = set_of(ToleranceFormula::Eab, 1.0);
    loose.dh = 100.0;
    const Lab s2{50, 0.1, 0.07}, t2{50, 0.2, 0.14};
    ASSERT_TRUE(std::isnan(delta_h(s2, t2)));
    EXPECT_EQ(judge_labs(s2, t2, loose).failures, kFailH);
}

TEST(QcJudgement, ToleranceThatApplies)
{
    const ScopedCollections state;
    MeasurementPtr standard = measurement_new(MeasurementKind::Standard);
    ColourConditions cc;
    cc.cmc = {2.0, 1.0};
    cc.tolerance_ecmc = 1.0;
    cc.tolerance_eab = 3.0;
    cc.tolerance_e94 = 0.0;
    cc.tolerance_e2000 = 0.0;
    struct Case {
        double e2000, e94, ecmc, eab;
        ToleranceFormula formula;
        double limit;
    };
    const Case cases[] = {
        {0.8, 0.9, 1.0, 3.0, ToleranceFormula::E2000, 0.8},
        {0.0, 0.9, 1.0, 3.0, ToleranceFormula::E94, 0.9},
        {0.0, 0.0, 1.0, 3.0, ToleranceFormula::Cmc, 1.0},
        {0.0, 0.0, 0.0, 3.0, ToleranceFormula::Eab, 3.0},
        {0.0, 0.0, 0.0, 0.0, ToleranceFormula::Cmc, 0.0},
    };
    standard->tolerances[1] = 0.7;  // a component limit of the standard holds under a global ΔE limit too
    for (const Case& k : cases) {
        cc.tolerance_e2000 = k.e2000;
        cc.tolerance_e94 = k.e94;
        cc.tolerance_ecmc = k.ecmc;
        cc.tolerance_eab = k.eab;
        const ToleranceSet set = tolerance_for(standard.get(), cc);
        EXPECT_EQ(set.formula, k.formula) << k.limit;
        EXPECT_EQ(set.limit, k.limit);
        EXPECT_EQ(set.dl, 0.7);
        EXPECT_EQ(set.cmc_l, 2.0);  // the global l:c
        EXPECT_EQ(tolerance_for(nullptr, cc).dl, 0.0);
    }
    // The standard's own set wins, with its own factors.
    ToleranceSet own = set_of(ToleranceFormula::Cmc, 1.5);
    own.cmc_l = 1.4;
    own.dh = 0.4;
    set_tolerance_set(*standard, own);
    cc.tolerance_e2000 = 0.5;
    EXPECT_EQ(tolerance_for(standard.get(), cc), own);
}

TEST(QcJudgement, Labels)
{
    ToleranceSet cmc = set_of(ToleranceFormula::Cmc, 1.5);
    cmc.cmc_l = 2.0;
    ToleranceSet cmc_11 = set_of(ToleranceFormula::Cmc, 1.0);
    ToleranceSet e00 = set_of(ToleranceFormula::E2000, 0.8);
    ToleranceSet e00_k = e00;
    e00_k.kl = 2.0;
    ToleranceSet cmc_frac = cmc;
    cmc_frac.cmc_l = 1.4;
    const struct {
        ToleranceSet set;
        const char* label;
    } cases[] = {
        {set_of(ToleranceFormula::Eab, 1.0), "dEab 1.00"},
        {cmc, "dEcmc(2:1) 1.50"},
        {cmc_11, "dEcmc(1:1) 1.00"},
        {cmc_frac, "dEcmc(1.4:1) 1.50"},
        {set_of(ToleranceFormula::E94, 1.0), "dE94 1.00"},
        {e00, "dE00 0.80"},
        {e00_k, "dE00(2:1:1) 0.80"},
        {set_of(ToleranceFormula::Eab, 0.0), "dEab none"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(tolerance_label(k.set), k.label);
}

// Real spectra under the illuminants shipped beside the tests.
class QcJudgementSpectra : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Illuminant* a = illuminant_by_name("CIE_A");
        const Illuminant* f11 = illuminant_by_name("CIE_F11");
        ASSERT_TRUE(a && f11 && colour_selections().illuminant);
        primary_ = current_colour_conditions();
        primary_.tolerance_ecmc = 1.0;
        pairs_ = {primary_, primary_, primary_};
        pairs_[1].illuminant = a;
        pairs_[2].illuminant = f11;
        pairs_[2].observer = &observer_cie1931;
        // A flat grey standard and a sample with a slope: a metameric pair of small difference.
        standard_ = make_record(400, 700, 10, ramp(31, 0.40, 0.0));
        sample_ = make_record(400, 700, 10, ramp(31, 0.385, 0.001));
    }

    const ScopedColourState state_{true};
    ColourConditions primary_;
    std::vector<ColourConditions> pairs_;
    RecordFixture standard_, sample_;
};

TEST_F(QcJudgementSpectra, EachPairUnderItsOwnConditionsWithoutTouchingTheColourBlocks)
{
    standard_.r->colour[kL] = 12345.0;  // a stale block must neither be read nor refreshed
    sample_.r->colour[kL] = 12345.0;
    const Judgement j = judge_sample(*standard_.r, *sample_.r, pairs_);
    ASSERT_EQ(j.pairs.size(), 3u);
    EXPECT_EQ(standard_.r->colour[kL], 12345.0);
    EXPECT_EQ(sample_.r->colour[kL], 12345.0);
    EXPECT_FALSE(j.own_tolerance);
    EXPECT_EQ(j.tolerance.formula, ToleranceFormula::Cmc);
    for (size_t i = 0; i < 3; ++i) {
        const PairJudgement& p = j.pairs[i];
        Lab s, t;
        ASSERT_EQ(record_lab(standard_.r, s, pairs_[i]), 1);
        ASSERT_EQ(record_lab(sample_.r, t, pairs_[i]), 1);
        EXPECT_EQ(p.illuminant, pairs_[i].illuminant);
        EXPECT_EQ(p.observer, pairs_[i].observer);
        EXPECT_EQ(p.standard.L, s.L);
        EXPECT_EQ(p.sample.b, t.b);
        EXPECT_DOUBLE_EQ(p.de_cmc, delta_e_cmc(s, t, primary_.cmc));
        EXPECT_DOUBLE_EQ(p.de, p.de_cmc);
    }
    EXPECT_TRUE(std::isnan(j.pairs[0].metamerism));
    // Under the same observer the index is the additive one of the metamerism values.
    ColourConditions mi = primary_;
    mi.mi_illuminant = pairs_[1].illuminant;
    EXPECT_NEAR(j.pairs[1].metamerism, metamerism_additive(sample_.r, standard_.r, mi), 1e-9);
    EXPECT_GT(j.pairs[1].metamerism, 0.1);
    EXPECT_GT(j.pairs[2].metamerism, 0.0);

    // The verdict follows every pair: a limit between the primary ΔE and the largest one fails
    // the sample under the pairs beyond it only.
    const double de0 = j.pairs[0].de_cmc;
    const double de_max = std::max({de0, j.pairs[1].de_cmc, j.pairs[2].de_cmc});
    ASSERT_LT(de0, de_max);
    for (ColourConditions& cc : pairs_)
        cc.tolerance_ecmc = 0.5 * (de0 + de_max);
    const Judgement mid = judge_sample(*standard_.r, *sample_.r, pairs_);
    EXPECT_TRUE(mid.pairs[0].passes());
    EXPECT_FALSE(mid.passes());
    EXPECT_TRUE(sample_passes(standard_.r, sample_.r, pairs_[0]));  // one pair only
    for (ColourConditions& cc : pairs_)
        cc.tolerance_ecmc = de_max * 1.01;
    EXPECT_TRUE(judge_sample(*standard_.r, *sample_.r, pairs_).passes());
}

TEST_F(QcJudgementSpectra, SamplePassesFollowsTheRuleOnOnePair)
{
    Lab s, t;
    ASSERT_EQ(record_lab(standard_.r, s, primary_), 1);
    ASSERT_EQ(record_lab(sample_.r, t, primary_), 1);
    ToleranceSet set = set_of(ToleranceFormula::Eab, delta_e_ab(s, t) * 1.1);
    set_tolerance_set(*standard_.m, set);
    EXPECT_TRUE(sample_passes(standard_.r, sample_.r, primary_));
    set.dl = std::fabs(t.L - s.L) * 0.5;  // ΔE within, ΔL* over its limit
    set_tolerance_set(*standard_.m, set);
    EXPECT_FALSE(sample_passes(standard_.r, sample_.r, primary_));
    EXPECT_EQ(judge_sample(*standard_.r, *sample_.r, std::span(&primary_, 1)).pairs[0].failures, kFailL);
    EXPECT_TRUE(judge_sample(*standard_.r, *sample_.r, std::span(&primary_, 1)).own_tolerance);

    EXPECT_FALSE(sample_passes(standard_.r, standard_.r, primary_));
    EXPECT_FALSE(sample_passes(nullptr, sample_.r, primary_));
    EXPECT_FALSE(sample_passes(standard_.r, nullptr, primary_));
    // Without an illuminant there is no colour to judge: the sample fails.
    ColourConditions none = primary_;
    none.illuminant = nullptr;
    set.dl = 0.0;
    set_tolerance_set(*standard_.m, set);
    EXPECT_FALSE(sample_passes(standard_.r, sample_.r, none));
    EXPECT_EQ(judge_sample(*standard_.r, *sample_.r, std::span(&none, 1)).pairs[0].failures, kFailNoColour);
}

TEST_F(QcJudgementSpectra, ColourOnlyStandardUnderItsStatedConditions)
{
    ColourConditions stated_cc = primary_;
    stated_cc.illuminant = illuminant_by_name("CIE_D50");
    stated_cc.observer = &observer_cie1931;
    Lab t;
    ASSERT_EQ(record_lab(sample_.r, t, stated_cc), 1);
    struct Case {
        const char* illuminant;
        const char* observer;
        bool colour;
        const char* message;
    };
    const Case cases[] = {
        {"CIE_D50", "CIE1931", true, ""},
        {"D50", "CIE1931", true, ""},  // by the short name
        {"D99", "CIE1931", false, "illuminant 'D99'"},
        {"CIE_D50", "CIE1975", false, "observer 'CIE1975'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.illuminant);
        set_stated_colour(*standard_.r, {t.L + 0.3, t.a, t.b, k.illuminant, k.observer});
        const Judgement j = judge_sample(*standard_.r, *sample_.r, pairs_);
        ASSERT_EQ(j.pairs.size(), 1u);  // its own pair only, whatever pairs are asked for
        const std::string message = stated_conditions_missing(*standard_.r);
        if (k.colour) {
            EXPECT_EQ(j.pairs[0].illuminant, stated_cc.illuminant);
            EXPECT_EQ(j.pairs[0].observer, stated_cc.observer);
            EXPECT_EQ(j.pairs[0].standard.L, t.L + 0.3);
            EXPECT_NEAR(j.pairs[0].dl, -0.3, 1e-9);
            EXPECT_TRUE(j.passes());  // ΔE CMC of 0.3 in L* is within 1
            EXPECT_EQ(message, "");
        } else {
            EXPECT_EQ(j.pairs[0].failures, kFailNoColour);
            EXPECT_FALSE(j.passes());
            EXPECT_NE(message.find(k.message), std::string::npos) << message;
        }
    }
    clear_stated_colour(*standard_.r);
    EXPECT_EQ(judge_sample(*standard_.r, *sample_.r, pairs_).pairs.size(), 3u);
}

} // namespace
