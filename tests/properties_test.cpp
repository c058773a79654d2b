// The properties windows as data: what "Spectrum preferences" and "Measurement preferences" show
// for a record, and what OK writes back — only the editable fields, nothing at all when a number
// is refused.
#include "app/measurement_properties.h"
#include "app/record_properties.h"
#include "collections/document.h"
#include "measure/grid.h"
#include "process_state.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <string>

namespace {

void set_name(Measurement& m, std::u16string_view name)
{
    m.header.name.assign(name);
}

void set_comment(Measurement& m, std::u16string_view text)
{
    m.comment.assign(text);
}

class SpectrumPropertiesTest : public ::testing::Test {
protected:
    ScopedSettings settings_guard;
    Document doc_;
    Collections& c_ = doc_.collections();
    RecordFixture f = make_record(400, 700, 10, ramp(31, 0.2, 0.01));
};

TEST_F(SpectrumPropertiesTest, ShowsTheConditionsReadOnly)
{
    SpectrumRecord& s = *f.r;
    s.correction[0] = 0.5;
    s.spectrum_type = TT_SPECTRUM_TRANSMITTANCE;
    s.geometry = TT_GEOMETRY_TEXT;
    s.geometry_text.assign("45\xB0/0");  // "45°/0" in code page 1251
    s.angle = 45;
    s.aperture = 35;
    s.filter = TT_FILTER_460_EXCLUDED;
    s.filter_position = 7;
    s.temperature = 23.456;

    FieldMap fields = spectrum_properties_fields(s);
    EXPECT_EQ(fields[kSpCorrL].text, u"0.500000");
    EXPECT_EQ(fields[kSpType].selected, 1);
    EXPECT_EQ(fields[kSpGeometry].items.at(3), u"45°/0");
    EXPECT_EQ(fields[kSpGeometry].selected, 3);
    EXPECT_EQ(fields[kSpAngle].text, u"45.0");
    EXPECT_EQ(fields[kSpAperture].text, u"3.5");
    // Code 5 reads "Unknown" in this window.
    EXPECT_EQ(fields[kSpFilter].items.at(static_cast<size_t>(fields[kSpFilter].selected)), u"Unknown");
    EXPECT_EQ(fields[kSpFilter].items.size(), 15u);
    EXPECT_EQ(fields[kSpFilterPosition].text, u"7");
    EXPECT_EQ(fields[kSpTemperature].text, u"23.46");
    for (int id : {kSpType, kSpGeometry, kSpFilter}) {
        const auto controls = spectrum_properties_window().controls;
        const auto row = std::find_if(controls.begin(), controls.end(),
                                      [id](const ControlDescription& c) { return c.id == id; });
        ASSERT_NE(row, controls.end());
        EXPECT_TRUE(row->style & kCtlDisabled) << id;
    }
    // An unknown spectrum type or geometry selects nothing.
    s.spectrum_type = 9;
    s.geometry = TT_GEOMETRY_ALL;
    fields = spectrum_properties_fields(s);
    EXPECT_EQ(fields[kSpType].selected, -1);
    EXPECT_EQ(fields[kSpGeometry].selected, -1);
}

TEST_F(SpectrumPropertiesTest, OkStoresTheCorrectionOrRefusesWithoutChange)
{
    f.m->header.modified = 0;
    FieldMap fields = spectrum_properties_fields(*f.r);
    fields[kSpCorrL].text = u" 1,5 ";
    fields[kSpCorrA].text = u"-0.25";
    fields[kSpCorrB].text = u"abc";
    const FieldRefusal refused = spectrum_properties_apply(c_, *f.r, fields);
    EXPECT_EQ(refused.id, kSpCorrB);
    EXPECT_NE(refused.message.find(u"Δb*"), std::u16string::npos);
    EXPECT_EQ(f.r->correction[0], 0.0);
    EXPECT_FALSE(f.m->header.modified);
    EXPECT_FALSE(c_.modified());

    fields[kSpCorrB].text = u"2";
    fields[kSpAngle].text = u"90";  // read-only: never written back
    EXPECT_FALSE(spectrum_properties_apply(c_, *f.r, fields));
    EXPECT_EQ(f.r->correction[0], 1.5);
    EXPECT_EQ(f.r->correction[1], -0.25);
    EXPECT_EQ(f.r->correction[2], 2.0);
    EXPECT_EQ(f.r->angle, 0.0);
    EXPECT_TRUE(f.m->header.modified);
    EXPECT_TRUE(c_.modified());
}

class MeasurementPropertiesTest : public ::testing::Test {
protected:
    ScopedSettings settings_guard;
    Document doc_;
    Collections& c_ = doc_.collections();

