// A standard's tolerance set in QTX files: CMC_l/CMC_c and the STD_TOL_PARAMS/STD_TOL_VALUES lists
// written and read back, files without them as before, and the CMC l:c of the real files.
#include "qtx_fixture.h"

#include "base/settings.h"
#include "collections/document.h"
#include "exchange/exchange_files.h"
#include "exchange/qtx_tolerance.h"
#include "exchange/qtx_writer.h"
#include "exchange/tolerance_extended.h"
#include "measure/tolerance_set.h"

namespace {

namespace fs = std::filesystem;

// Only the formula and the limit are set; every other field keeps the ToleranceSet default, which
// the expectations below rely on (kl stays 1 in the list cases).
ToleranceSet make(ToleranceFormula f, double limit)
{
    ToleranceSet s;
    s.formula = f;
    s.limit = limit;
    return s;
}

// Adds two helpers to QtxTest: one adds a standard carrying a given tolerance set, the other cuts
// one stretch out of a written section.
class QtxToleranceTest : public QtxTest {
protected:
    Measurement* standard_with(const ToleranceSet& set)
    {
        // Grid 400 to 700 nm in 10 nm steps gives 31 points, matched by the 31-value ramp that
        // starts at 0.3 and climbs 0.01 per point.
        Measurement* st = add(MeasurementKind::Standard, "Std", {400, 700, 10}, {ramp(31, 0.3, 0.01)});
        set_tolerance_set(*st, set);
        return st;
    }
    std::string lines_between(const std::string& text, std::string_view from, std::string_view to)
    {
        // Used with a `to` key that the writer puts after `from`, so that b - a is the length of
        // the lines in between.
        const size_t a = text.find(from);
        const size_t b = text.find(to);
        // The text runs from the first `from` up to, not including, the first `to`; it is empty
        // when either key is missing, so an absent line fails the comparison.
        return a == std::string::npos || b == std::string::npos ? std::string() : text.substr(a, b - a);
    }
};

TEST_F(QtxToleranceTest, SetsReadBackAsWritten)
{
    // Covers every formula with its own components, a set of components under ΔE2000 with no
    // limit, and a CMC set with both factors away from their defaults.
    std::vector<ToleranceSet> sets;
    sets.push_back(make(ToleranceFormula::Cmc, 1.5));
    sets.back().cmc_l = 2.0;
    sets.push_back(make(ToleranceFormula::Eab, 2.0));
    sets.back().da = 0.4;
    sets.back().db = 0.6;
    sets.push_back(make(ToleranceFormula::E94, 1.0));
    sets.back().dl = 0.5;
    sets.back().dc = 0.25;
    sets.back().dh = 0.125;
    sets.push_back(make(ToleranceFormula::E2000, 0.8));
    sets.back().kl = 2.0;
    sets.back().kh = 1.5;
    sets.push_back(make(ToleranceFormula::E2000, 0.0));  // components only, under ΔE2000
    sets.back().dl = 0.75;
    sets.push_back(make(ToleranceFormula::Cmc, 1.0));
    sets.back().cmc_l = 1.4;
    sets.back().cmc_c = 0.7;
    for (const ToleranceSet& set : sets) {
        // The formula as a number tells which set failed.
        SCOPED_TRACE(static_cast<int>(set.formula));
        // Cleared before adding, so the written text holds this one standard only.
        collections().reset();
        standard_with(set);
        std::string text;
        // A null node writes the whole document, as order(nullptr, ...) in the writer test shows.
        ASSERT_TRUE(qtx_document(collections(), nullptr, {}, text));
        // Cleared again so that standards() afterwards holds only what the reader made of the
        // text.
        collections().reset();
        // read_qtx gives 0 when the text was read; on failure the text is printed to show the
        // section.
        ASSERT_EQ(read_qtx(text), 0) << text;
        ASSERT_EQ(standards().size(), 1u);
        EXPECT_EQ(tolerance_set(*standards()[0]), set) << text;
    }
}

TEST_F(QtxToleranceTest, StandardsWithoutOwnSetWriteTheLinesOfBefore)
{
    // The global l:c, and no lists, for a standard whose set has no limit and factors of 1: the
    // section is what it was before sets were written.
    settings().decmc_l = 2.0;
    settings().decmc_c = 1.0;
    Measurement* st = standard_with(make(ToleranceFormula::Cmc, 0.0));
    // The stretch runs from CMC_l up to STD_MEASDLL_PARAMS, so the expected text is exactly the
    // CMC lines plus any tolerance lists.
    const std::string plain = qtx_section_text(*st, 0);
    EXPECT_EQ(lines_between(plain, "CMC_l", "STD_MEASDLL_PARAMS"), "CMC_l=2.000000,\r\nCMC_c=1.000000,\r\n");
    // A standard's own CMC limit goes in the lists (it used to be lost on a save).
    ToleranceSet old_kind = make(ToleranceFormula::Cmc, 1.5);
    // The lists pair by position: the formula word and its limit come first, then each component
    // that is set, giving DECMC/1.5 and DL/0.5; the values line is written before the params line.
    old_kind.dl = 0.5;
    set_tolerance_set(*st, old_kind);
    EXPECT_EQ(lines_between(qtx_section_text(*st, 0), "CMC_l", "STD_MEASDLL_PARAMS"),
              "CMC_l=2.000000,\r\nCMC_c=1.000000,\r\n"
              "STD_TOL_VALUES=1.500000,0.500000,\r\n"
              "STD_TOL_PARAMS=DECMC,DL,\r\n");
    // The standard's own factors win over the global ones; its lists follow them.
    ToleranceSet own = make(ToleranceFormula::E2000, 0.8);
    // cmc_l 1.5 replaces the global 2.0 on the CMC_l line, while CMC_c keeps the global 1.0.
    own.cmc_l = 1.5;
    own.kl = 2.0;
    own.dh = 0.3;
    set_tolerance_set(*st, own);
    // The zero DL and DC are left out and DH comes before the factors; KL, KC and KH are written
    // together, KC and KH with their value 1.
    EXPECT_EQ(lines_between(qtx_section_text(*st, 0), "CMC_l", "STD_MEASDLL_PARAMS"),
              "CMC_l=1.500000,\r\nCMC_c=1.000000,\r\n"
              "STD_TOL_VALUES=0.800000,0.300000,2.000000,1.000000,1.000000,\r\n"
              "STD_TOL_PARAMS=DE2000,DH,KL,KC,KH,\r\n");
    // Samples carry no tolerance.
    Measurement* sm = add(MeasurementKind::Sample, "Smp", {400, 700, 10}, {ramp(31, 0.3, 0.01)}, st);
    set_tolerance_set(*sm, own);
    const std::string batch = qtx_section_text(*sm, 0);
    EXPECT_EQ(batch.find("TOL_"), std::string::npos);
    EXPECT_EQ(batch.find("CMC_"), std::string::npos);
}

TEST_F(QtxToleranceTest, ListsAreReadWordByWord)
{
    // One call of qtx_apply_tolerance_lists: both lists, and the formula, limit, dl, kl and
    // skipped text expected afterwards.
    struct Case {
        const char* params;
        const char* values;
        ToleranceFormula formula;
        double limit, dl, kl;
        const char* skipped;
    };
    // Words and numbers pair by position and blanks around them are dropped. A word with no
    // number, an unknown word ("XYZ" still takes its 7), or one whose number is unusable goes to
    // `skipped`, comma-separated, and so does a number with no word.
    const Case cases[] = {
        {"", "", ToleranceFormula::Eab, 0, 0, 1, ""},  // the empty lists of the real files
        {"DE94,DL,", "1.2,0.4,", ToleranceFormula::E94, 1.2, 0.4, 1, ""},
        {" DL , DE2000 ", " 0.5 , 0.9 ", ToleranceFormula::E2000, 0.9, 0.5, 1, ""},
        {"DECMC,XYZ,DL,", "1.0,7,0.3,", ToleranceFormula::Cmc, 1.0, 0.3, 1, "XYZ"},
        {"DE2000,DL,KL,", "0.8,", ToleranceFormula::E2000, 0.8, 0, 1, "DL, KL"},  // too few numbers
        {"DE2000,KL,", "0.8,0,", ToleranceFormula::E2000, 0.8, 0, 1, "KL"},     // no factor of 0
        {"DEAB,", "abc,", ToleranceFormula::Eab, 0, 0, 1, "DEAB"},
        {"DEAB,", "1,2,", ToleranceFormula::Eab, 1, 0, 1, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params) + " / " + c.values);
        ToleranceSet set;
        // Starting at Eab lets a case whose lists set no formula expect Eab back.
        set.formula = ToleranceFormula::Eab;
        std::string skipped;
        // The call is expected to return true just when at least one of the two lists is
        // non-empty.
        EXPECT_EQ(qtx_apply_tolerance_lists(c.params, c.values, set, skipped), *c.params || *c.values);
        EXPECT_EQ(set.formula, c.formula);
        EXPECT_DOUBLE_EQ(set.limit, c.limit);
        EXPECT_DOUBLE_EQ(set.dl, c.dl);
        EXPECT_DOUBLE_EQ(set.kl, c.kl);
        EXPECT_EQ(skipped, c.skipped);
    }
}

