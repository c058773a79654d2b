// The "Standard" row of the values: it names the standard a sample is judged against (its linked
// standard, else the standard of the comparison) and stays blank for a standard itself.
#include "process_state.h"
#include "value_fixture.h"

#include "values/value_set.h"
#include "values/values_report.h"

#include <gtest/gtest.h>

namespace {

TEST(StandardRow, NamesTheStandardTheSampleIsJudgedAgainst)
{
    const ScopedValueCatalogue catalogue;
    const ScopedSettings settings;
    const ValueContext ctx;
    // Standard A measured with two geometries; B another standard; a sample linked to A measured
    // like A's second spectrum, and one linked to none.
    MeasurementPtr a = value_measurement(u"Paint A", 2, MeasurementKind::Standard);
    MeasurementPtr b = value_measurement(u"Paint B", 1, MeasurementKind::Standard);
    MeasurementPtr linked = value_measurement(u"A batch 2401");
    MeasurementPtr loose = value_measurement(u"Loose batch");
    a->spectra[1]->geometry = TT_GEOMETRY_SPEX;
    linked->spectra[0]->geometry = TT_GEOMETRY_SPEX;
    linked->linked_standard = a.get();
    SpectrumRecord* a1 = a->spectra[0];
    SpectrumRecord* a2 = a->spectra[1];
    SpectrumRecord* b1 = b->spectra[0];

    const struct {
        const char* what;
        const SpectrumRecord* standard;
        SpectrumRecord* target;
        const char* text;
    } cases[] = {
        {"linked, its standard current", a2, linked->spectra[0], "Paint A (R2) "},
        {"linked, another standard current", b1, linked->spectra[0], "Paint A (R2) "},
        {"linked, no standard current", nullptr, linked->spectra[0], "Paint A (R2) "},
        {"not linked", b1, loose->spectra[0], "Paint B (R1) "},
        {"not linked, no standard current", nullptr, loose->spectra[0], ""},
        {"the standard itself", a1, a1, ""},
        {"a standard beside the current one", b1, a2, ""},
        {"a standard with none current", nullptr, a1, ""},
        {"a sample used as the standard", loose->spectra[0], loose->spectra[0], ""},
        {"no target", a1, nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value_text("Standard", ctx, c.standard, c.target), c.text) << c.what;

    // The linked standard's spectrum measured like the sample, else its first one.
    linked->spectra[0]->geometry = TT_GEOMETRY_ANGLE;
    EXPECT_EQ(value_text("Standard", ctx, b1, linked->spectra[0]), "Paint A (R1) ");
}

TEST(StandardRow, TheReportHeadingAndTheJsonNameTheStandard)
{
    const ScopedColourState colour(true);
    const ScopedValueCatalogue catalogue;
    MeasurementPtr standard = value_measurement(u"Paint A", 1, MeasurementKind::Standard);
    MeasurementPtr sample = value_measurement(u"A batch 2401");
    sample->linked_standard = standard.get();
    value_set_load_text("Standard\nSample\n");
    ReportInput in;
    in.values.cc = current_colour_conditions();
    in.standard = standard->spectra[0];
    in.sample = sample->spectra[0];
    in.values.selection = {sample->spectra[0]};
    const std::string report = values_report_text(in);
    EXPECT_EQ(report.rfind("Standard:\tPaint A (R1) \nSample:\tA batch 2401 (R1) \n", 0), 0u) << report;

    const std::string json = values_json(standard->spectra[0], sample->spectra[0], in.values);
    EXPECT_NE(json.find("\"Standard\":{\"name\":\"Standard\",\"std\":\"\",\"smp\":\"Paint A (R1) \"}"), std::string::npos)
        << json;
}

} // namespace