    Measurement* standard(std::u16string_view name, std::u16string_view comment = u"")
    {
        MeasurementPtr t = make_measurement(400, 700, 10);
        set_name(*t, name);
        set_comment(*t, comment);
        Measurement* m = c_.create_measurement(t.get(), MeasurementKind::Standard, nullptr);
        m->header.modified = 0;
        return m;
    }
};

TEST_F(MeasurementPropertiesTest, SampleShowsItsStandardsTolerancesGreyedAndOkKeepsThem)
{
    Measurement* std1 = standard(u"Std 1");
    std1->tolerance_formula = 1;
    std1->tolerances[0] = 1.2;
    std1->tolerances[5] = 0.4;
    MeasurementPtr grid = make_measurement(400, 700, 10);
    Measurement* smp = c_.create_measurement(grid.get(), MeasurementKind::Sample, std1);
    ASSERT_EQ(smp->linked_standard, std1);
    smp->serial_number.assign("SN-\xC0");  // "SN-А"
    smp->tolerances[0] = 7;

    FieldMap fields = measurement_properties_fields(*smp);
    EXPECT_EQ(fields[kMpLinked].text, u"Std 1");
    EXPECT_EQ(fields[kMpSerial].text, u"SN-А");
    // CxF files give these fields as UTF-8: shown as such, not as code page 1251.
    smp->software_version.assign("Цвет 2.1");
    EXPECT_EQ(measurement_properties_fields(*smp)[kMpSoftware].text, u"Цвет 2.1");
    EXPECT_EQ(fields[kMpFirst].text, u"400");
    EXPECT_EQ(fields[kMpStep].text, u"10");
    EXPECT_EQ(fields[kMpFormula].selected, 1);
    EXPECT_FALSE(fields[kMpFormula].enabled);
    EXPECT_EQ(fields[kMpTolerance].text, u"1.200000");
    EXPECT_EQ(fields[kMpTolerance + 5].text, u"0.400000");
    EXPECT_FALSE(fields[kMpTolerance].enabled);
    EXPECT_FALSE(fields[kMpPoints].enabled);

    fields[kMpTolerance].text = u"9";
    fields[kMpFormula].selected = 0;
    fields[kMpThickness].text = u"12,5";
    EXPECT_FALSE(measurement_properties_apply(c_, *smp, fields));
    EXPECT_EQ(smp->thickness, 12.5);
    EXPECT_EQ(smp->tolerances[0], 7.0);
    EXPECT_EQ(std1->tolerances[0], 1.2);
    EXPECT_EQ(std1->tolerance_formula, 1);
    EXPECT_TRUE(smp->header.modified);
    EXPECT_TRUE(c_.modified());

    // Without a link the tolerance fields stay empty.
    Measurement* lone = c_.create_measurement(nullptr, MeasurementKind::Sample, nullptr);
    fields = measurement_properties_fields(*lone);
    EXPECT_EQ(fields[kMpTolerance].text, u"");
    EXPECT_EQ(fields[kMpFormula].selected, -1);
    EXPECT_EQ(fields[kMpLinked].text, u"");
}

TEST_F(MeasurementPropertiesTest, StandardStoresToleranceFieldsAndPointsOrNothing)
{
    Measurement* m = standard(u"Std", u"old");
    FieldMap fields = measurement_properties_fields(*m);
    EXPECT_TRUE(fields[kMpTolerance].enabled);
    EXPECT_EQ(fields[kMpModified].text, u"Нет");
    ASSERT_EQ(fields[kMpPoints].rows.size(), 4u);
    EXPECT_EQ(fields[kMpPoints].rows[0][0], u"0");

    fields[kMpComment].text = u"new";
    fields[kMpFormula].selected = 1;
    for (int i = 0; i < 6; ++i)
        fields[kMpTolerance + i].text = field_fixed(0.5 + i, 1);
    fields[kMpPoints].rows[2] = {u"0,31", u"0.33"};

    // One bad number anywhere refuses the whole OK.
    using Bad = std::tuple<int, int, const char16_t*>;
    for (auto [id, cell, text] : {Bad{kMpTolerance + 3, -1, u"-1"}, Bad{kMpPoints, 3, u"x"}, Bad{kMpThickness, -1, u""}}) {
        FieldMap bad = fields;
        if (cell < 0)
            bad[id].text = text;
        else
            bad[id].rows[static_cast<size_t>(cell)][1] = text;
        EXPECT_EQ(measurement_properties_apply(c_, *m, bad).id, id);
        EXPECT_EQ(std::u16string_view(m->comment), u"old");
        EXPECT_EQ(m->tolerances[0], 0.0);
        EXPECT_FALSE(m->header.modified);
    }

    EXPECT_FALSE(measurement_properties_apply(c_, *m, fields));
    EXPECT_EQ(std::u16string_view(m->comment), u"new");
    EXPECT_EQ(m->tolerance_formula, 1);
    EXPECT_EQ(m->tolerances[0], 0.5);
    EXPECT_EQ(m->tolerances[5], 5.5);
    EXPECT_EQ(m->tolerance_points[2][0], 0.31);
    EXPECT_EQ(m->tolerance_points[2][1], 0.33);
    EXPECT_TRUE(m->header.modified);
    EXPECT_EQ(measurement_properties_fields(*m)[kMpModified].text, u"Да");
}

TEST_F(MeasurementPropertiesTest, PresetsAndThicknessEverywhere)
{
    Measurement* a = standard(u"A", u"VUZ-smp");
    Measurement* b = standard(u"B", u"VUZ-smp");
    Measurement* c = standard(u"C", u"VUZ-smp ");  // not exactly the keyword
    FieldMap fields = measurement_properties_fields(*a);
    EXPECT_EQ(fields[kMpPresets].selected, 3);

    fields[kMpComment].text = u"anything";
    measurement_properties_choice(kMpPresets, 3, fields);  // Калибровочный образец ЛКМ
    EXPECT_EQ(fields[kMpComment].text, u"VUZ-smp");
    EXPECT_EQ(comment_presets()[3].shown, u"Калибровочный образец ЛКМ");

    fields[kMpThickness].text = u"25";
    EXPECT_FALSE(measurement_properties_apply(c_, *a, fields));
    EXPECT_EQ(b->thickness, 0.0);  // not ticked

    fields[kMpThicknessEverywhere].checked = true;
    fields[kMpThickness].text = u"30";
    EXPECT_FALSE(measurement_properties_apply(c_, *a, fields));
    EXPECT_EQ(a->thickness, 30.0);
    EXPECT_EQ(b->thickness, 30.0);
    EXPECT_TRUE(b->header.modified);
    EXPECT_EQ(c->thickness, 0.0);
}

TEST_F(MeasurementPropertiesTest, OkKeepsALongCommentWhole)
{
    Measurement* m = standard(u"Long");
    const std::u16string text(900, u'ж');
    set_comment(*m, text);
    FieldMap fields = measurement_properties_fields(*m);
    EXPECT_FALSE(measurement_properties_apply(c_, *m, fields));
    EXPECT_EQ(std::u16string_view(m->comment), text);
}

} // namespace
