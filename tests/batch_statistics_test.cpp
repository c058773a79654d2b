// Statistics of a batch from judgements with hand-computed results: counts and pass rate over
// every pair, mean, sample SD (n - 1) and signed extreme of the primary pair's differences, and
// samples without colours counted but left out of the spreads.
#include "colour/qc_judgement.h"
#include "values/batch_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

ToleranceSet eab(double limit)
{
    ToleranceSet s;
    s.formula = ToleranceFormula::Eab;
    s.limit = limit;
    return s;
}

Judgement judged(const Lab& standard, const Lab& sample, const ToleranceSet& set, const Lab* secondary = nullptr)
{
    Judgement j;
    j.tolerance = set;
    j.pairs.push_back(judge_labs(standard, sample, set));
    if (secondary)
        j.pairs.push_back(judge_labs(standard, *secondary, set));
    return j;
}

Judgement without_colour(const ToleranceSet& set)
{
    Judgement j;
    j.tolerance = set;
    PairJudgement p;
    p.failures = kFailNoColour;
    p.de = 99;  // must not reach the spreads
    j.pairs.push_back(p);
    return j;
}

struct Expected {
    size_t count, passed, measured;
    double rate;
    DifferenceSpread de, dl, da, db;
};

void expect_near_or_nan(double expected, double actual, const char* what)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << " = " << actual;
    else
        EXPECT_NEAR(expected, actual, 1e-4) << what;
}

void expect_spread(const DifferenceSpread& e, const DifferenceSpread& a, const char* what)
{
    expect_near_or_nan(e.mean, a.mean, (std::string(what) + " mean").c_str());
    expect_near_or_nan(e.sd, a.sd, (std::string(what) + " sd").c_str());
    expect_near_or_nan(e.extreme, a.extreme, (std::string(what) + " max").c_str());
}

TEST(BatchStatistics, HandComputedBatches)
{
    const double nan = std::nan("");
    const Lab s{50, 0, 0};
    const ToleranceSet limit2 = eab(2.0);
    const Lab far{50, 0, 3};  // ΔE 3: fails a limit of 2
    // ΔE 5, 0, 1; ΔL 3, 0, -1; Δa 4, 0, 0. ΔE: mean 2, SD sqrt(14 / 2) = 2.6458. ΔL: mean 2/3,
    // SD sqrt((49/9 + 4/9 + 25/9) / 2) = 2.0817. Δa: mean 4/3, SD sqrt((64/9 + 16/9 + 16/9) / 2) = 2.3094.
    const std::vector<Judgement> three = {judged(s, {53, 4, 0}, limit2), judged(s, {50, 0, 0}, limit2),
                                          judged(s, {49, 0, 0}, limit2)};
    std::vector<Judgement> three_and_unmeasured = three;
    three_and_unmeasured.push_back(without_colour(limit2));
    const struct {
        const char* name;
        std::vector<Judgement> judgements;
        Expected expected;
    } cases[] = {
        {"three samples",
         three,
         {3, 2, 3, 200.0 / 3, {2, 2.6458, 5}, {2.0 / 3, 2.0817, 3}, {4.0 / 3, 2.3094, 4}, {0, 0, 0}}},
        {"a sample without colours counts as failed, outside the spreads",
         three_and_unmeasured,
         {4, 2, 3, 50, {2, 2.6458, 5}, {2.0 / 3, 2.0817, 3}, {4.0 / 3, 2.3094, 4}, {0, 0, 0}}},
        {"one sample: no SD; the extreme keeps its sign",
         {judged(s, {48, 0, -1}, eab(2.5))},
         {1, 1, 1, 100, {std::sqrt(5.0), nan, std::sqrt(5.0)}, {-2, nan, -2}, {0, nan, 0}, {-1, nan, -1}}},
        {"a secondary pair's failure fails the sample; the spreads stay the primary's",
         {judged(s, {51, 0, 0}, limit2, &far)},
         {1, 0, 1, 0, {1, nan, 1}, {1, nan, 1}, {0, nan, 0}, {0, nan, 0}}},
        {"empty batch", {}, {0, 0, 0, nan, {nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchStatistics st = batch_statistics(c.judgements);
        EXPECT_EQ(c.expected.count, st.count);
        EXPECT_EQ(c.expected.passed, st.passed);
        EXPECT_EQ(c.expected.measured, st.measured);
        expect_near_or_nan(c.expected.rate, st.pass_rate(), "pass rate");
        expect_spread(c.expected.de, st.de, "dE");
        expect_spread(c.expected.dl, st.dl, "dL");
        expect_spread(c.expected.da, st.da, "da");
        expect_spread(c.expected.db, st.db, "db");
    }
}

TEST(BatchStatistics, TextAndJson)
{
    const Lab s{50, 0, 0};
    const std::vector<Judgement> j = {judged(s, {53, 4, 0}, eab(2)), judged(s, {50, 0, 0}, eab(2)),
                                      judged(s, {49, 0, 0}, eab(2))};
    const BatchStatistics st = batch_statistics(j);
    const std::string text = batch_statistics_text(st);
    EXPECT_NE(text.find("Статистика партии:\tdEab 2.00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Годных:\t2\t(66.67 %)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tсреднее\tСКО (n-1)\tмакс.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ΔE:\t2.00\t2.65\t5.00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ΔL*:\t0.67\t2.08\t3.00\n"), std::string::npos) << text;

    const std::string json = batch_statistics_json(st);
    EXPECT_NE(json.find("\"count\":3,\"passed\":2,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"dE\":{\"mean\":2.0000,\"sd\":2.6458,\"max\":5.0000}"), std::string::npos) << json;
    // One sample has no SD: null, not a number JSON cannot hold.
    const std::string one = batch_statistics_json(batch_statistics(std::span(j).first(1)));
    EXPECT_NE(one.find("\"sd\":null"), std::string::npos) << one;
    EXPECT_EQ(std::string::npos, one.find("nan")) << one;

    EXPECT_TRUE(batch_statistics_text(batch_statistics({})).empty());
}

} // namespace
