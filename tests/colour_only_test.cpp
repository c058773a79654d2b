// Colour-only standards (L*a*b* under a stated illuminant and observer, no spectrum): read from and
// written to CxF 3, CxF 2 and QTX, their colour values, and custom spectra of irregular
// wavelengths carried onto a grid.
#include "cxf_fixture.h"
#include "qtx_fixture.h"

#include "app/stated_colour_properties.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "colour/stated_conditions.h"
#include "colour/tristimulus.h"
#include "colour/whiteness.h"
#include "measure/interpolation.h"
#include "diagram_fixture.h"
#include "display/ab_diagram.h"
#include "display/lab_scene.h"
#include "display/curve_graph.h"
#include "display/xy_diagram.h"
#include "exchange/cxf2_writer.h"
#include "exchange/cxf3_writer.h"
#include "exchange/qtx_writer.h"
#include "measure/stated_colour.h"
#include "value_fixture.h"

#include <cmath>

namespace {

namespace fs = std::filesystem;

// Test fixture built on CxfTest, with two helpers: one puts a colour-only standard into the
// collections, the other reads back the stated colour of a single-record measurement. Most tests
// in this group pair the two.
class ColourOnly : public CxfTest {
protected:
    // A colour-only standard in the collections.
    Measurement* add_colour_only(std::string_view name, const StatedColour& colour)
    {
        // The measurement gets an empty WavelengthGrid and no spectra. The record added next
        // therefore has no spectral points, and only the stated colour set on it carries the
        // colour.
        Measurement* m = add(MeasurementKind::Standard, name, WavelengthGrid{}, {});
        SpectrumRecord* s = collections().add_spectrum(*m, -1, nullptr);
        set_stated_colour(*s, colour);
        return m;
    }

    // Gives a value only when the measurement has exactly one record. With none or several it
    // yields nullopt, so a test that expects a colour also proves there is a single record.
    static std::optional<StatedColour> colour_of(const Measurement& m)
    {
        return m.spectrum_count() == 1 ? stated_colour(*m.spectra[0]) : std::nullopt;
    }

