#include "display/qc_verdict.h"

#include "colour/illuminant.h"
#include "colour/observer.h"

#include "base/text_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

Illuminant& named_illuminant(const char* name)
{
    static Illuminant d65{}, a{};
    Illuminant& ill = std::strcmp(name, "CIE_A") == 0 ? a : d65;
    std::strncpy(ill.name, name, sizeof ill.name - 1);
    return ill;
}

PairJudgement pair(const char* ill, double dl, double da, double db, unsigned failures = kFailNone)
{
    PairJudgement p;
    p.illuminant = &named_illuminant(ill);
    p.observer = &observer_cie1964;
    p.dl = dl, p.da = da, p.db = db;
    p.dc = 0.3, p.dh = -0.2;
    p.de = std::sqrt(dl * dl + da * da + db * db);
    p.failures = failures;
    p.metamerism = NAN;  // as for a primary pair
    return p;
}

const QcComponent* component(const QcPairVerdict& p, std::u16string_view caption)
{
    for (const QcComponent& c : p.components)
        if (c.caption == caption)
            return &c;
    return nullptr;
}

}  // namespace

TEST(QcVerdict, DirectionWordsFollowTheSignLikeTheTextForms)
{
    Judgement j;
    j.tolerance.formula = ToleranceFormula::E2000;
    j.tolerance.limit = 1.0;
    j.own_tolerance = true;
    j.pairs = {pair("CIE_D65", 0.52, -0.31, 0.0), pair("CIE_D65", -0.4, 0.2, -0.1)};
    const QcVerdict v = qc_verdict(j, "dE00 1.00", u',');
    ASSERT_EQ(v.pairs.size(), 2u);
    struct Case {
        int pair;
        std::u16string_view caption, value, word;
    };
    const Case cases[] = {
        {0, u"ΔL*", u"+0,52", u"Све"}, {0, u"Δa*", u"-0,31", u"Зел"}, {0, u"Δb*", u"+0,00", u"Жел"},
        {1, u"ΔL*", u"-0,40", u"Тем"}, {1, u"Δa*", u"+0,20", u"Кра"}, {1, u"Δb*", u"-0,10", u"Син"},
    };
    for (const Case& c : cases) {
        const QcComponent* got = component(v.pairs[c.pair], c.caption);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->value, c.value);
        EXPECT_EQ(got->word, c.word);
        EXPECT_TRUE(got->limit.empty()) << "the set limits no component";
    }
    EXPECT_EQ(v.tolerance, u"dE00 1.00");
    EXPECT_TRUE(v.passes);
}

TEST(QcVerdict, FailingPartsAreMarkedAndOneFailingPairFailsTheSample)
{
    Judgement j;
    j.tolerance.limit = 1.0;
    j.tolerance.db = 0.5;
    j.pairs = {pair("CIE_D65", 0.1, 0.1, 0.2), pair("CIE_A", 0.1, 0.2, 0.7, kFailB)};
    j.pairs[0].metamerism = NAN;
    j.pairs[1].metamerism = 0.4213;
    const QcVerdict v = qc_verdict(j, "dEcmc(2:1) 1.00", u'.');
    EXPECT_FALSE(v.passes);
    EXPECT_EQ(v.tolerance, u"dEcmc(2:1) 1.00 (global)");
    ASSERT_EQ(v.pairs.size(), 2u);
    EXPECT_TRUE(v.pairs[0].passes);
    EXPECT_EQ(v.pairs[0].pair, u"CIE_D65/CIE1964");
    EXPECT_FALSE(v.pairs[1].passes);
    EXPECT_EQ(v.pairs[1].pair, u"CIE_A/CIE1964");
    EXPECT_FALSE(v.pairs[1].de_failed) << "ΔE is within the limit; only Δb* fails";
    EXPECT_TRUE(component(v.pairs[1], u"Δb*")->failed);
    EXPECT_FALSE(component(v.pairs[1], u"Δa*")->failed);
    EXPECT_EQ(component(v.pairs[1], u"Δb*")->limit, u"±0.50");
    EXPECT_EQ(v.pairs[0].mi, u"") << "the primary pair has no metamerism index";
    EXPECT_EQ(v.pairs[1].mi, u"0.42");

    const std::vector<QcVerdictRow> rows = qc_verdict_rows(v);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].kind, QcRowKind::Verdict);
    EXPECT_EQ(rows[0].cells[0], u"FAIL");
    EXPECT_EQ(rows[0].colour, kVerdictFailColour);
    int marked = 0;
    EXPECT_EQ(rows[1].cells[0], u"CIE_D65/CIE1964   Pass");
    for (const QcVerdictRow& r : rows) {
        if (r.kind == QcRowKind::Pair && r.colour == kVerdictFailColour) {
            EXPECT_EQ(r.cells[0], u"CIE_A/CIE1964   Fail   MI 0.42");
        }
        if (r.marked) {
            ++marked;
            EXPECT_EQ(r.cells[0], u"Δb*");
            EXPECT_EQ(r.colour, kVerdictFailColour);
        }
    }
    EXPECT_EQ(marked, 1);
}

