// The value catalogue: the table, the formatter families and their blank and "---" rules, the
// special rows, the order map and the comparisons, and the CMC parameters rules.
#include "process_state.h"
#include "value_fixture.h"

#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "colour/transmission.h"
#include "values/cmc_parameters.h"

#include "base/text_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace {

class ValueCatalogue : public ::testing::Test {
protected:
    ScopedValueCatalogue catalogue_;
    ScopedSettings settings_;
    ValueContext ctx_;
};

TEST_F(ValueCatalogue, TableHas142RowsInOrderThenTheCountTerminator)
{
    const auto rows = value_catalogue();
    std::set<std::string> keys;
    for (int i = 0; i < kValueRowCount; ++i) {
        EXPECT_EQ(rows[i].position, i);
        EXPECT_EQ(rows[i].visible, 1);
        EXPECT_NE(rows[i].label[0], u'\0') << i;
        EXPECT_NE(rows[i].formatter, nullptr) << i;
        EXPECT_TRUE(keys.insert(rows[i].key).second) << "repeated key " << rows[i].key;
        EXPECT_EQ(value_row_by_key(rows[i].key), i);
    }
    EXPECT_STREQ(rows[kValueRowCount].key, "Count");
    EXPECT_EQ(rows[kValueRowCount].label[0], u'\0');
    EXPECT_EQ(rows[kValueRowCount].kind, 0u);
    EXPECT_EQ(value_row_by_key("l"), -1);  // keys are case-sensitive ("L" is a row)

    // Rows whose captions carry Greek and Cyrillic letters and signs, and the kinds that matter.
    struct Row {
        int index;
        const char* key;
        std::u16string_view label;
        uint32_t kind;
    };
    const Row expected[] = {
        {0, "Sample", u"Sample", kValueInfo},
        {12, "Temp", u"Temperature, °C", kValueInfo},
        {32, "dEcmc", u"ΔEcmc", kValueRow},
        {43, "dL_text", u"ΔL* ?", kValueRow},
        {49, "max_dEab", u"max ΔEab", kValueInfo},
        {51, "sEab", u"σ ΔEab", kValueRow},
        {53, "Avg_dEcmc", u"ΔEcmc от средн.", kValueRow},
        {60, "ISO_Brightness", u"Белизна ГОСТ 30113", kValueRow},
        {68, "D2805_Spreading", u"Пл.Пк. м²/л", kValueRow},
        {74, "SWL_Wavelength", u"SWL λ, нм", kValueRow},
        {89, "Name", u"Name", kValueIdentity},
        {90, "WebColor", u"WebColor", kValueIdentity},
        {115, "ISO_105_A05_dEF", u"ISO 105-\u0410" u"05 ΔEF", kValueRow},  // a Cyrillic А
        {125, "Humi", u"Humidity, %", kValueInfo},
        {131, "EN410_rho", u"EN410 ρv", kValueRow},
        {137, "dEeff", u"ΔEeff(γ)", kValueRow},
        {141, "GOST_30113", u"ГОСТ 30113", kValueRow},
    };
    for (const Row& r : expected) {
        SCOPED_TRACE(r.key);
        EXPECT_STREQ(rows[r.index].key, r.key);
        EXPECT_EQ(std::u16string_view(rows[r.index].label), r.label);
        EXPECT_EQ(rows[r.index].kind, r.kind);
    }
}

TEST_F(ValueCatalogue, FieldRowsPrintStoredNumbersAndNeverDashes)
{
    MeasurementPtr m = value_measurement(u"M");
    SpectrumRecord* r = m->spectra[0];
    r->colour[kX] = 0.95;
    r->colour[kx] = 0.31271;
    r->colour[kL] = std::nan("");
    r->aperture = 80;
    r->temperature = 23.456;
    r->gloss = 1.005;

    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"X", "95.00"}, {"x", "0.3127"}, {"Aperture", "8.0"}, {"Points", "31"},
        {"Temp", "23.46"}, {"Gloss", "1.00"},
        {"L", "nan"},  // a NaN in the block prints as the block holds it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value_text(c.key, ctx_, nullptr, r), c.text) << c.key;
        EXPECT_EQ(value_text(c.key, ctx_, nullptr, nullptr), "") << c.key << " without a target";
    }
}