    // As a member it lives for the whole of each test. The free test at the end builds its own
    // instance instead.
    ScopedColourState colour_{true};
};

// These values are exact in binary floating point, so tests can compare them with EXPECT_EQ after
// they are written to text and read back.
const StatedColour kBrand{.L = 52.25, .a = -13.5, .b = 31.125, .illuminant = "CIE_D65", .observer = "CIE1931"};

// The L, A and B written here are always kBrand's values. spec becomes the ColorSpecification
// reference, and extra goes inside ColorValues right after the ColorCIELab element.
std::string lab_object(std::string_view name, std::string_view spec, std::string_view extra = {})
{
    return "<Object ObjectType=\"Standard\" Name=\"" + std::string(name) +
           "\"><ColorValues><ColorCIELab ColorSpecification=\"" + std::string(spec) +
           "\"><L>52.25</L><A>-13.5</A><B>31.125</B></ColorCIELab>" + std::string(extra) +
           "</ColorValues></Object>";
}

// The illuminant and observer are written as given. This lets a test pass CxF-style names such as
// "D65" or "10_Degree" and check how the reader maps them.
std::string tristimulus_spec(std::string_view id, std::string_view illuminant, std::string_view observer)
{
    return "<ColorSpecification Id=\"" + std::string(id) + "\"><TristimulusSpec><Illuminant>" +
           std::string(illuminant) + "</Illuminant><Observer>" + std::string(observer) +
           "</Observer></TristimulusSpec></ColorSpecification>";
}

// The test is skipped, not failed, when the shared exchange directory is not found.
TEST_F(ColourOnly, RealFileOfLabOnlyObjectsGivesColourOnlyStandards)
{
    const fs::path dir = shared_exchange_dir();
    if (dir.empty())
        GTEST_SKIP() << "no shared exchange files";
    ASSERT_EQ(read(read_file(dir / "unicode_special_characters.cxf")), 0) << log_.text();
    const std::vector<Measurement*> s = standards();
    // All twelve objects in this file must become standards, and none may become a sample.
    ASSERT_EQ(s.size(), 12u);
    EXPECT_TRUE(samples().empty());
    for (const Measurement* m : s) {
        SCOPED_TRACE(name_of(m->header));
        const std::optional<StatedColour> c = colour_of(*m);
        ASSERT_TRUE(c);
        // A colour-only standard keeps its record with zero points; the colour sits beside it
        // rather than in values.
        EXPECT_EQ(m->spectra[0]->point_count, 0);
        EXPECT_EQ(c->illuminant, "CIE_D65");
        EXPECT_EQ(c->observer, "CIE1931");
    }
    const Measurement* emoji = collections().find_standard(u16("🎨 Rainbow Colors 🌈"));
    ASSERT_NE(emoji, nullptr);
    // Positional initialisation follows the order L, a, b, illuminant, observer.
    EXPECT_EQ(colour_of(*emoji), (StatedColour{75.0, 25.0, -15.0, "CIE_D65", "CIE1931"}));
    EXPECT_FALSE(log_.contains("values for the")) << log_.text();
}

// The ColorSpecification follows the objects, may name an illuminant the list lacks, or be missing.
TEST_F(ColourOnly, StatedConditionsComeFromTheSpecification)
{
    struct Case {
        const char* spec;
        const char* illuminant;
        const char* observer;
        StatedColour expected;
    };
    // In the fourth case the object refers to "none" while only "s" is defined. The stated
    // conditions then fall back to CIE_D50 and CIE1931, even though the specification says D65.
    // D93 is kept as written because it does not map to a list name.
    const Case cases[] = {
        {"s", "D65", "10_Degree", {52.25, -13.5, 31.125, "CIE_D65", "CIE1964"}},
        {"s", "F11", "2_Degree", {52.25, -13.5, 31.125, "CIE_F11", "CIE1931"}},
        {"s", "D93", "2_Degree", {52.25, -13.5, 31.125, "D93", "CIE1931"}},
        {"none", "D65", "2_Degree", {52.25, -13.5, 31.125, "CIE_D50", "CIE1931"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.illuminant);
        // Reset between cases so standards() holds only the one object read in this case.
        collections().reset();
        // The ColorSpecificationCollection comes after the object that refers to it, so the
        // reference can only be resolved once both have been read.
        ASSERT_EQ(read(cxf3_text("<ObjectCollection>" + lab_object("Brand", c.spec) +
                                 "</ObjectCollection><ColorSpecificationCollection>" +
                                 tristimulus_spec("s", c.illuminant, c.observer) + "</ColorSpecificationCollection>")),
                  0);
        ASSERT_EQ(standards().size(), 1u);
        EXPECT_EQ(colour_of(*standards()[0]), c.expected);
        // A colour-only standard has no valid grid, whichever case produced it.
        EXPECT_FALSE(grid_of(*standards()[0]).valid());
    }
}

TEST_F(ColourOnly, ObjectsInColourSpacesNotReadAreNamed)
{
    const std::string rgb = "<Object ObjectType=\"Standard\" Name=\"Logo red\"><ColorValues>"
                            "<ColorSRGB><R>200</R><G>16</G><B>46</B></ColorSRGB>"
                            "<ColorCMYK><Cyan>0</Cyan></ColorCMYK></ColorValues></Object>";
    // Beside a spectrum or an L*a*b* the other spaces are simply not needed.
    const std::string with_lab = lab_object("Brand", "s", "<ColorSRGB><R>1</R><G>2</G><B>3</B></ColorSRGB>");
    // The read result is not asserted here; only the log and the Brand standard are checked.
    read(cxf3_text("<ObjectCollection>" + rgb + with_lab + "</ObjectCollection>"));
    // The message lists the unread spaces in the order they appear in the object.
    EXPECT_TRUE(log_.contains("'Logo red' holds its colour only as ColorSRGB, ColorCMYK, which is not read"))
        << log_.text();
    // Brand also holds an sRGB value, but because it has L*a*b* no note is logged for it.
    EXPECT_FALSE(log_.contains("'Brand' holds")) << log_.text();
    const Measurement* brand = collections().find_standard(u"Brand");
    ASSERT_NE(brand, nullptr);
    // If the sRGB B (3) were taken, b would not be 31.125.
    EXPECT_EQ(colour_of(*brand)->b, 31.125);  // the B of the RGB is not taken for the L*a*b* one
}

TEST_F(ColourOnly, IrregularCustomSpectrumIsCarriedOntoAWholeNanometreGrid)
{
    // Out of order, 410 given twice (mean 0.3), a fractional wavelength: bands 400, 410, 420.5, 430
    // at a mean step of 10 nm give 400..430 by 10, linear between the bands.
    const std::string object =
        "<Object ObjectType=\"Standard\" Name=\"Irregular\"><ColorValues>"
        "<CustomSpectrum Name=\"c\" ColorSpecification=\"s\">"
        "<SpectralPoint WL=\"420.5\">0.5</SpectralPoint><SpectralPoint WL=\"400\">0.1</SpectralPoint>"
        "<SpectralPoint WL=\"410\">0.2</SpectralPoint><SpectralPoint WL=\"410\">0.4</SpectralPoint>"
        "<SpectralPoint WL=\"430\">0.6</SpectralPoint></CustomSpectrum></ColorValues></Object>";
    // The ColorSpecification's range is of no measured grid here: the custom grid stays.
    const std::string spec = "<ColorSpecification Id=\"s\"><MeasurementSpec><WavelengthRange StartWL=\"380\" "
                             "Increment=\"5\"/></MeasurementSpec></ColorSpecification>";
    ASSERT_EQ(read(cxf3_text("<ObjectCollection>" + object + "</ObjectCollection><ColorSpecificationCollection>" +
                             spec + "</ColorSpecificationCollection>")),
              0)
        << log_.text();
    ASSERT_EQ(standards().size(), 1u);
    const Measurement& m = *standards()[0];
    // 400 to 430 by 10 gives four points, matching point_count below.
    EXPECT_EQ(grid_of(m), (WavelengthGrid{.first = 400, .last = 430, .step = 10}));
    ASSERT_EQ(m.spectrum_count(), 1);
    ASSERT_EQ(m.spectra[0]->point_count, 4);
    // Trace: 400 gives 0.1. The two 410 values average to (0.2+0.4)/2 = 0.3. 420 lies between 410
    // (0.3) and 420.5 (0.5), giving 0.3 + 0.2·10/10.5 ≈ 0.4905. 430 gives 0.6.
    const double expected[] = {0.1, 0.3, 0.3 + 0.2 * 10.0 / 10.5, 0.6};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(m.spectra[0]->values[i], expected[i], 1e-12) << i;
    // The reader logs the grid it carried the spectrum onto, as first-last/step.
    EXPECT_TRUE(log_.contains("carried onto 400-430/10")) << log_.text();
}

// Each of the four standards must end with a valid grid and a point count equal to that grid's
// point count.
TEST_F(ColourOnly, RealCustomSpectrumFileReadsEveryObject)
{
    const fs::path dir = shared_exchange_dir();
    if (dir.empty())
        GTEST_SKIP() << "no shared exchange files";
    ASSERT_EQ(read(read_file(dir / "custom_spectrum_irregular.cxf")), 0) << log_.text();
    ASSERT_EQ(standards().size(), 4u);
    for (const Measurement* m : standards()) {
        SCOPED_TRACE(name_of(m->header));
        ASSERT_EQ(m->spectrum_count(), 1);
        EXPECT_TRUE(grid_of(*m).valid());
        EXPECT_GT(m->spectra[0]->point_count, 1);
        EXPECT_EQ(m->spectra[0]->point_count, grid_of(*m).points());
    }
}

// The three stated colours cover a list illuminant with the 10° observer (CIE_A/CIE1964), the
// default pair, and D93, which the illuminant list lacks.
TEST_F(ColourOnly, Cxf3RoundTripKeepsTheStatedColour)
{
    const StatedColour tenth{.L = 40.0, .a = 2.5, .b = -7.75, .illuminant = "CIE_A", .observer = "CIE1964"};
    const StatedColour unknown{.L = 60.0, .a = 1.0, .b = 2.0, .illuminant = "D93", .observer = "CIE1931"};
    add_colour_only("Brand", kBrand);
    add_colour_only("Tenth", tenth);
    add_colour_only("Unknown", unknown);
    // A spectral standard is written alongside, so the test can check it gains no stated colour on
    // the way back.
    add(MeasurementKind::Standard, "Measured", {.first = 400, .last = 420, .step = 10}, {{0.1, 0.2, 0.3}});
    // The writer takes a non-const NodeHeader pointer, hence the const_cast on the standards root.
    const CxfDocumentText doc = cxf3_document(collections(), const_cast<NodeHeader*>(&collections().standards_root()), cxf_write_options(current_colour_conditions()));
    ASSERT_FALSE(doc.text.empty());
    // The specification id is built from the list names, so kBrand's CIE_D65/CIE1931 gives
    // "CIELab-CIE_D65-CIE1931". The Illuminant element inside it uses the CxF name D65.
    EXPECT_NE(doc.text.find("<ColorCIELab ColorSpecification=\"CIELab-CIE_D65-CIE1931\">"), std::string::npos)
        << doc.text;
    EXPECT_NE(doc.text.find("<Illuminant>D65</Illuminant>"), std::string::npos);

    // Reset first, so that the four standards found afterwards come only from the written text.
    collections().reset();
    ASSERT_EQ(read(doc.text), 0) << log_.text();
    ASSERT_EQ(standards().size(), 4u);
    EXPECT_EQ(colour_of(*collections().find_standard(u"Brand")), kBrand);
    EXPECT_EQ(colour_of(*collections().find_standard(u"Tenth")), tenth);
    EXPECT_EQ(colour_of(*collections().find_standard(u"Unknown")), unknown);
    const Measurement* measured = collections().find_standard(u"Measured");
    EXPECT_EQ(grid_of(*measured), (WavelengthGrid{.first = 400, .last = 420, .step = 10}));
    // The round trip must not turn the measured spectrum into a colour-only record.
    EXPECT_FALSE(stated_colour(*measured->spectra[0]));
}

TEST_F(ColourOnly, Cxf2WritesTheStatedLabAndQtxSaysItIsLeftOut)
{
    add_colour_only("Brand", kBrand);
    add(MeasurementKind::Standard, "Measured", {.first = 400, .last = 420, .step = 10}, {{0.1, 0.2, 0.3}});

    const CxfDocumentText cxf2 = cxf2_document(collections(), "t.cxf", const_cast<NodeHeader*>(&collections().standards_root()), cxf_write_options(current_colour_conditions()));
    // CxF 2 writes prefixed names: CIE_D65 becomes Illuminant_D65, and CIE1931 becomes the 2
    // degree field of view.
    EXPECT_NE(cxf2.text.find("<Illuminant>Illuminant_D65</Illuminant>"), std::string::npos) << cxf2.text;
    EXPECT_NE(cxf2.text.find("<FieldOfView>FieldOfView_2_Degree</FieldOfView>"), std::string::npos);
    EXPECT_NE(cxf2.text.find("<L>52.25</L>"), std::string::npos);
    // The empty grid of the colour-only standard must not produce a reflectance point at
    // wavelength 0.
    EXPECT_EQ(cxf2.text.find("ReflectancePoint Wavelength=\"0.0\""), std::string::npos);

    std::string text;
    QtxWriteNotes notes;
    // The call succeeds even though one standard cannot be written. The names of left-out
    // colour-only standards come back in notes.
    ASSERT_TRUE(qtx_document(collections(), nullptr, QtxWriteOptions{}, text, &notes));
    EXPECT_EQ(notes.colour_only, std::vector<std::string>{"Brand"});
    // Brand must not appear anywhere in the QTX text, while the measured standard is still
    // written.
    EXPECT_EQ(text.find("Brand"), std::string::npos);
    EXPECT_NE(text.find("STD_NAME=Measured"), std::string::npos);
    EXPECT_TRUE(log_.contains("'Brand' is given only as L*a*b*")) << log_.text();
}

TEST_F(ColourOnly, ColourValuesAreTheStatedOnesAndSpectralValuesAreNotAvailable)
{
    // Built outside the collections with measurement_new and spectrum_add, so only the record
    // functions are exercised.
    MeasurementPtr m = measurement_new(MeasurementKind::Standard);
    SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
    set_stated_colour(*s, kBrand);
    ColourConditions cc = current_colour_conditions();
    cc.illuminant = illuminant_by_name("CIE_A");  // other than the stated conditions
    cc.observer = &observer_cie1964;

    Lab lab{};
    // record_lab returns 1 and yields the stated L*a*b* unchanged, even though cc asks for CIE_A
    // and 10°.
    EXPECT_EQ(record_lab(s, lab, cc), 1);
    EXPECT_EQ(lab.L, kBrand.L);
    EXPECT_EQ(lab.b, kBrand.b);
    record_colour_compute(s, cc);
    // C* is derived from the stated a and b: hypot(-13.5, 31.125) ≈ 33.93.
    EXPECT_DOUBLE_EQ(s->colour[kC], std::hypot(kBrand.a, kBrand.b));
    // XYZ under the stated white (D65, 2°) gives the stated L*a*b* back.
    TristimulusBlock block{s->colour[kX], s->colour[kY], s->colour[kZ], s->colour[kX + 3], s->colour[kX + 4],
                           s->colour[kX + 5]};
    const double* d65 = stored_white(*illuminant_by_name("CIE_D65"), &observer_cie1931);
    EXPECT_DOUBLE_EQ(block[3], d65[0]);
    const Lab back = xyz_to_lab(block);
    EXPECT_NEAR(back.L, kBrand.L, 1e-9);
    EXPECT_NEAR(back.a, kBrand.a, 1e-9);
    // The chromaticity x is derived from the stated XYZ, so it must be finite.
    EXPECT_TRUE(std::isfinite(s->colour[kx]));

    ValueContext ctx;
    ctx.cc = cc;
    EXPECT_EQ(value_text("L", ctx, nullptr, s), "52.25");
    // Quantities that need a spectrum give "---" for a colour-only record rather than a number.
    for (const char* spectral : {"CIE_WI", "ISO_Brightness", "OD_wl", "GOST_30116"})
        EXPECT_EQ(value_text(spectral, ctx, nullptr, s), "---") << spectral;
    // When cc differs from the stated conditions, the text says so. When it matches, only the pair
    // is shown, as on the next check.
    EXPECT_EQ(value_text("Conditions", ctx, nullptr, s), "L*a*b* stated under CIE_D65/CIE1931");
    ctx.cc.illuminant = illuminant_by_name("CIE_D65");
    ctx.cc.observer = &observer_cie1931;
    EXPECT_EQ(value_text("Conditions", ctx, nullptr, s), "CIE_D65/CIE1931");

    // An illuminant the lists lack: L*a*b* stays, what needs its white is not available.
    set_stated_colour(*s, {.L = 50, .a = 0, .b = 0, .illuminant = "D93", .observer = "CIE1931"});
    // With D93 there is no stored white. L* is kept, and everything derived through XYZ becomes
    // NaN.
    record_colour_compute(s, cc);
    EXPECT_EQ(s->colour[kL], 50.0);
    EXPECT_TRUE(std::isnan(s->colour[kX]));
    EXPECT_TRUE(std::isnan(s->colour[kx]));
}

TEST_F(ColourOnly, CopiedOntoAMeasuredGridItStaysColourOnly)
{
    // Even from a measurement on a grid (a colour-only record pasted beside spectra).
    MeasurementPtr from = measurement_new(MeasurementKind::Standard);
    set_grid(*from, {.first = 400, .last = 700, .step = 10});
    SpectrumRecord* s = spectrum_add(*from, -1, nullptr);
    set_stated_colour(*s, kBrand);
    MeasurementPtr to = measurement_new(MeasurementKind::Standard);
    set_grid(*to, {.first = 400, .last = 700, .step = 10});
    // Copied onto a 31-point grid, the record still keeps zero points; only the stated colour
    // comes across.
    const SpectrumRecord* copy = spectrum_add(*to, -1, s);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->point_count, 0);
    EXPECT_EQ(stated_colour(*copy), kBrand);
    // Nothing spectral is read from its zeros.
    EXPECT_TRUE(std::isnan(record_value_at(copy, 500)));
    TristimulusBlock block{};
    // The call reports success, yet Y is NaN: the block is not built from zero values.
    EXPECT_TRUE(tristimulus_block(copy, illuminant_by_name("CIE_D65"), &observer_cie1931, block));
    EXPECT_TRUE(std::isnan(block[1]));
}

TEST_F(ColourOnly, PropertiesShowAndTakeTheTypedColour)
{
    Measurement* m = add_colour_only("Brand", {.L = 50, .a = 1, .b = 2, .illuminant = "D93", .observer = "CIE1964"});
    SpectrumRecord& s = *m->spectra[0];
    // Fields are filled from the stated colour, with L printed to six decimals.
    FieldMap f = stated_colour_properties_fields(*stated_colour(s));
    EXPECT_EQ(f[kScL].text, u"50.000000");
    // A stated illuminant the list lacks is offered, selected, so that OK keeps it.
    ASSERT_GE(f[kScIlluminant].selected, 0);
    EXPECT_EQ(f[kScIlluminant].items[static_cast<size_t>(f[kScIlluminant].selected)], u"D93");
    EXPECT_EQ(f[kScObserver].items[static_cast<size_t>(f[kScObserver].selected)], u"CIE1964");

    struct Case {
        std::u16string L, a;
        bool accepted;
    };
    // L of 101 and -0.5 are refused, as are a of -250 and the non-number "x". " 55,5 " is accepted
    // as 55.5, with the spaces trimmed and the comma taken as the decimal separator.
    const Case cases[] = {
        {u"101", u"0", false}, {u"-0.5", u"0", false}, {u"50", u"-250", false}, {u"x", u"0", false},
        {u" 55,5 ", u"-12.25", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.L + u" " + c.a));
        // Each case starts from a fresh copy of f, so b stays at 2 throughout.
        FieldMap typed = f;
        typed[kScL].text = c.L;
        typed[kScA].text = c.a;
        typed[kScIlluminant].selected = 0;  // the first of the list: CIE_A
        typed[kScObserver].selected = 0;    // CIE1931
        // Cleared so that the check after apply sees only this call's change.
        m->header.modified = 0;
        const FieldRefusal refused = stated_colour_properties_apply(collections(), s, typed);
        // A FieldRefusal converts to true when the typed fields were refused.
        EXPECT_EQ(static_cast<bool>(refused), !c.accepted);
        EXPECT_EQ(m->header.modified != 0, c.accepted);
    }
    // Only the last case is accepted. The record therefore ends at 55.5, -12.25 with b unchanged
    // at 2.0, under the first list entries CIE_A/CIE1931.
    EXPECT_EQ(stated_colour(s), (StatedColour{55.5, -12.25, 2.0, "CIE_A", "CIE1931"}));
}

