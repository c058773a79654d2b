// Colour-only standards through CxF version 2: a colour given as ColorSpaceCIELab without a
// spectrum reads as L*a*b* under its illuminant and field of view, and what the writer gives
// reads back the same; a CIELab beside spectra leaves the measurement as it was.
#include "cxf_fixture.h"

#include "exchange/cxf2_writer.h"
#include "measure/stated_colour.h"
#include "measure/tolerance_set.h"

#include <optional>

namespace {

// Fixture for colour-only measurements and for reading back their stated colour. It adds `colour_`
// to the collections, host and log that `CxfTest` sets up for each test.
class Cxf2ColourOnly : public CxfTest {
protected:
    // Gives a Standard when nothing is linked and a Sample otherwise. Both have an empty grid and
    // get no spectra from `add`, then one record from `add_spectrum` that holds only the stated
    // colour.
    Measurement* add_colour_only(std::string_view name, const StatedColour& colour, Measurement* linked = nullptr)
    {
        Measurement* m = add(linked ? MeasurementKind::Sample : MeasurementKind::Standard, name, WavelengthGrid{},
                             {}, linked);
        SpectrumRecord* s = collections().add_spectrum(*m, -1, nullptr);
        set_stated_colour(*s, colour);
        return m;
    }

    // Gives a colour only when there is exactly one spectrum. A null result of `find_standard`, or
    // a measurement with two spectra, then compares unequal to the expected colour instead of
    // being dereferenced wrongly.
    static std::optional<StatedColour> colour_of(const Measurement* m)
    {
        return m && m->spectrum_count() == 1 ? stated_colour(*m->spectra[0]) : std::nullopt;
    }