TEST_F(ValueCatalogue, StandardAgainstItselfShowsOnlyItsOwnValues)
{
    MeasurementPtr m = value_measurement(u"Std", 1, MeasurementKind::Standard);
    SpectrumRecord* s = m->spectra[0];
    set_lab(*s, 50, 10, 10);
    for (const char* key : {"dEcmc", "dEab", "dL", "dE2000", "dL_text", "db_text", "Pass", "Sample", "SUM_Strength",
                            "RMSD", "dX", "ODrel", "DINAdd_MI", "dEeff", "GOST_33778_y", "Standard"})
        EXPECT_EQ(value_text(key, ctx_, s, s), "") << key;
    EXPECT_EQ(value_text("L", ctx_, s, s), "50.00");
    EXPECT_EQ(value_text("Name", ctx_, s, s), "Std");
    EXPECT_FALSE(value_text("OD", ctx_, s, s).empty());
}

TEST_F(ValueCatalogue, DifferencesAndDirectionWords)
{
    MeasurementPtr sm = value_measurement(u"Std", 1, MeasurementKind::Standard);
    MeasurementPtr tm = value_measurement(u"Smp");
    SpectrumRecord* s = sm->spectra[0];
    SpectrumRecord* t = tm->spectra[0];
    set_lab(*s, 50, 10, 10);

    struct Case {
        double L, a, b;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {50, 10, 10, "dL_text", "+0.00 Све"},  // exactly zero: the signed zero and the word for >= 0
        {48.5, 10, 10, "dL_text", "-1.50 Тем"},
        {50, 12, 10, "da_text", "+2.00 Кра"},
        {50, 9, 10, "da_text", "-1.00 Зел"},
        {50, 10, 13, "db_text", "+3.00 Жел"},
        {50, 10, 7, "db_text", "-3.00 Син"},
        {50, 20, 20, "dC_text", "+14.14 Нас"},
        {50, 5, 5, "dC_text", "-7.07 Тус"},
        {53, 14, 10, "dEab", "5.00"},
        {60, 10, 10, "dL", "10.00"},
    };
    for (const Case& c : cases) {
        set_lab(*t, c.L, c.a, c.b);
        EXPECT_EQ(value_text(c.key, ctx_, s, t), c.text) << c.key << " " << c.L << " " << c.a << " " << c.b;
    }
    // A sample without a standard: no differences.
    EXPECT_EQ(value_text("dEab", ctx_, nullptr, t), "");
    EXPECT_EQ(value_text("Sample", ctx_, nullptr, t), "Smp (R1) ");
    // An engine result of NaN in a difference prints "---".
    set_lab(*t, std::nan(""), 10, 10);
    EXPECT_EQ(value_text("dEab", ctx_, s, t), "---");
    EXPECT_EQ(value_text("dL_text", ctx_, s, t).substr(0, 4), "+nan");  // no NaN test for the words
}