TEST_F(ColourOnly, NewStandardFromLab)
{
    const StatedColour colour = default_stated_colour();
    EXPECT_EQ(colour.illuminant, "CIE_D65");
    // The new standard is added to the collections and must be the only standard there, with the
    // given colour and no grid.
    Measurement* m = create_colour_only_standard(collections(), kBrand);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(standards(), std::vector<Measurement*>{m});
    EXPECT_EQ(colour_of(*m), kBrand);
    EXPECT_EQ(m->spectra[0]->point_count, 0);
    EXPECT_FALSE(grid_of(*m).valid());
}

// The diagrams plot a colour-only standard at its stated colour; the spectrum graph has no curve.
TEST_F(ColourOnly, DiagramsPlotTheStatedColourAndTheGraphDrawsNoCurve)
{
    Measurement* standard = add_colour_only("Brand", kBrand);
    SpectrumRecord* stated = standard->spectra[0];
    // The sample is given by L*a*b* and tied to the colour-only standard, so the diagrams have
    // both a standard and a sample to plot.
    SpectrumRecord* sample = add_coloured(MeasurementKind::Sample, u"Batch", {50.0, -12.0, 30.0}, standard);
    ASSERT_NE(sample, nullptr);
    collections().select_spectrum(stated, {});
    collections().select_spectrum(sample, {});
    ColourConditions cc = current_colour_conditions();
    cc.illuminant = illuminant_by_name("CIE_D65");
    cc.observer = &observer_cie1931;

    // The a*b* diagram places the standard exactly at the stated a and b, not at values recomputed
    // under cc.
    const AbContent ab = ab_content(ab_layout(600, 400, 30, 14, 0.0), stated, sample, collections().selection(), cc);
    ASSERT_TRUE(ab.has_standard);
    EXPECT_EQ(ab.standard.a, kBrand.a);
    EXPECT_EQ(ab.standard.b, kBrand.b);
    const XyContent xy = xy_content(stated, sample, collections().selection(), cc);
    ASSERT_TRUE(xy.has_standard);
    double X, Y, Z;
    // The xy diagram uses the chromaticity of the stated XYZ: x = X / (X+Y+Z).
    ASSERT_TRUE(stated_xyz(kBrand, X, Y, Z));
    EXPECT_NEAR(xy.standard.x, X / (X + Y + Z), 1e-12);
    const LabScene scene = lab_scene(stated, sample, collections().selection(), cc, 0.0);
    EXPECT_TRUE(scene.has_standard);

    const SpectrumGeometry g = spectrum_geometry(600, 400, 30, 14, 100);
    // The stated record yields no spectrum curve and no difference curve, while the sample's
    // spectrum does yield one.
    EXPECT_TRUE(spectrum_curve(*stated, g, true, false).empty());
    EXPECT_TRUE(difference_curve(*stated, *sample, g, false).empty());
    EXPECT_FALSE(spectrum_curve(*sample, g, true, false).empty());
}

