// The standard's tolerance dialog as plain functions: its content for a set, the fields each
// formula greys, what OK reads and refuses; and the properties window's tolerance row, which names
// every formula with its factors and keeps one it shows.
#include "app/measurement_properties.h"
#include "app/tolerance_dialog.h"
#include "base/encoding.h"
#include "collections/document.h"
#include "measure/tolerance_set.h"
#include "process_state.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

namespace {

ToleranceSet e2000(double limit)
{
    ToleranceSet s;
    s.formula = ToleranceFormula::E2000;
    s.limit = limit;
    return s;
}

class ToleranceDialogTest : public ::testing::Test {
protected:
    ScopedSettings settings_guard;
    Document doc_;
    Collections& c_ = doc_.collections();

    Measurement* standard()
    {
        MeasurementPtr t = make_measurement(400, 700, 10);
        Measurement* m = c_.create_measurement(t.get(), MeasurementKind::Standard, nullptr);
        m->header.modified = 0;
        return m;
    }
};

TEST_F(ToleranceDialogTest, ContentShowsTheSetAndGreysWhatTheFormulaLeavesOut)
{
    ToleranceSet set = e2000(0.8);
    set.kl = 2;
    set.dl = 0.125;
    ToleranceDialogContent c = tolerance_dialog_content(set);
    EXPECT_EQ(c.formula, 3);
    EXPECT_FALSE(c.use_global);
    EXPECT_EQ(c.fields[kTfLimit], u"0.8");
    EXPECT_EQ(c.fields[kTfKl], u"2");
    EXPECT_EQ(c.fields[kTfDl], u"0.125");  // shown whole: OK must not round it
    EXPECT_EQ(c.fields[kTfCmcL], u"1");

    // Which fields each formula offers (limit, l, c, kL, kC, kH; components always).
    struct Case {
        int formula;
        bool global;
        std::array<bool, 6> enabled;
    };
    for (const Case& k : {Case{0, false, {1, 0, 0, 0, 0, 0}}, Case{1, false, {1, 1, 1, 0, 0, 0}},
                          Case{2, false, {1, 0, 0, 0, 0, 0}}, Case{3, false, {1, 0, 0, 1, 1, 1}},
                          Case{1, true, {0, 1, 1, 0, 0, 0}}}) {
        SCOPED_TRACE(k.formula);
        c.formula = k.formula;
        c.use_global = k.global;
        for (int f = 0; f < 6; ++f)
            EXPECT_EQ(tolerance_field_enabled(c, static_cast<ToleranceField>(f)), k.enabled[static_cast<size_t>(f)]) << f;
        for (int f = kTfDl; f < kTfCount; ++f)
            EXPECT_TRUE(tolerance_field_enabled(c, static_cast<ToleranceField>(f)));
    }

    // No own limit: the global tolerance is ticked; an unknown code shows as CMC.
    ToleranceSet none;
    none.formula = static_cast<ToleranceFormula>(7);
    c = tolerance_dialog_content(none);
    EXPECT_TRUE(c.use_global);
    EXPECT_EQ(c.formula, 1);
}

TEST_F(ToleranceDialogTest, OkReadsTheFieldsOrRefusesOne)
{
    ToleranceSet before = e2000(0.8);
    before.cmc_l = 2;
    ToleranceDialogContent c = tolerance_dialog_content(before);
    c.fields[kTfLimit] = u"1,2";
    c.fields[kTfKc] = u"1.5";
    c.fields[kTfDh] = u"0.4";
    c.fields[kTfCmcL] = u"junk";  // greyed under ΔE2000: not read, the set keeps 2
    ToleranceDialogResult r = tolerance_dialog_read(c, before);
    ASSERT_TRUE(r.ok()) << utf16_to_utf8(r.message);
    ToleranceSet expected = before;
    expected.limit = 1.2;
    expected.kc = 1.5;
    expected.dh = 0.4;
    EXPECT_EQ(r.set, expected);

    // "Use the global tolerance" clears the own limit and keeps the rest.
    c.use_global = true;
    c.fields[kTfLimit] = u"junk";
    r = tolerance_dialog_read(c, before);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.set.limit, 0.0);
    EXPECT_EQ(r.set.dh, 0.4);

    // Each refusal names its field; nothing else decides.
    struct Bad {
        int formula;
        ToleranceField field;
        const char16_t* text;
    };
    for (const Bad& b : {Bad{3, kTfKl, u"0"}, Bad{1, kTfCmcC, u"-1"}, Bad{0, kTfDa, u"-0.1"}, Bad{2, kTfDb, u"x"},
                         Bad{0, kTfLimit, u"0"}, Bad{0, kTfLimit, u""}}) {
        SCOPED_TRACE(static_cast<int>(b.field));
        ToleranceDialogContent bad = tolerance_dialog_content(e2000(1.0));
        bad.formula = b.formula;
        bad.fields[static_cast<size_t>(b.field)] = b.text;
        const ToleranceDialogResult refused = tolerance_dialog_read(bad, e2000(1.0));
        EXPECT_EQ(refused.refused, b.field);
        EXPECT_FALSE(refused.message.empty());
    }
}

TEST_F(ToleranceDialogTest, ApplyMarksOnlyAChange)
{
    Measurement* m = standard();
    tolerance_dialog_apply(c_, *m, tolerance_set(*m));
    EXPECT_FALSE(m->header.modified);
    EXPECT_FALSE(c_.modified());
    tolerance_dialog_apply(c_, *m, e2000(0.5));
    EXPECT_EQ(tolerance_set(*m), e2000(0.5));
    EXPECT_TRUE(m->header.modified);
    EXPECT_TRUE(c_.modified());
}

TEST_F(ToleranceDialogTest, PropertiesRowNamesTheFormulaAndOkKeepsIt)
{
    struct Case {
        ToleranceSet set;
        int selected;
        std::u16string shown;
    };
    ToleranceSet cmc;
    cmc.formula = ToleranceFormula::Cmc;
    cmc.limit = 1;
    cmc.cmc_l = 2;
    ToleranceSet e00 = e2000(0.8);
    e00.kl = 2;
    ToleranceSet e94;
    e94.formula = ToleranceFormula::E94;
    e94.limit = 1;
    for (const Case& k : {Case{cmc, 1, u"ΔEcmc (2:1)"}, Case{e00, 3, u"ΔE2000 (2:1:1)"}, Case{e94, 2, u"ΔE94"},
                          Case{e2000(1), 3, u"ΔE2000"}}) {
        SCOPED_TRACE(k.selected);
        Measurement* m = standard();
        set_tolerance_set(*m, k.set);
        FieldMap fields = measurement_properties_fields(*m);
        ASSERT_EQ(fields[kMpFormula].items.size(), 4u);
        ASSERT_EQ(fields[kMpFormula].selected, k.selected);
        EXPECT_EQ(fields[kMpFormula].items[static_cast<size_t>(k.selected)], k.shown);
        EXPECT_TRUE(fields[kMpToleranceDialog].enabled);
        // OK with the window as shown leaves the set as it was.
        ASSERT_FALSE(measurement_properties_apply(c_, *m, fields));
        EXPECT_EQ(tolerance_set(*m), k.set);
    }
}

} // namespace