TEST(QcVerdict, ComponentsFollowTheLimitsTheSetHas)
{
    struct Case {
        double da, dc, dh;
        std::vector<std::u16string_view> captions;
    };
    const Case cases[] = {
        {0, 0, 0, {u"ΔL*", u"Δa*", u"Δb*"}},
        {0, 0.5, 0, {u"ΔL*", u"ΔC*", u"ΔH*"}},
        {0, 0, 0.5, {u"ΔL*", u"ΔC*", u"ΔH*"}},
        {0.5, 0.5, 0, {u"ΔL*", u"Δa*", u"Δb*", u"ΔC*", u"ΔH*"}},
    };
    for (const Case& c : cases) {
        Judgement j;
        j.tolerance.limit = 1.0;
        j.tolerance.da = c.da, j.tolerance.dc = c.dc, j.tolerance.dh = c.dh;
        j.pairs = {pair("CIE_D65", 0.1, 0.1, 0.1)};
        const QcVerdict v = qc_verdict(j, "dE94 1.00", u'.');
        ASSERT_EQ(v.pairs[0].components.size(), c.captions.size());
        for (size_t i = 0; i < c.captions.size(); ++i)
            EXPECT_EQ(v.pairs[0].components[i].caption, c.captions[i]);
    }
    Judgement j;
    j.tolerance.dc = 0.5;
    j.pairs = {pair("CIE_D65", 0.1, 0.1, 0.1)};
    const QcVerdict v = qc_verdict(j, "dE94 1.00", u'.');
    EXPECT_EQ(component(v.pairs[0], u"ΔC*")->word, u"Нас");
    EXPECT_EQ(component(v.pairs[0], u"ΔH*")->word, u"") << "ΔH* has no direction word";
}

TEST(QcVerdict, APairWithoutColourSaysWhatIsMissingAndShowsNoNumbers)
{
    Judgement j;
    j.tolerance.limit = 1.0;
    PairJudgement missing = pair("CIE_D65", NAN, NAN, NAN, kFailNoColour);
    missing.illuminant = nullptr;
    j.pairs = {missing};
    const QcVerdict v = qc_verdict(j, "dE00 1.00", u'.');
    EXPECT_FALSE(v.passes);
    EXPECT_EQ(v.pairs[0].pair, u"?/CIE1964");
    EXPECT_NE(v.pairs[0].message.find(u"illuminant"), std::u16string::npos);
    EXPECT_TRUE(v.pairs[0].components.empty());
    const std::vector<QcVerdictRow> rows = qc_verdict_rows(v);
    ASSERT_EQ(rows.size(), 3u);  // verdict, pair, message
    EXPECT_EQ(rows[2].kind, QcRowKind::Message);

    EXPECT_FALSE(qc_verdict(Judgement{}, "", u'.').passes) << "nothing judged is no pass";
    EXPECT_TRUE(qc_verdict_rows(qc_verdict(Judgement{}, "", u'.')).empty());
}

TEST(QcVerdict, TextHeightFitsTheTighterOfWidthAndHeight)
{
    Judgement j;
    j.tolerance.limit = 1.0;
    j.pairs = {pair("CIE_D65", 0.1, 0.1, 0.1)};
    const std::vector<QcVerdictRow> rows = qc_verdict_rows(qc_verdict(j, "dE00 1.00", u'.'));
    // Verdict 2.0 + pair 1.2 + total and three components 4 × 1.0, each 1.3 apart.
    EXPECT_DOUBLE_EQ(qc_verdict_height_units(rows), 1.3 * 7.2);
    QcVerdictMeasure m;
    m.measured_at = 10;
    m.columns[0] = 30, m.columns[1] = 50, m.columns[2] = 30, m.columns[3] = 50;  // 160 + 4 × 10 = 200
    m.span = 80;
    struct Case {
        int width, height, expected;
    };
    const Case cases[] = {
        {400, 1000, 20},  // by width: 10 × 400 / 200
        {4000, 187, 19},  // by height: 187 / 9.36
        {10, 10, 1},      // never below 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(qc_verdict_text_height(rows, m, c.width, c.height), c.expected) << c.width << "x" << c.height;
    m.span = 400;  // a message wider than the columns decides
    EXPECT_EQ(qc_verdict_text_height(rows, m, 410, 1000), 10);
    EXPECT_EQ(qc_verdict_text_height({}, m, 400, 400), 10) << "no rows: the measured height";
}

TEST(QcVerdict, DirectionWordsFollowTheInterfaceLanguage)
{
    Judgement j;
    j.tolerance.limit = 1.0;
    j.pairs = {pair("CIE_D65", -0.4, 0.2, -0.1)};
    text_catalogue_load("&ShiftDarker Darker\n&ShiftRedder Redder\n&ShiftBluer Bluer\n");
    text_language_set(Language::English);
    const QcVerdict v = qc_verdict(j, "dEcmc(2:1) 1.00", u'.');
    text_language_set(Language::Russian);
    text_catalogue_clear();
    ASSERT_EQ(v.pairs.size(), 1u);
    EXPECT_EQ(component(v.pairs[0], u"ΔL*")->word, u"Darker");
    EXPECT_EQ(component(v.pairs[0], u"Δa*")->word, u"Redder");
    EXPECT_EQ(component(v.pairs[0], u"Δb*")->word, u"Bluer");
}