TEST_F(QtxToleranceTest, SectionKeysReachOnlyStandards)
{
    // Lines end in "\n" only. Standard 0 has a CMC set with DC, the batch section has tolerance
    // keys of its own, and standard 1 has a negative and a non-numeric factor.
    const std::string text = "[STANDARD_DATA 0]\n"
                             "STD_NAME=S\n"
                             "STD_REFLPOINTS=3,\nSTD_REFLINTERVAL=10,\nSTD_REFLLOW=400,\nSTD_R=10,20,30,\n"
                             "CMC_l=2.000000,\nCMC_c=1.000000,\n"
                             "STD_TOL_VALUES=1.000000,0.500000,\n"
                             "STD_TOL_PARAMS=DECMC,DC,\n"
                             "[BATCH_DATA 0]\n"
                             "STD_NAME=S\nBAT_NAME=B\n"
                             "BAT_REFLPOINTS=3,\nBAT_REFLINTERVAL=10,\nBAT_REFLLOW=400,\nBAT_R=10,20,30,\n"
                             "CMC_l=3.000000,\nSTD_TOL_VALUES=9,\nSTD_TOL_PARAMS=DEAB,\n"
                             "[STANDARD_DATA 1]\n"
                             "STD_NAME=Bad factors\n"
                             "STD_REFLPOINTS=3,\nSTD_REFLINTERVAL=10,\nSTD_REFLLOW=400,\nSTD_R=10,20,30,\n"
                             "CMC_l=-2,\nCMC_c=x,\n";
    ASSERT_EQ(read_qtx(text), 0);
    // The limit 1.0 and dc 0.5 come from the lists, cmc_l 2.0 from CMC_l; the file's CMC_c of 1
    // leaves the expected set as it is.
    ToleranceSet expected = make(ToleranceFormula::Cmc, 1.0);
    expected.cmc_l = 2.0;
    expected.dc = 0.5;
    const Measurement* s = collections().find_standard(u"S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(tolerance_set(*s), expected);
    ASSERT_EQ(samples().size(), 1u);
    // The batch's CMC_l and lists are ignored: its sample holds a set with only the formula Eab.
    EXPECT_EQ(tolerance_set(*samples()[0]), ToleranceSet{.formula = ToleranceFormula::Eab});
    const Measurement* bad = collections().find_standard(u"Bad factors");
    ASSERT_NE(bad, nullptr);
    // With a bad factor none of that section's tolerance is kept; the default set stays.
    EXPECT_EQ(tolerance_set(*bad), ToleranceSet{.formula = ToleranceFormula::Eab});
    EXPECT_TRUE(log_.contains("CMC_l=-2 is no factor")) << log_.text();
}

// The Datacolor files give each standard CMC 2:1 and empty tolerance lists: the standards carry
// the 2:1 and no limit of their own.
TEST_F(QtxToleranceTest, RealFilesGiveTheirStandardsCmcTwoToOne)
{
    // An empty path means the shared files are not present, and the test is skipped rather than
    // failed.
    const fs::path dir = shared_exchange_dir();
    if (dir.empty())
        GTEST_SKIP() << "no shared exchange files";
    for (const char* file : {"332hs628.qtx", "CTMAIL.QTX", "CARTER1.qtx", "nyk test.qtx"}) {
        SCOPED_TRACE(file);
        collections().reset();
        ASSERT_TRUE(exchange_open_file(test_document(), (dir / file).string()).ok());
        ASSERT_FALSE(standards().empty());
        for (const Measurement* m : standards()) {
            const ToleranceSet set = tolerance_set(*m);
            EXPECT_EQ(set.formula, ToleranceFormula::Cmc);
            EXPECT_EQ(set.cmc_l, 2.0);
            EXPECT_EQ(set.cmc_c, 1.0);
            // The 2:1 read from the file does not count as the standard's own tolerance.
            EXPECT_FALSE(has_own_tolerance(*m));
        }
        for (const Measurement* m : samples())
            EXPECT_EQ(tolerance_set(*m).cmc_l, 1.0);
        // No line of these files may be logged as not read.
        EXPECT_FALSE(log_.contains("not read")) << log_.text();
    }
}

} // namespace