    // Constructed with true for each test and destroyed with the fixture.
    ScopedColourState colour_{true};
};

// L, a and b are exact binary fractions, so the `EXPECT_EQ` checks after writing and reading do
// not depend on rounding.
const StatedColour kBrand{.L = 52.25, .a = -13.5, .b = 31.125, .illuminant = "CIE_D65", .observer = "CIE1931"};

// A version 2 group of one standard whose Color holds `spaces`.
std::string group(std::string_view name, std::string_view spaces)
{
    // Only the Color element's name and content vary; the Device element stays empty.
    return "<StandardAndMeasurement><Standard><Device/><Color ColorName=\"" + std::string(name) + "\">" +
           std::string(spaces) + "</Color></Standard></StandardAndMeasurement>\n";
}

// The default values are kBrand's L, a and b, which is why the cases expect 52.25, -13.5 and
// 31.125. Passing `values` replaces all three, as the "incomplete" case does by leaving out B.
std::string cielab(std::string_view conditions, std::string_view values = "<L>52.25</L><A>-13.5</A><B>31.125</B>")
{
    return "<ColorSpaceCIELab Name=\"Lab\"><ColorSpaceSpecificationSpectrumTristimulus>" + std::string(conditions) +
           "</ColorSpaceSpecificationSpectrumTristimulus>" + std::string(values) + "</ColorSpaceCIELab>";
}

// The reader turns these conditions into the stated illuminant and observer. For example,
// Illuminant_F11 with FieldOfView_10_Degree gives CIE_F11 and CIE1964.
std::string stated(std::string_view illuminant, std::string_view field_of_view)
{
    return "<IlluminationOptions><Illuminant>" + std::string(illuminant) +
           "</Illuminant></IlluminationOptions><FieldOfView>" + std::string(field_of_view) + "</FieldOfView>";
}

// Sets up Brand with an E2000 tolerance set, Tenth under A/1964, and Unknown with the non-CIE
// illuminant D93. Adds a spectral sample and a colour-only sample, both linked to Brand. The
// document is written, read back, checked, and then written again.
TEST_F(Cxf2ColourOnly, WrittenColourOnlyStandardsReadBackWithTheirLinksAndTolerances)
{
    const StatedColour tenth{.L = 40.0, .a = 2.5, .b = -7.75, .illuminant = "CIE_A", .observer = "CIE1964"};
    const StatedColour unknown{.L = 60.0, .a = 1.0, .b = 2.0, .illuminant = "D93", .observer = "CIE1931"};
    Measurement* brand = add_colour_only("Brand", kBrand);
    ToleranceSet set;
    set.formula = ToleranceFormula::E2000;
    set.limit = 1.25;
    set.dl = 0.75;
    set.kl = 2.0;
    set_tolerance_set(*brand, set);
    add_colour_only("Tenth", tenth);
    add_colour_only("Unknown", unknown);
    add(MeasurementKind::Sample, "Batch 1", {.first = 400, .last = 420, .step = 10}, {{0.1, 0.2, 0.3}}, brand);
    add_colour_only("Batch given as Lab", tenth, brand);
    CxfWriteOptions o;
    // A fixed time keeps the text independent of the clock, which the final byte-for-byte
    // comparison needs.
    o.now = 1700000000;
    const std::string first = cxf2_document(collections(), "t.cxf", nullptr, o).text;

    // Emptied first, so the counts below show only what the document gives back.
    collections().reset();
    ASSERT_EQ(read(first), 0) << log_.text();
    // Brand, Tenth and Unknown; the two linked samples are counted separately.
    ASSERT_EQ(standards().size(), 3u);
    brand = collections().find_standard(u"Brand");
    ASSERT_EQ(colour_of(brand), kBrand);
    EXPECT_EQ(brand->spectra[0]->point_count, 0);
    EXPECT_FALSE(grid_of(*brand).valid());
    EXPECT_EQ(tolerance_set(*brand), set);
    EXPECT_EQ(colour_of(collections().find_standard(u"Tenth")), tenth);
    EXPECT_EQ(colour_of(collections().find_standard(u"Unknown")), unknown);
    ASSERT_EQ(samples().size(), 2u);
    for (const Measurement* sample : samples()) {
        SCOPED_TRACE(name_of(sample->header));
        EXPECT_EQ(sample->linked_standard, brand);
    }
    // Sample order is not assumed. The spectral batch is the one whose single spectrum has 3
    // points (400 to 420 by 10); the other sample is the colour-only one.
    const Measurement* batch = samples()[0]->spectrum_count() == 1 && samples()[0]->spectra[0]->point_count == 3
                                   ? samples()[0]
                                   : samples()[1];
    EXPECT_EQ(name_of(batch->header), "Batch 1");
    // The spectral sample gains no stated colour from being written and read.
    EXPECT_FALSE(stated_colour(*batch->spectra[0]));
    EXPECT_EQ(colour_of(samples()[0] == batch ? samples()[1] : samples()[0]), tenth);
    // Every colour written states its illuminant and observer, so no L*a*b* notice may appear.
    EXPECT_FALSE(log_.contains("L*a*b*")) << log_.text();
    // Names, dates and conditions of the colour records come back too: written again, the same.
    EXPECT_EQ(cxf2_document(collections(), "t.cxf", nullptr, o).text, first);
}

// Colours as other programs give them: the illuminant and field of view decide the stated
// conditions, spectra win over a CIELab beside them, and what cannot be read is said.
TEST_F(Cxf2ColourOnly, ColourSpacesOfAColourWithoutSpectrum)
{
    struct Case {
        const char* what;
        std::string spaces;
        // `expected` is compared through `colour_of`, so it also fails when the spectrum count is
        // not one.
        std::optional<StatedColour> expected;  // nothing: the standard has no stated colour
        int spectra;
        const char* logged;                    // a line the log must hold, or nullptr for none
    };
    // Three points at 400, 410 and 420 with values 0.25, 0.375 and 0.5.
    const std::string spectrum = spectral("SCI", "", reflectance_points(400, 10, 3, 0.25, 0.125));
    const Case cases[] = {
        {"stated", cielab(stated("Illuminant_F11", "FieldOfView_10_Degree")),
         StatedColour{52.25, -13.5, 31.125, "CIE_F11", "CIE1964"}, 1, nullptr},
        {"unknown illuminant", cielab(stated("Illuminant_D93", "FieldOfView_2_Degree")),
         StatedColour{52.25, -13.5, 31.125, "D93", "CIE1931"}, 1, nullptr},
        {"no conditions", cielab(""), StatedColour{52.25, -13.5, 31.125, "CIE_D50", "CIE1931"}, 1,
         "L*a*b* of 'Brand' states no illuminant or field of view: taken as D50/2"},
        {"incomplete", cielab(stated("Illuminant_D65", "FieldOfView_2_Degree"), "<L>50</L><A>1</A>"), std::nullopt,
         0, "'Brand' states ColorCIELab without all of L, A and B: not read"},
        {"beside a spectrum", spectrum + cielab(stated("Illuminant_D65", "FieldOfView_2_Degree")), std::nullopt, 1,
         nullptr},
        {"other spaces only", "<ColorSpaceRGB><R>1</R></ColorSpaceRGB><ColorSpaceCMYK><C>0</C></ColorSpaceCMYK>",
         std::nullopt, 0, "'Brand' holds its colour only as ColorSpaceRGB, ColorSpaceCMYK, which is not read"},
    };
    // Each case reads a fresh document into emptied collections. `logged` keeps only the text
    // appended after `before`, so earlier cases cannot satisfy the log check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        collections().reset();
        const size_t before = log_.text().size();
        ASSERT_EQ(read(cxf2_text(group("Brand", c.spaces))), 0) << log_.text();
        const std::string logged = log_.text().substr(before);
        ASSERT_EQ(standards().size(), 1u);
        const Measurement& m = *standards()[0];
        EXPECT_EQ(m.spectrum_count(), c.spectra);
        EXPECT_EQ(colour_of(&m), c.expected);
        // Checked only when a colour was both expected and read, so `spectra[0]` exists.
        if (c.expected && colour_of(&m)) {
            EXPECT_EQ(m.spectra[0]->point_count, 0);
        }
        // When no line is expected, no line logged by this read may name 'Brand' at all.
        if (c.logged)
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        else
            EXPECT_EQ(logged.find("'Brand'"), std::string::npos) << logged;
    }
}