TEST(StatedConditions, NamesAcceptedForIlluminantsAndObservers)
{
    // This free test holds its own colour state for the name lookups below.
    ScopedColourState colour(true);
    // Short and lower-case illuminant names map to list names. D93 has no list entry and is
    // returned as given.
    EXPECT_EQ(illuminant_list_name("D65"), "CIE_D65");
    EXPECT_EQ(illuminant_list_name("cie_d50"), "CIE_D50");
    EXPECT_EQ(illuminant_list_name("D93"), "D93");
    for (const char* two : {"CIE1931", "2", "2_Degree"})
        EXPECT_EQ(observer_list_name(two), "CIE1931") << two;
    for (const char* ten : {"CIE1964", "10", "10_Degree"})
        EXPECT_EQ(observer_list_name(ten), "CIE1964") << ten;
    // An observer name that matches no accepted form gives an empty string.
    EXPECT_EQ(observer_list_name("Custom_CMF"), "");
    EXPECT_EQ(stated_conditions_text(kBrand), "CIE_D65/CIE1931");
}

} // namespace

#include "cli_run.h"

namespace {

TEST(CliColourOnly, ListPrintsTheStatedColourAndItsConditions)
{
    // The directory name includes the process id, so parallel runs do not share the input file.
    const fs::path dir = fs::path(::testing::TempDir()) / ("cli-colour-only-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The input holds an L*a*b* standard under D65 and 10°, plus a Trial object that has only an
    // sRGB value.
    write_file(dir / "in.cxf",
               cxf3_text("<ObjectCollection>" + lab_object("Brand", "s") +
                         "<Object ObjectType=\"Trial\" Name=\"Logo\"><ColorValues><ColorSRGB><R>1</R></ColorSRGB>"
                         "</ColorValues></Object></ObjectCollection><ColorSpecificationCollection>" +
                         tristimulus_spec("s", "D65", "10_Degree") + "</ColorSpecificationCollection>"));
    const CliRun r = run_shell(cli_program() + " list " + shell_quoted((dir / "in.cxf").string()));
    // The directory is removed before the expectations, so a failed check leaves no files behind.
    fs::remove_all(dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Both objects have the empty grid 0-0/0. The standard has one record, followed by a
    // tab-indented lab line with its values and conditions. The Trial object is listed as a sample
    // with no records, with Brand in its last field.
    EXPECT_EQ(r.out, "standard\tBrand\t1\t0-0/0\n"
                     "\tlab\t52.25\t-13.5\t31.125\tCIE_D65/CIE1964\n"
                     "sample\tLogo\t0\t0-0/0\tBrand\n");
    // The note about the unread sRGB colour goes to standard error, not to the listing.
    EXPECT_NE(r.err.find("'Logo' holds its colour only as ColorSRGB"), std::string::npos) << r.err;
}

} // namespace