TEST_F(ValueCatalogue, ReadingStatisticsByReadingCount)
{
    MeasurementPtr m = value_measurement(u"Avg");
    SpectrumRecord* r = m->spectra[0];
    const double stats[6] = {0.11, 0.22, 0.33, 0.44, 0.55, 0.66};  // dEab dEcmc MCDMEab MCDMEcmc sEab sEcmc
    std::copy(stats, stats + 6, r->reading_statistics.begin());

    struct Case {
        int count;
        const char* mcdm_ab;
        const char* s_ab;
        const char* s_cmc;
        const char* ind;
        const char* avg_ab;
        const char* avg_cmc;
    };
    const Case cases[] = {
        {0, "", "", "", "", "", ""},
        {1, "", "", "", "", "", ""},
        {2, "0.33", "", "", "", "", ""},
        {19, "0.33", "", "", "", "", ""},
        {20, "0.33", "0.55", "0.66", "1.10", "", ""},
        {-5, "", "", "", "", "0.11", "0.22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        r->reading_count = c.count;
        EXPECT_EQ(value_text("MCDM_dEab", ctx_, nullptr, r), c.mcdm_ab);
        EXPECT_EQ(value_text("sEab", ctx_, nullptr, r), c.s_ab);
        EXPECT_EQ(value_text("sEcmc", ctx_, nullptr, r), c.s_cmc);
        EXPECT_EQ(value_text("ind_dEab", ctx_, nullptr, r), c.ind);
        EXPECT_EQ(value_text("Avg_dEab", ctx_, nullptr, r), c.avg_ab);
        EXPECT_EQ(value_text("Avg_dEcmc", ctx_, nullptr, r), c.avg_cmc);
    }
}

TEST_F(ValueCatalogue, MethodRowsNeedTheMethodNameAndSpectrumCount)
{
    MeasurementPtr m = value_measurement(u"Set", 2);
    SpectrumRecord* r = m->spectra[0];
    set_method(*m, u"DIN 53235");
    m->custom_values[0] = 2.9;
    EXPECT_EQ(value_text("DIN53235_Intensity", ctx_, nullptr, r), "1/2");  // truncated, not rounded
    m->custom_values[0] = 3.0;
    r->colour[kX] = 0.3;
    r->colour[kY] = 0.3;
    r->colour[kZ] = 0.3;
    const std::string deviation = value_text("DIN53235_Deviation", ctx_, nullptr, r);
    EXPECT_TRUE(!deviation.empty() && deviation != "---" && deviation.find('.') == deviation.size() - 4) << deviation;
    m->custom_values[0] = 7.0;  // no depth of shade 1/7: not available
    EXPECT_EQ(value_text("DIN53235_Deviation", ctx_, nullptr, r), "---");

    set_method(*m, u"GOST 8784-75");
    m->custom_values[0] = 0.126;
    EXPECT_EQ(value_text("GOST_8784_Thickness", ctx_, nullptr, r), "0.13");
    EXPECT_EQ(value_text("DIN53235_Intensity", ctx_, nullptr, r), "");  // another method's row
    set_method(*m, u"gost 8784-75");  // method names compare exactly
    EXPECT_EQ(value_text("GOST_8784_Thickness", ctx_, nullptr, r), "");

    // SWL: two spectra or more, and only while no standard is given.
    set_method(*m, u"SWL");
    m->custom_values[2] = 520.7;
    MeasurementPtr sm = value_measurement(u"Std", 1, MeasurementKind::Standard);
    EXPECT_EQ(value_text("SWL_Wavelength", ctx_, nullptr, r), "520");
    EXPECT_EQ(value_text("SWL_Wavelength", ctx_, sm->spectra[0], r), "");
    EXPECT_EQ(value_text("SWL_Strength", ctx_, sm->spectra[0], r), "");

    // Haze wants three spectra.
    set_method(*m, u"Haze");
    EXPECT_EQ(value_text("Haze", ctx_, nullptr, r), "");
    spectrum_add(*m, -1, m->spectra[0]);
    EXPECT_NE(value_text("Haze", ctx_, nullptr, r), "");
}

TEST_F(ValueCatalogue, MaxDeltaOverTheSelection)
{
    MeasurementPtr a = value_measurement(u"A");
    MeasurementPtr b = value_measurement(u"B");
    MeasurementPtr c = value_measurement(u"C", 2);
    set_lab(*a->spectra[0], 50, 0, 0);
    set_lab(*b->spectra[0], 53, 4, 0);  // 5 from A
    set_lab(*c->spectra[0], 50, 3, 4);  // 5 from A as well: the first pair reaching 5 wins
    set_lab(*c->spectra[1], 50, 0, 1);

    ctx_.selection = {a->spectra[0]};
    EXPECT_EQ(value_text("max_dEab", ctx_, nullptr, a->spectra[0]), "");  // one selected spectrum

    ctx_.selection = {a->spectra[0], b->spectra[0], c->spectra[0]};
    EXPECT_EQ(value_text("max_dEab", ctx_, nullptr, a->spectra[0]), "5.00 A - B");
    EXPECT_EQ(value_text("max_dEab", ctx_, nullptr, c->spectra[0]), "5.10 C - B");
    // Without a target, over every ordered pair; the names are the owners' when they differ.
    EXPECT_EQ(value_text("max_dEab", ctx_, nullptr, nullptr), "5.10 B - C");
    // Two spectra of one owner are named by their own names.
    ctx_.selection = {c->spectra[0], c->spectra[1]};
    EXPECT_EQ(value_text("max_dEab", ctx_, nullptr, nullptr), "4.24 R1 - R2");
}

TEST_F(ValueCatalogue, Gost33778FromTheSelectionOldestOwnerFirst)
{
    MeasurementPtr m1 = value_measurement(u"One");
    MeasurementPtr m2 = value_measurement(u"Two");
    MeasurementPtr m3 = value_measurement(u"Three");
    m1->header.created = 300;
    m2->header.created = 100;
    m3->header.created = 200;
    const double level[3] = {0.8, 0.1, 0.5};
    MeasurementPtr* ms[3] = {&m1, &m2, &m3};
    for (int i = 0; i < 3; ++i)
        for (int p = 0; p < 31; ++p)
            (*ms[i])->spectra[0]->values[p] = level[i];

    ctx_.selection = {m1->spectra[0], m2->spectra[0]};
    EXPECT_EQ(value_text("GOST_33778_X", ctx_, nullptr, m1->spectra[0]), "");  // two with owners

    ctx_.selection = {m1->spectra[0], m2->spectra[0], m3->spectra[0]};
    // Oldest first: Two (0.1), Three (0.5), One (0.8).
    const double x = gost33778_ratio(m2->spectra[0], m3->spectra[0], m1->spectra[0]);
    ASSERT_TRUE(std::isfinite(x));
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.1f", x);
    EXPECT_EQ(value_text("GOST_33778_X", ctx_, nullptr, m1->spectra[0]), expected);
}

TEST_F(ValueCatalogue, TextRowsOfTheOwner)
{
    MeasurementPtr m = value_measurement(u"Panel \"7\"");
    SpectrumRecord* r = m->spectra[0];
    set_name(m->model, u"Ci64");
    EXPECT_EQ(value_text("Device", ctx_, nullptr, r), "Ci64");
    set_name(m->manufacturer, u"X-Rite");
    EXPECT_EQ(value_text("Device", ctx_, nullptr, r), "X-Rite Ci64");
    m->serial_number.assign("\xB9 42");  // "№ 42" in code page 1251
    EXPECT_EQ(value_text("Serial", ctx_, nullptr, r), "№ 42");
    EXPECT_EQ(value_text("Range", ctx_, nullptr, r), "400 - 700");
    EXPECT_EQ(value_text("Step", ctx_, nullptr, r), "10");
    r->spectrum_type = TT_SPECTRUM_TRANSMITTANCE;
    EXPECT_EQ(value_text("Spectrum", ctx_, nullptr, r), "Transmittance");
    EXPECT_EQ(value_text("Transmittance", ctx_, nullptr, r), "50.00");
    r->spectrum_type = TT_SPECTRUM_REFLECTANCE;
    EXPECT_EQ(value_text("Transmittance", ctx_, nullptr, r), "");
    r->filter = 99;
    EXPECT_EQ(value_text("UVFilter", ctx_, nullptr, r), "Unknown");
    m->header.created = 86400 * 365;
    EXPECT_EQ(value_text("Date", ctx_, nullptr, r).size(), std::string("01/01/1971 00:00:00").size());
    EXPECT_EQ(value_text("Conditions", ctx_, nullptr, r), "");  // no illuminant chosen

    // A buffer too small for the text gets what fits and a terminating zero.
    std::array<char16_t, 4> small;
    small.fill(u'#');
    EXPECT_EQ(value_format(value_catalogue()[value_row_by_key("Name")], small, ctx_, nullptr, r), 3);
    EXPECT_EQ(std::u16string(small.data()), u"Pan");
}

TEST_F(ValueCatalogue, ConditionsWebColourAndPassUnderRealConditions)
{
    ScopedColourState colour(true);
    ValueContext ctx;
    ctx.cc = current_colour_conditions();
    ASSERT_NE(ctx.cc.illuminant, nullptr);
    MeasurementPtr m = value_measurement(u"White");
    SpectrumRecord* r = m->spectra[0];
    for (int p = 0; p < 31; ++p)
        r->values[p] = 1.0;
    record_colour_compute(r, ctx.cc);
    EXPECT_EQ(value_text("Conditions", ctx, nullptr, r),
              std::string(ctx.cc.illuminant->name) + "/" + ctx.cc.observer->name);
    EXPECT_EQ(r->display_colour, 0u);
    const std::string web = value_text("WebColor", ctx, nullptr, r);
    ASSERT_EQ(web.size(), 7u);
    EXPECT_EQ(web[0], '#');
    // The colour is kept with its valid bit, and read from there the next time.
    EXPECT_NE(r->display_colour & 0x80000000u, 0u);
    r->display_colour = 0x80123ABCu;
    EXPECT_EQ(value_text("WebColor", ctx, nullptr, r), "#123ABC");

    MeasurementPtr sm = value_measurement(u"Std", 1, MeasurementKind::Standard);
    SpectrumRecord* s = sm->spectra[0];
    std::copy_n(r->values.first(31).begin(), 31, s->values.first(31).begin());
    record_colour_compute(s, ctx.cc);
    sm->tolerance_formula = 0;
    sm->tolerances[0] = 1.0;
    EXPECT_EQ(value_text("Pass", ctx, s, r), "Pass");
    for (int p = 0; p < 31; ++p)
        r->values[p] = 0.8;
    record_colour_compute(r, ctx.cc);
    EXPECT_EQ(value_text("Pass", ctx, s, r), "Fail");
}

TEST_F(ValueCatalogue, OrderMapAndComparisons)
{
    auto rows = value_catalogue();
    std::swap(rows[0].position, rows[141].position);
    const ValueOrder order = value_order_map();
    EXPECT_EQ(order[0], 141);
    EXPECT_EQ(order[141], 0);
    EXPECT_EQ(order[5], 5);
    EXPECT_TRUE(value_positions_are_permutation());
    rows[3].position = 4;
    EXPECT_FALSE(value_positions_are_permutation());
    EXPECT_EQ(value_order_map()[3], -1);  // a position no row claims is skipped

    EXPECT_LT(value_compare_position(rows[141], rows[1]), 0);
    EXPECT_EQ(value_compare_position(rows[1], rows[1]), 0);
    // Captions compare by UTF-16 code unit: "ΔE" (U+0394) after every Latin letter, "Z" before "a".
    EXPECT_GT(value_compare_caption(rows[value_row_by_key("dEab")], rows[value_row_by_key("Hunter_L")]), 0);
    EXPECT_LT(value_compare_caption(rows[value_row_by_key("Z")], rows[value_row_by_key("a")]), 0);
    rows[value_row_by_key("Z")].custom_label = u"zz";
    EXPECT_GT(value_compare_caption(rows[value_row_by_key("Z")], rows[value_row_by_key("a")]), 0);
    EXPECT_EQ(value_caption(rows[value_row_by_key("Z")]), u"zz");
}

TEST(CmcParameters, ClampingBarsAndCaption)
{
    struct Case {
        CmcParameter p;
        const char* typed;
        double value;
        int bar;
    };
    const Case cases[] = {
        {CmcParameter::Cf, "0", 0.01, 1},      {CmcParameter::Cf, "7,5", 5.0, 500},
        {CmcParameter::Cf, " 1.234 ", 1.234, 123}, {CmcParameter::L, "0.5", 1.0, 100},
        {CmcParameter::L, "2", 2.0, 200},      {CmcParameter::C, "1.5", 1.5, 150},
        {CmcParameter::C, "abc", 1.0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_DOUBLE_EQ(cmc_read_field(c.p, c.typed), c.value);
        EXPECT_EQ(cmc_bar_position(c.p, c.value), c.bar);
    }
    EXPECT_EQ(cmc_field_text(1.234), "1.23");
    EXPECT_EQ(cmc_bar_step(CmcParameter::L, 195, 10), 200);
    EXPECT_EQ(cmc_bar_step(CmcParameter::Cf, 5, -10), 1);
    EXPECT_DOUBLE_EQ(cmc_bar_value(CmcParameter::Cf, 250), 2.5);
    EXPECT_EQ(cmc_caption(2.0, 1.0), "Ecmc(2:1)");
    EXPECT_EQ(cmc_caption(1.5, 1.25), "Ecmc(1.5:1.25)");
    EXPECT_EQ(cmc_button_text(1.0, 1.0), "Ecmc(1:1)...");
}

} // namespace

// In English the direction rows print the English words the language file gives.
TEST_F(ValueCatalogue, DirectionWordsInEnglish)
{
    MeasurementPtr sm = value_measurement(u"Std", 1, MeasurementKind::Standard);
    MeasurementPtr tm = value_measurement(u"Smp");
    SpectrumRecord* s = sm->spectra[0];
    SpectrumRecord* t = tm->spectra[0];
    set_lab(*s, 50, 10, 10);
    text_catalogue_load("&ShiftDarker Darker\n&ShiftBluer Bluer\n");
    text_language_set(Language::English);
    set_lab(*t, 48.5, 10, 7);
    EXPECT_EQ(value_text("dL_text", ctx_, s, t), "-1.50 Darker");
    EXPECT_EQ(value_text("db_text", ctx_, s, t), "-3.00 Bluer");
    EXPECT_EQ(value_text("da_text", ctx_, s, t), "+0.00 Кра");  // not translated: the Russian word
    text_language_set(Language::Russian);
    text_catalogue_clear();
}