// A Palette ColorSet colour becomes a sample rather than a standard. Illuminant_A with 10 degrees
// reads as CIE_A and CIE1964.
TEST_F(Cxf2ColourOnly, PaletteColourGivenAsLabIsAColourOnlySample)
{
    const std::string palette = "<Palette><ColorSet><Color ColorName=\"Swatch\">" +
                                cielab(stated("Illuminant_A", "FieldOfView_10_Degree")) +
                                "</Color></ColorSet></Palette>";
    ASSERT_EQ(read(cxf2_text(palette)), 0) << log_.text();
    ASSERT_EQ(samples().size(), 1u);
    EXPECT_EQ(colour_of(samples()[0]), (StatedColour{52.25, -13.5, 31.125, "CIE_A", "CIE1964"}));
}

// The fuzz seed of a colour-only group reads as what it shows, so that it seeds that path.
TEST_F(Cxf2ColourOnly, FuzzSeedGivesAColourOnlyStandardAndSample)
{
    const std::filesystem::path seed =
        std::filesystem::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/cxf_reader/v2_colour_only.cxf";
    // The seed lives under the source tree; without it the test is skipped instead of failing.
    if (!std::filesystem::exists(seed))
        GTEST_SKIP() << "no seed corpus";
    ASSERT_EQ(read(read_file(seed)), 0) << log_.text();
    ASSERT_EQ(standards().size(), 1u);
    ASSERT_EQ(samples().size(), 1u);
    EXPECT_EQ(colour_of(standards()[0]), (StatedColour{45.5, 60.25, 30.125, "CIE_D65", "CIE1964"}));
    EXPECT_EQ(tolerance_set(*standards()[0]).formula, ToleranceFormula::E2000);
    EXPECT_EQ(colour_of(samples()[0]), (StatedColour{46.0, 59.5, 31.0, "CIE_D65", "CIE1964"}));
    // The seed's sample is linked to its standard when read.
    EXPECT_EQ(samples()[0]->linked_standard, standards()[0]);
}

// A CIELab colour space written after each spectrum carries that spectrum's date: it is not
// the measurement's.
TEST_F(Cxf2ColourOnly, CielabOfASpectrumLeavesTheMeasurementDate)
{
    // 31 values fill the grid from 400 to 700 by 10, since (700 - 400) / 10 + 1 = 31.
    const std::vector<double> values(31, 0.5);
    // `add` dates the two spectra 1600000000 and 1600000001.
    Measurement* m = add(MeasurementKind::Standard, "Grey", {.first = 400, .last = 700, .step = 10}, {values, values});
    // Gives the measurement a date apart from both spectrum dates, so a date carried from a CIELab
    // onto it would show.
    m->header.created = 1500000000;
    CxfWriteOptions o = cxf_write_options(current_colour_conditions());
    // Asks the writer for CIELab beside the spectra; the assertion below checks that one was
    // written.
    o.cielab = true;
    o.now = 1700000000;
    const std::string text = cxf2_document(collections(), "t.cxf", nullptr, o).text;
    ASSERT_NE(text.find("<ColorSpaceCIELab"), std::string::npos);

    collections().reset();
    ASSERT_EQ(read(text), 0) << log_.text();
    ASSERT_EQ(standards().size(), 1u);
    const Measurement& back = *standards()[0];
    // The measurement keeps its own date, and the second spectrum keeps 1600000001, the date its
    // CIELab carries.
    EXPECT_EQ(back.header.created, 1500000000);
    ASSERT_EQ(back.spectrum_count(), 2);
    EXPECT_EQ(back.spectra[1]->header.created, 1600000001);
    // A CIELab beside a spectrum gives that spectrum no stated colour.
    EXPECT_FALSE(stated_colour(*back.spectra[0]));
}

} // namespace
