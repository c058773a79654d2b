// The CxF reader: the version 2 vocabulary with conditions, tolerances and custom attributes,
// groups and palettes, recipes with the colorants database, dates and zones, the older layout,
// encodings and namespaces, the capacities of the records, and every failure.
#include "cxf_fixture.h"

#include "collections/document.h"
#include "exchange/exchange_files.h"

#include <cmath>

namespace {

namespace fs = std::filesystem;

// One standard with everything the version 2 layout carries, and a sample in its group.
const std::string kFullGroup = R"(
<StandardAndMeasurement>
  <Standard>
    <Device><Manufacturer>X-Rite</Manufacturer><Model>Ci7800 &amp; co</Model><SerialNumber>SN-42</SerialNumber></Device>
    <Tolerance><FunctionGeneric><Name>dEcmc</Name></FunctionGeneric>
      <Limits><HighTolerance>1.5</HighTolerance><LowTolerance>-1.5</LowTolerance></Limits></Tolerance>
    <Tolerance><FunctionGeneric><Name>dL</Name></FunctionGeneric>
      <Limits><HighTolerance>0.8</HighTolerance><LowTolerance>-0.7</LowTolerance></Limits></Tolerance>
    <Tolerance><FunctionGeneric><Name>xy3</Name></FunctionGeneric>
      <Limits><HighTolerance>0.31</HighTolerance><LowTolerance>0.33</LowTolerance></Limits></Tolerance>
    <Color ColorName="Red &lt;1&gt;" Comments="VUZ-smp">
      <ChangeHistory>2020-01-02T03:04:05.000+03:00</ChangeHistory>
      <CustomAttribute><Name>GSValue0</Name><ValueChoice><DoubleValue>12.5</DoubleValue></ValueChoice></CustomAttribute>
      <CustomAttribute><Name>GSValue3</Name><ValueChoice><DoubleValue>-2</DoubleValue></ValueChoice></CustomAttribute>
      <CustomAttribute><Name>GSValue16</Name><ValueChoice><DoubleValue>9</DoubleValue></ValueChoice></CustomAttribute>
      <ColorSpaceSpectral Name="SCI">
        <ChangeHistory>2020-01-02T03:04:05Z</ChangeHistory>
        <ColorSpaceSpecificationSpectrumSpectral>
          <Spectrum CustomTypeName="Haze">Spectrum_Custom</Spectrum>
          <DeviceFilter CustomOrPartial="420.0">Filter_Partial</DeviceFilter>
          <GeometryChoice><Angle>45</Angle><AngleStr>45as15</AngleStr></GeometryChoice>
        </ColorSpaceSpecificationSpectrumSpectral>
        <CustomAttribute><Name>Nmeas</Name><ValueChoice><IntegerValue>25</IntegerValue></ValueChoice></CustomAttribute>
        <CustomAttribute><Name>MCDM</Name><ValueChoice><DoubleValue>0.25</DoubleValue></ValueChoice></CustomAttribute>
        <CustomAttribute><Name>MCDMEcmc</Name><ValueChoice><DoubleValue>0.125</DoubleValue></ValueChoice></CustomAttribute>
        <CustomAttribute><Name>sEab</Name><ValueChoice><DoubleValue>0.5</DoubleValue></ValueChoice></CustomAttribute>
        <CustomAttribute><Name>sEcmc</Name><ValueChoice><DoubleValue>0.75</DoubleValue></ValueChoice></CustomAttribute>
        <CustomAttribute><Name>Temp</Name><ValueChoice><DoubleValue>23.5</DoubleValue></ValueChoice></CustomAttribute>
        <CustomAttribute><Name>Humi</Name><ValueChoice><DoubleValue>45</DoubleValue></ValueChoice></CustomAttribute>
        <CustomAttribute><Name>Gloss</Name><ValueChoice><DoubleValue>88</DoubleValue></ValueChoice></CustomAttribute>
        <CustomAttribute><Name>Aperture</Name><ValueChoice><DoubleValue>6.5</DoubleValue></ValueChoice></CustomAttribute>
        <CustomAttribute><Name>corr_a</Name><ValueChoice><DoubleValue>-0.3</DoubleValue></ValueChoice></CustomAttribute>
        <CustomAttribute><Name>Profiled</Name><ValueChoice><IntegerValue>1</IntegerValue></ValueChoice></CustomAttribute>
        <CustomAttribute><Name>Thickness</Name><ValueChoice><StringValue>ignored</StringValue></ValueChoice></CustomAttribute>
)" + reflectance_points(400, 10, 31, 0.1, 0.01) + R"(
      </ColorSpaceSpectral>
      <ColorSpaceSpectral Name="SCE">
        <ColorSpaceSpecificationSpectrumSpectral>
          <Spectrum>Spectrum_Transmittance</Spectrum>
          <DeviceFilter CustomOrPartial="0.0">Filter_M2</DeviceFilter>
          <GeometryChoice><SphereGeometry>Sphere_Excluded</SphereGeometry></GeometryChoice>
        </ColorSpaceSpecificationSpectrumSpectral>
        <CustomAttribute><Name>dEab</Name><ValueChoice><DoubleValue>0.4</DoubleValue></ValueChoice></CustomAttribute>
)" + reflectance_points(400, 10, 31, 0.2, 0.0) + R"(
      </ColorSpaceSpectral>
    </Color>
  </Standard>
  <Measurement>
    <Tolerance><FunctionGeneric><Name>dEab</Name></FunctionGeneric>
      <Limits><HighTolerance>7</HighTolerance><LowTolerance>-7</LowTolerance></Limits></Tolerance>
    <Color ColorName="Red trial">
      <ColorSpaceSpectral Name="1">
)" + reflectance_points(400, 10, 31, 0.3, 0.0) + R"(
      </ColorSpaceSpectral>
    </Color>
  </Measurement>
</StandardAndMeasurement>
)";

TEST_F(CxfTest, Version2DocumentFillsEveryFieldOfItsVocabulary)
{
    // read() returns 0 on success. cxf2_text() puts the version 2 body behind an XML declaration
    // with UTF-8 encoding; the encoding test below strips that declaration by its length.
    ASSERT_EQ(read(cxf2_text(kFullGroup)), 0);
    // The reader logs which layout it recognised, here version 2.
    EXPECT_TRUE(log_.contains("CxF: v2\n"));
    // The one Standard gives one standard and the one Measurement gives one sample; the group's
    // Measurement tolerance does not add a record.
    ASSERT_EQ(standards().size(), 1u);
    ASSERT_EQ(samples().size(), 1u);
    const Measurement& st = *standards()[0];
    // Entity references in the ColorName attribute are decoded, so "Red &lt;1&gt;" becomes "Red
    // <1>".
    EXPECT_EQ(name_of(st.header), "Red <1>");
    EXPECT_EQ(name_view(st.comment, kCommentCapacity), u"VUZ-smp");
    EXPECT_EQ(name_view(st.manufacturer), u"X-Rite");
    // "&amp;" in element text is decoded the same way.
    EXPECT_EQ(name_view(st.model), u"Ci7800 & co");
    EXPECT_STREQ(st.serial_number.c_str(), "SN-42");
    // The Color's own ChangeHistory carries a +03:00 offset, which is taken off to give a UTC
    // instant.
    EXPECT_EQ(st.header.created, 1577923445);  // 2020-01-02T00:04:05Z
    // reflectance_points(400, 10, 31, ...) gives 31 points 10 nm apart, so the grid ends at 400 +
    // 30 * 10 = 700.
    EXPECT_EQ(grid_of(st), (WavelengthGrid{400, 700, 10}));
    EXPECT_EQ(st.tolerance_formula, 1);
    EXPECT_EQ(st.tolerances[0], 1.5);
    // The dL tolerance lands in the second slot. Its low limit of -0.7 differs from its high
    // limit, so the expectation shows which of the two is kept.
    EXPECT_EQ(st.tolerances[1], 0.8);  // only the high limit is read
    // The xy3 tolerance is not a high and low pair: both numbers are kept as one point in
    // tolerance_points[2], in document order.
    EXPECT_EQ(st.tolerance_points[2][0], 0.31);
    EXPECT_EQ(st.tolerance_points[2][1], 0.33);
    // GSValue0 and GSValue3 fill slots 0 and 3, and the count follows the highest slot kept: 3 + 1
    // = 4. GSValue16 does not raise it.
    EXPECT_EQ(st.custom_value_count, 4);
    EXPECT_EQ(st.custom_values[0], 12.5);
    EXPECT_EQ(st.custom_values[3], -2.0);
    EXPECT_EQ(st.thickness, 12.5);  // GSValue0 of a "VUZ-smp" measurement

    // Each ColorSpaceSpectral becomes one spectrum record, in document order: SCI first, then SCE.
    ASSERT_EQ(st.spectrum_count(), 2);
    const SpectrumRecord& sci = *st.spectra[0];
    EXPECT_EQ(name_of(sci.header), "SCI");
    // The spectrum's own ChangeHistory is a Z time. It differs from the colour's +03:00 time by
    // exactly three hours.
    EXPECT_EQ(sci.header.created, 1577934245);  // 2020-01-02T03:04:05Z
    EXPECT_EQ(sci.point_count, 31);
    // The last of 31 points starting at 0.1 with slope 0.01 is 0.1 + 30 * 0.01 = 0.4. A tolerance
    // is used because the sum is not exact in binary.
    EXPECT_NEAR(sci.values[30], 0.4, 1e-12);
    // Spectrum_Custom with CustomTypeName "Haze" gives the haze type, not a generic custom one.
    EXPECT_EQ(sci.spectrum_type, TT_SPECTRUM_HAZE);
    // Filter_Partial together with CustomOrPartial="420.0" selects the 420 nm partial filter code.
    EXPECT_EQ(sci.filter, TT_FILTER_420_PARTIAL);
    // A GeometryChoice holding Angle gives the angle geometry. The numeric Angle and the AngleStr
    // text are both kept.
    EXPECT_EQ(sci.geometry, TT_GEOMETRY_ANGLE);
    EXPECT_EQ(sci.angle, 45.0);
    EXPECT_STREQ(sci.geometry_text.c_str(), "45as15");
    // Nmeas, an IntegerValue, becomes the reading count. The statistics attributes fill fixed
    // slots of reading_statistics.
    EXPECT_EQ(sci.reading_count, 25);
    EXPECT_EQ(sci.reading_statistics[2], 0.25);
    EXPECT_EQ(sci.reading_statistics[3], 0.125);
    EXPECT_EQ(sci.reading_statistics[4], 0.5);
    EXPECT_EQ(sci.reading_statistics[5], 0.75);
    EXPECT_EQ(sci.temperature, 23.5);
    EXPECT_EQ(sci.humidity, 45.0);
    EXPECT_EQ(sci.gloss, 88.0);
    // Aperture is read as 6.5 and stored as the integer 65, ten times the value in the file.
    EXPECT_EQ(sci.aperture, 65);
    EXPECT_EQ(sci.correction[1], -0.3);
    EXPECT_EQ(sci.profiled, 1);

    const SpectrumRecord& sce = *st.spectra[1];
    EXPECT_EQ(sce.spectrum_type, TT_SPECTRUM_TRANSMITTANCE);
    EXPECT_EQ(sce.filter, TT_FILTER_M2);
    // Sphere_Excluded in SphereGeometry maps to the specular-excluded geometry code.
    EXPECT_EQ(sce.geometry, TT_GEOMETRY_SPEX);
    EXPECT_STREQ(sce.geometry_text.c_str(), "");  // conditions are the spectrum's own
    // dEab on this spectrum fills statistics slot 0.
    EXPECT_EQ(sce.reading_statistics[0], 0.4);
    // No Nmeas is given here, so the count stays at -1 even though a statistic is present.
    EXPECT_EQ(sce.reading_count, -1);  // statistics without a count

    const Measurement& sample = *samples()[0];
    EXPECT_EQ(name_of(sample.header), "Red trial");
    // The sample follows its group's standard, so it points at that same Measurement object.
    EXPECT_EQ(sample.linked_standard, &st);
    EXPECT_EQ(sample.tolerances[0], 0.0);  // tolerances are a standard's
    // The sample's spectrum has no specification element and falls back to the reflectance type.
    EXPECT_EQ(sample.spectra[0]->spectrum_type, TT_SPECTRUM_REFLECTANCE);
}

TEST_F(CxfTest, ConditionTextsGiveTheirCodes)
{
    // Each case is one spectrum's conditions: the Spectrum element or nothing, the DeviceFilter
    // text, its CustomOrPartial attribute, the GeometryChoice content, and the expected type,
    // filter and geometry codes.
    struct Case {
        const char* spectrum;
        const char* filter;
        const char* partial;
        const char* geometry;
        int type, code, geometry_code;
    };
    // Spectrum_Custom without a name, or with an unknown name, gives type 4. Filter_UVExcluded at
    // 400, 420 and 460 gives 1, 3 and 5, but 455.5 falls back to 1. Filter_Partial at 400, 460.9
    // and "0" gives 2, 6 and 2. Surrounding whitespace in the filter text is ignored, and an
    // unknown filter or sphere text gives 0.
    const Case cases[] = {
        {"<Spectrum>Spectrum_Reflectance</Spectrum>", "Filter_None", "0.0", "<SphereGeometry>Sphere_Included</SphereGeometry>", 0, 0, 0},
        {"<Spectrum>Spectrum_TotalTransmittance</Spectrum>", "Filter_UVExcluded", "400.0", "", 2, 1, 0},
        {"<Spectrum CustomTypeName=\"Haze\">Spectrum_Custom</Spectrum>", "Filter_UVExcluded", "420.0", "", 3, 3, 0},
        {"<Spectrum>Spectrum_Custom</Spectrum>", "Filter_UVExcluded", "460.0", "", 4, 5, 0},
        {"<Spectrum CustomTypeName=\"Fog\">Spectrum_Custom</Spectrum>", "Filter_UVExcluded", "455.5", "", 4, 1, 0},
        {"<Spectrum>Spectrum_Emissive</Spectrum>", "Filter_Partial", "400.0", "", 0, 2, 0},
        {"", "Filter_Partial", "460.9", "", 0, 6, 0},
        {"", "Filter_Partial", "0", "", 0, 2, 0},
        {"", "Filter_UVD65", "0.0", "<UnknownGeometry>d/8 &amp; 45</UnknownGeometry>", 0, 7, 3},
        {"", "Filter_Custom", "0.0", "", 0, 10, 0},
        {"", "Filter_M0", "0.0", "", 0, 11, 0},
        {"", "Filter_M1", "0.0", "", 0, 12, 0},
        {"", "Filter_M3", "0.0", "", 0, 14, 0},
        {"", "", "0.0", "", 0, 0, 0},
        {"", " Filter_M0\n ", "0.0", "", 0, 11, 0},
        {"", "Filter_Bogus", "420.0", "<SphereGeometry>Nothing</SphereGeometry>", 0, 0, 0},
    };
    std::string colors;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The three conditions are wrapped in the same ColorSpaceSpecificationSpectrumSpectral
        // element the version 2 layout uses, so each case exercises the reader's real path.
        const std::string conditions = "<ColorSpaceSpecificationSpectrumSpectral>" + std::string(c.spectrum) +
                                       "<DeviceFilter CustomOrPartial=\"" + c.partial + "\">" + c.filter +
                                       "</DeviceFilter><GeometryChoice>" + c.geometry +
                                       "</GeometryChoice></ColorSpaceSpecificationSpectrumSpectral>";
        // Every case becomes one spectrum of the same colour, named by its index, with four points
        // so it is not dropped for having too few values.
        colors += spectral(std::to_string(i), conditions, reflectance_points(400, 10, 4, 0.5, 0));
    }
    ASSERT_EQ(read(cxf2_text("<StandardAndMeasurement><Standard><Color ColorName=\"S\">" + colors +
                             "</Color></Standard></StandardAndMeasurement>")),
              0);
    ASSERT_EQ(standards().size(), 1u);
    const Measurement& m = *standards()[0];
    // One spectrum per case means none was merged or dropped, so index i matches case i.
    ASSERT_EQ(m.spectrum_count(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.spectra[i]->spectrum_type, cases[i].type);
        EXPECT_EQ(m.spectra[i]->filter, cases[i].code);
        EXPECT_EQ(m.spectra[i]->geometry, cases[i].geometry_code);
    }
    // Case 8's UnknownGeometry text is kept with its entity decoded, and its geometry code is 3.
    EXPECT_STREQ(m.spectra[8]->geometry_text.c_str(), "d/8 & 45");
}

TEST_F(CxfTest, GroupsLinkTheirSamplesAndPalettesGiveSamples)
{
    // Every colour carries this same 31-point spectrum, so no colour is dropped for lacking values
    // except the one written without any.
    const std::string spectrum = spectral("1", "", reflectance_points(400, 10, 31, 0.5, 0));
    const auto color = [&](const char* name) { return "<Color ColorName=\"" + std::string(name) + "\">" + spectrum + "</Color>"; };
    const std::string doc = cxf2_text(
        // A sample before its group's standard gets none; the ones after it get it.
        "<StandardAndMeasurement><Measurement>" + color("early") + "</Measurement>"
        "<Standard>" + color("A") + "</Standard>"
        "<Measurement>" + color("a1") + "</Measurement><Measurement>" + color("a2") + "</Measurement>"
        "<Palette><ColorSet>" + color("a3") + "</ColorSet></Palette>"
        "</StandardAndMeasurement>"
        // A group without a standard, a colour without spectra (kept with its name), a standard
        // that is there already.
        "<StandardAndMeasurement><Measurement>" + color("lone") + "</Measurement>"
        "<Measurement><Color ColorName=\"empty\"></Color></Measurement></StandardAndMeasurement>"
        "<StandardAndMeasurement><Standard>" + color("A") + "</Standard>"
        "<Measurement>" + color("a4") + "</Measurement></StandardAndMeasurement>"
        // A palette outside any group; a sample outside any group is not read.
        "<Palette PaletteName=\"P\"><ColorSet>" + color("p1") + color("p2") + "</ColorSet></Palette>"
        "<Measurement>" + color("stray") + "</Measurement>");
    // Standard "A" appears in two groups but gives only one standard, as the log line checked at
    // the end confirms.
    ASSERT_EQ(read(doc), 0);
    ASSERT_EQ(standards().size(), 1u);
    const Measurement* a = standards()[0];
    std::vector<std::pair<std::string, const Measurement*>> got;
    // Samples are collected in list order together with the standard each one links to.
    for (const Measurement* s : samples())
        got.emplace_back(name_of(s->header), s->linked_standard);
    // The order is document order. Palette colours inside a group link to the group's standard,
    // while a4 links to the first A even though its own group's A was not added. The palette
    // outside any group gives unlinked samples, and "stray" is absent.
    const std::vector<std::pair<std::string, const Measurement*>> expected = {
        {"early", nullptr}, {"a1", a}, {"a2", a}, {"a3", a}, {"lone", nullptr}, {"empty", nullptr},
        {"a4", a},          {"p1", nullptr}, {"p2", nullptr}};
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(log_.contains("CxF: standard 'A' is there already and is kept as it is\n"));
}

TEST_F(CxfTest, RecipesFindOrAddTheirColorantsInTheDatabase)
{
    // The database is seeded with Titanium White at density 4.2 before the read, to show that an
    // existing entry is reused rather than replaced.
    ColorantDatabase* db = colorant_db_get();
    Colorant white = colorant_template();
    set_name(white.name, u"Titanium White");
    white.density = 4.2;
    colorant_db_find_or_add(db, &white, false);

    // Builds "<XElement><X><Name>…</Name>extra</X><Contribution>…</Contribution></XElement>" where
    // X is Base or Colorant.
    const auto colorant = [](const char* word, const char* name, const char* extra, const char* amount) {
        return std::string("<") + word + "Element><" + word + "><Name>" + name + "</Name>" + extra + "</" + word +
               "><Contribution>" + amount + "</Contribution></" + word + "Element>";
    };
    // This standard holds only a recipe listing colorants with their properties: maker, part
    // number, density, concentration, and Price and Disabled as custom attributes.
    const std::string database =
        "<StandardAndMeasurement><Standard><Color ColorName=\"Colorants Database\">"
        "<ColorSpaceRecipe Name=\"Colorants\">" +
        colorant("Base", "Clear Base", "<Manufacturer>ACME</Manufacturer><PartNumber>B-1</PartNumber><Density>1.1</Density>"
                                       "<Concentration>50</Concentration>", "0") +
        colorant("Colorant", "Oxide Red",
                 "<Density>5</Density><CustomAttribute><Name>Price</Name><ValueChoice><DoubleValue>12.5</DoubleValue>"
                 "</ValueChoice></CustomAttribute><CustomAttribute><Name>Disabled</Name><ValueChoice>"
                 "<IntegerValue>1</IntegerValue></ValueChoice></CustomAttribute>", "0") +
        "</ColorSpaceRecipe></Color></Standard></StandardAndMeasurement>";
    // The sample's recipe names its colorants in other letter cases. Its "clear base" carries
    // density 9, and "Second Base" is new.
    const std::string sample =
        "<StandardAndMeasurement><Measurement><Color ColorName=\"Brick\">" +
        spectral("SCI", "", reflectance_points(400, 10, 31, 0.3, 0)) +
        "<ColorSpaceRecipe Name=\"R1\" Comments=\"first\" Substrate=\"SCI\" dE=\"0.750000\">"
        "<ChangeHistory>2021-05-06T07:08:09.000+00:00</ChangeHistory>" +
        colorant("Base", "clear base", "<Density>9</Density>", "80") + colorant("Colorant", "OXIDE RED", "", "15") +
        colorant("Colorant", "titanium white", "", "5") + colorant("Base", "Second Base", "", "1") +
        "</ColorSpaceRecipe><ColorSpaceRecipe Name=\"R2\" Substrate=\"nothing\"></ColorSpaceRecipe>"
        "</Color></Measurement></StandardAndMeasurement>";
    // The database and the sample are read from one document, with the database first.
    ASSERT_EQ(read(cxf2_text(database + sample)), 0);

    // The database standard has no spectrum: only its colorants stay.
    EXPECT_TRUE(standards().empty());
    // 4 entries means the seeded white, Clear Base, Oxide Red and Second Base. The names in other
    // cases matched existing entries instead of adding duplicates.
    ASSERT_EQ(db->count, 4);
    const Colorant* base = colorant_db_find(*db, u"Clear Base");
    const Colorant* red = colorant_db_find(*db, u"Oxide Red");
    ASSERT_TRUE(base && red);
    EXPECT_EQ(db->base, base);  // the first base, as the database had none
    EXPECT_EQ(name_view(base->manufacturer), u"ACME");
    EXPECT_EQ(name_view(base->part_number), u"B-1");
    // Still 1.1: the density of 9 in the sample's recipe does not overwrite the database entry.
    EXPECT_EQ(base->density, 1.1);
    EXPECT_EQ(base->concentration, 50.0);
    EXPECT_EQ(red->price, 12.5);
    EXPECT_EQ(red->disabled, 1);
    // No Concentration was given for Oxide Red, so it takes 100.
    EXPECT_EQ(red->concentration, 100.0);
    EXPECT_EQ(colorant_db_find(*db, u"Titanium White")->density, 4.2);  // reused as it was

    ASSERT_EQ(samples().size(), 1u);
    const Measurement& m = *samples()[0];
    ASSERT_EQ(m.recipe_count(), 2);
    const Recipe& r = *m.recipes[0];
    EXPECT_EQ(name_of(r.header), "R1");
    EXPECT_EQ(name_view(r.comment, kCommentCapacity), u"first");
    // Substrate="SCI" names one of the sample's own spectra, and the recipe points at that record.
    EXPECT_EQ(r.substrate, m.spectra[0]);
    // The dE attribute text "0.750000" is parsed as a number.
    EXPECT_EQ(r.delta_e, 0.75);
    // The ChangeHistory carries a +00:00 offset, so nothing is added to or taken from the UTC
    // time.
    EXPECT_EQ(r.header.created, 1620284889);
    ASSERT_EQ(r.component_count, 4);
    double total = 0;
    for (int i = 0; i < r.component_count; ++i)
        total += r.components[i].amount;
    // 80 + 15 + 5 + 1 = 101: the amounts are kept as written and not scaled to 100.
    EXPECT_EQ(total, 101.0);
    EXPECT_EQ(r.components[0].colorant, base);  // the base stays first
    // Each colorant is counted once, for the sample's recipe. The database listing with zero
    // contributions adds no use.
    EXPECT_EQ(base->use_count, 1);
    EXPECT_EQ(red->use_count, 1);
    // A Substrate naming no spectrum leaves the pointer null, and the empty recipe R2 is still
    // kept.
    EXPECT_EQ(m.recipes[1]->substrate, nullptr);
}

TEST_F(CxfTest, DatesAreInstantsWhateverTheMachinesZone)
{
    // error marks the texts that must be logged as a date parse error.
    struct Case {
        const char* text;
        int32_t utc;
        bool error;
    };
    // An offset is taken off the local time: +03:00 subtracts 3 hours and -03:30 adds 3.5 hours.
    // Fractional seconds and trailing whitespace are ignored. A time without a zone is read as UTC
    // but logged, and a bare date gives midnight UTC and is also logged.
    const Case cases[] = {
        {"2020-01-02T03:04:05Z", 1577934245, false},
        {"2020-01-02T03:04:05.000+03:00", 1577934245 - 3 * 3600, false},
        {"2020-01-02T03:04:05+05:30", 1577934245 - 5 * 3600 - 1800, false},
        {"2020-01-02T03:04:05-03:30", 1577934245 + 3 * 3600 + 1800, false},
        {"2020-01-02T03:04:05.123456-00:30", 1577934245 + 1800, false},
        {"2020-07-02T03:04:05.000+02:00 \r\n", 1593651845, false},
        {"2020-01-02T03:04:05", 1577934245, true},
        {"2020-01-02", 1577923200, true},
    };
    // The same instants are expected under a UTC zone, a half-hour zone and two zones with summer
    // time, so the machine's zone must never leak into the result.
    for (const char* tz : {"UTC0", "IST-5:30", "CET-1CEST,M3.5.0,M10.5.0/3", "NST3:30NDT,M3.2.0,M11.1.0"}) {
        ScopedTimeZone zone(tz);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tz) + " " + c.text);
            // The lists are cleared and a fresh log capture is made for each case, so each check
            // sees only this read.
            collections().reset();
            ScopedLogCapture log;
            const std::string doc = cxf2_text("<StandardAndMeasurement><Standard><Color ColorName=\"D\"><ChangeHistory>" +
                                              std::string(c.text) + "</ChangeHistory>" +
                                              spectral("1", "", reflectance_points(400, 10, 3, 0.5, 0)) +
                                              "</Color></Standard></StandardAndMeasurement>");
            ASSERT_EQ(read(doc), 0);
            ASSERT_EQ(standards().size(), 1u);
            EXPECT_EQ(standards()[0]->header.created, c.utc);
            // The error message must appear exactly for the two cases flagged, and never for a
            // well-formed date.
            EXPECT_EQ(log.contains("CxF: Date parse error!\n"), c.error);
        }
    }
}

TEST_F(CxfTest, OlderLayoutReadsSamplesWithLocalDates)
{
    // The older layout's dates carry no zone and are read in the machine's zone, here one with
    // summer time.
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // The older layout uses SampleSet/Sample with Name and Created elements and a slash between
    // date and time. Its spectrum values are named by wavelength, and the name contains a
    // character reference.
    const std::string doc = R"(<?xml version="1.0"?>
<SampleSet>
  <Sample><Name>Blue &#x2603;</Name><Created>2020-07-01/12:00:00</Created>
    <SampleAttributes><Name>Blue &#x2603;</Name></SampleAttributes>
    <Spectrum><Name>D65 10</Name><Created>garbage</Created>
      <Value Name="400">0.1</Value><Value Name="420">0.2</Value><Value Name="440">0.3</Value></Spectrum>
  </Sample>
  <Sample><Name>no spectrum</Name></Sample>
</SampleSet>)";
    ASSERT_EQ(read(doc), 0);
    ASSERT_TRUE(standards().empty());
    // The older layout gives only samples. The sample with no spectrum is kept, with its name.
    ASSERT_EQ(samples().size(), 2u);
    EXPECT_EQ(name_of(samples()[1]->header), "no spectrum");
    EXPECT_EQ(samples()[1]->spectrum_count(), 0);
    const Measurement& m = *samples()[0];
    EXPECT_EQ(name_view(m.header.name), u"Blue \u2603");
    EXPECT_EQ(m.header.created, 1593597600);  // 12:00 summer time in Paris is 10:00 UTC
    EXPECT_EQ(m.linked_standard, nullptr);
    // The wavelengths 400, 420 and 440 in the Value names give a 20 nm step ending at 440.
    EXPECT_EQ(grid_of(m), (WavelengthGrid{400, 440, 20}));
    ASSERT_EQ(m.spectrum_count(), 1);
    EXPECT_EQ(name_of(m.spectra[0]->header), "D65 10");
    EXPECT_EQ(m.spectra[0]->values[2], 0.3);
    // An unreadable spectrum date is logged with its text under the "CXF" tag, and the spectrum is
    // still read.
    EXPECT_TRUE(log_.contains("CXF: Date parse error! 'garbage'\n"));
}

TEST_F(CxfTest, Codepage1251IsTheOneEncodingAddedToExpats)
{
    // "Синий" in code page 1251.
    const std::string name = "\xD1\xE8\xED\xE8\xE9";
    // The version 2 text is built and then its own UTF-8 declaration is cut off by its length, so
    // that another declaration can be put in front.
    const std::string body = cxf2_text("<StandardAndMeasurement><Standard><Color ColorName=\"" + name + "\">" +
                                       spectral("1", "", reflectance_points(400, 10, 3, 0.5, 0)) +
                                       "</Color></Standard></StandardAndMeasurement>")
                                 .substr(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").size());
    // CP1251, written in upper case, is decoded by the reader itself and the name arrives as
    // UTF-16.
    ASSERT_EQ(read("<?xml version=\"1.0\" encoding=\"CP1251\"?>" + body), 0);
    ASSERT_EQ(standards().size(), 1u);
    EXPECT_EQ(name_view(standards()[0]->header.name), u"Синий");
    EXPECT_TRUE(log_.contains("CxF: CP1251 encoding\n"));

    collections().reset();
    // The same name in lower case is not recognised. The read fails with -1 and reports the
    // position as a syntax error.
    EXPECT_EQ(read("<?xml version=\"1.0\" encoding=\"cp1251\"?>" + body), -1);
    EXPECT_TRUE(log_.contains("CxF: Unknown encoding: 'cp1251'\n"));
    EXPECT_EQ(read_result_.code(), ResultCode::Syntax);
    EXPECT_EQ(read_result_.caption(), "CxF open error!");
    EXPECT_EQ(read_result_.message(), "unknown encoding at line 1, column 30\n");
    EXPECT_EQ(read_result_.where().line, 1);
    // A failed read adds nothing to the lists.
    EXPECT_TRUE(standards().empty());

    // Encodings expat knows need nothing.
    collections().reset();
    const std::string latin = "\xC9tain";  // "Étain" in ISO-8859-1
    // substr(38) removes the 38-character UTF-8 declaration, the same one stripped above, so the
    // ISO-8859-1 declaration is the document's only one.
    ASSERT_EQ(read("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                   cxf2_text("<StandardAndMeasurement><Standard><Color ColorName=\"" + latin + "\">" +
                             spectral("1", "", reflectance_points(400, 10, 3, 0.5, 0)) +
                             "</Color></Standard></StandardAndMeasurement>")
                       .substr(38)),
              0);
    EXPECT_EQ(name_view(standards()[0]->header.name), u"Étain");
}

TEST_F(CxfTest, OnlyElementsOfTheDeclaredNamespaceAreRead)
{
    // Elements of other namespaces, short or long, are not the layout's, whatever their local
    // names; an unknown namespace is logged and changes nothing.
    const std::string doc = R"(<?xml version="1.0" encoding="UTF-8"?>
<CxF xmlns="http://colorexchangeformat.com/v2" xmlns:o="urn:x" xmlns:p="http://colorexchangeformat.com/v2/but-longer">
<ColorQualityControl>
<o:StandardAndMeasurement><Standard><Color ColorName="hidden">)" +
                            spectral("1", "", reflectance_points(400, 10, 3, 0.5, 0)) + R"(</Color></Standard></o:StandardAndMeasurement>
<StandardAndMeasurement><Standard><Color ColorName="seen"><p:ColorSpaceSpectral Name="x">)" +
                            reflectance_points(400, 10, 3, 0.9, 0) + "</p:ColorSpaceSpectral><x/>" +
                            spectral("1", "", reflectance_points(400, 10, 3, 0.5, 0)) +
                            "</Color></Standard></StandardAndMeasurement></ColorQualityControl></CxF>";
    ASSERT_EQ(read(doc), 0);
    ASSERT_EQ(standards().size(), 1u);
    EXPECT_EQ(name_of(standards()[0]->header), "seen");
    // Only the default-namespace spectrum is kept, with value 0.5. The p: spectrum with 0.9 was
    // skipped.
    EXPECT_EQ(standards()[0]->spectrum_count(), 1);
    EXPECT_EQ(standards()[0]->spectra[0]->values[0], 0.5);
    // Each foreign namespace is logged with both its prefix and its URI.
    EXPECT_TRUE(log_.contains("CxF: Unknown namespace: 'o' urn:x\n"));
    EXPECT_TRUE(log_.contains("CxF: Unknown namespace: 'p' http://colorexchangeformat.com/v2/but-longer\n"));
}

TEST_F(CxfTest, CapacitiesOfTheRecordsAreKeptAndWhatIsDroppedLogged)
{
    std::string spectra;
    // 66 spectra against a capacity of 64: s64 and s65 are each dropped with a log line.
    for (int i = 0; i < 66; ++i)
        spectra += spectral("s" + std::to_string(i), "", reflectance_points(400, 10, 3, 0.01 * i, 0));
    std::string components;
    // 66 colorants go into recipe r0 alone, to overrun the 64 components a recipe holds.
    for (int i = 0; i < 66; ++i)
        components += "<ColorantElement><Colorant><Name>c" + std::to_string(i) +
                      "</Name></Colorant><Contribution>1</Contribution></ColorantElement>";
    std::string recipes;
    // 33 recipes against a capacity of 32: r32 is dropped.
    for (int i = 0; i < 33; ++i)
        recipes += "<ColorSpaceRecipe Name=\"r" + std::to_string(i) + "\">" + (i == 0 ? components : "") +
                   "</ColorSpaceRecipe>";
    // "long" has one 1030-point spectrum from 300 nm in 1 nm steps, plus a one-value and an empty
    // spectrum. "single" has only a one-value spectrum.
    const std::string doc = cxf2_text(
        "<StandardAndMeasurement><Standard><Color ColorName=\"many\">" + spectra + recipes +
        "</Color></Standard>"
        "<Measurement><Color ColorName=\"long\">" +
        spectral("long", "", reflectance_points(300, 1, 1030, 0.0, 0.0005)) + spectral("one", "", reflectance_points(500, 10, 1, 0.5, 0)) +
        spectral("none", "", "") + "</Color></Measurement>"
        "<Measurement><Color ColorName=\"single\">" + spectral("one", "", reflectance_points(500, 10, 1, 0.5, 0)) +
        "</Color></Measurement></StandardAndMeasurement>");
    ASSERT_EQ(read(doc), 0);

    ASSERT_EQ(standards().size(), 1u);
    const Measurement& many = *standards()[0];
    EXPECT_EQ(many.spectrum_count(), 64);
    EXPECT_EQ(name_of(many.spectra[63]->header), "s63");
    EXPECT_TRUE(log_.contains("CxF: 'many' holds 64 spectra already, spectrum 's64' dropped\n"));
    EXPECT_TRUE(log_.contains("CxF: 'many' holds 64 spectra already, spectrum 's65' dropped\n"));
    EXPECT_EQ(many.recipe_count(), 32);
    EXPECT_TRUE(log_.contains("CxF: 'many' holds 32 recipes already, recipe 'r32' dropped\n"));
    // Only 64 of r0's 66 colorants are kept.
    EXPECT_EQ(many.recipes[0]->component_count, 64);
    EXPECT_TRUE(log_.contains("CxF: recipe 'r0' of 'many' holds 64 colorants already, one more dropped\n"));

    ASSERT_EQ(samples().size(), 2u);
    EXPECT_EQ(samples()[1]->spectrum_count(), 0);  // "single" has no spectrum left, and stays
    // A sample with no spectrum left has the empty default grid.
    EXPECT_EQ(grid_of(*samples()[1]), WavelengthGrid{});
    const Measurement& lng = *samples()[0];
    ASSERT_EQ(lng.spectrum_count(), 1);
    // 1030 values are cut to 1024, so 6 are dropped, as the log below states.
    EXPECT_EQ(lng.spectra[0]->point_count, 1024);
    EXPECT_EQ(grid_of(lng), (WavelengthGrid{300, 1323, 1}));  // ends at the last value kept
    // The kept point 1023 is 1023 * 0.0005, so the values were cut at the end, not resampled.
    EXPECT_NEAR(lng.spectra[0]->values[1023], 1023 * 0.0005, 1e-12);
    EXPECT_TRUE(log_.contains("CxF: spectrum 'long' of 'long' holds 1030 values, the 6 past 1024 dropped\n"));
    EXPECT_TRUE(log_.contains("CxF: spectrum 'one' of 'long' holds 1 value(s), fewer than two: dropped\n"));
    EXPECT_TRUE(log_.contains("CxF: spectrum 'none' of 'long' holds 0 value(s), fewer than two: dropped\n"));
}

TEST_F(CxfTest, FailuresAreToldWithTheirMessagesAndAddNothing)
{
    // A path that cannot be opened gives CannotOpen, with the path recorded as the source.
    const Result missing = exchange_open_file(test_document(), "/nonexistent/a.cxf");
    EXPECT_EQ(missing.code(), ResultCode::CannotOpen);
    EXPECT_EQ(missing.message(), "Can't open CxF file for reading!");
    EXPECT_EQ(missing.caption(), "CxF open error!");
    EXPECT_EQ(missing.where().source, "/nonexistent/a.cxf");

    // The first group, with a recipe of a new colorant, is complete before the error; the second
    // is not. Nothing of the broken file reaches the lists or the colorants database.
    add(MeasurementKind::Standard, "there", {400, 700, 10}, {std::vector<double>(31, 0.5)});
    std::string good = "<StandardAndMeasurement><Standard><Color ColorName=\"kept\">" +
                       spectral("1", "", reflectance_points(400, 10, 3, 0.5, 0)) +
                       "<ColorSpaceRecipe Name=\"R\"><ColorantElement><Colorant><Name>Oxide</Name></Colorant>"
                       "<Contribution>1</Contribution></ColorantElement></ColorSpaceRecipe>"
                       "</Color></Standard></StandardAndMeasurement>";
    std::erase(good, '\n');
    good += '\n';
    const std::string doc = "<?xml version=\"1.0\"?>\n<CxF xmlns=\"http://colorexchangeformat.com/v2\">\n" + good +
                            "<StandardAndMeasurement><Standard><Color ColorName=\"lost\">\n  <Bad <\n";
    // The malformed token makes the whole read fail with the parser's message and position.
    EXPECT_EQ(read(doc), -1);
    EXPECT_EQ(read_result_.message(), "not well-formed (invalid token) at line 5, column 7\n");
    EXPECT_EQ(read_result_.where().line, 5);
    ASSERT_EQ(standards().size(), 1u);
    EXPECT_EQ(name_of(standards()[0]->header), "there");
    EXPECT_TRUE(samples().empty());
    // The good group's colorant Oxide did not reach the database either: a database that did not
    // exist is still absent.
    EXPECT_EQ(colorant_db(), nullptr);

    // The same document whole reads.
    EXPECT_EQ(read(doc.substr(0, doc.rfind("<StandardAndMeasurement>")) + "</CxF>\n"), 0);
    EXPECT_EQ(standards().size(), 2u);
    ASSERT_NE(colorant_db(), nullptr);
    EXPECT_EQ(colorant_db()->count, 1);

    // Other extensions: CSV is never read; files that do not exist read nothing.
    for (const char* path : {"a.csv", "a.txt", "noextension", "dir.cxf/file"})
        EXPECT_FALSE(exchange_open_file(test_document(), path).ok()) << path;
    // The reader shows no message box itself; failures come back in the Result.
    EXPECT_TRUE(host_.boxes().empty());  // the caller tells the operator
}

TEST_F(CxfTest, WholeBlocksOfFileEndWithTheParserTold)
{
    // A per-process directory under the test temp directory keeps parallel runs apart.
    const fs::path dir = fs::path(::testing::TempDir()) / ("cxf-blocks-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string doc = cxf2_text("<StandardAndMeasurement><Standard><Color ColorName=\"S\">" +
                                spectral("1", "", reflectance_points(400, 10, 31, 0.5, 0)) +
                                "</Color></Standard></StandardAndMeasurement>");
    ASSERT_LT(doc.size(), 2 * 4096u);
    // Spaces before the root element are allowed in XML. Here they bring the file to exactly 8192
    // bytes, two 4096-byte blocks.
    doc.insert(doc.find("<CxF"), 2 * 4096 - doc.size(), ' ');  // pad to exactly two blocks
    ASSERT_EQ(doc.size(), 8192u);
    write_file(dir / "whole.cxf", doc);
    // A file that ends exactly on a block boundary must still be read completely, so the parser
    // must be told the input has ended after the last full block.
    EXPECT_TRUE(exchange_open_file(test_document(), (dir / "whole.cxf").string()).ok());
    EXPECT_EQ(standards().size(), 1u);

    // A document cut at a block boundary is incomplete, not a success.
    collections().reset();
    // Cutting before the closing group tag and padding to a whole number of blocks leaves a
    // document that ends at a boundary without being complete.
    std::string cut = doc.substr(0, doc.find("</StandardAndMeasurement>"));
    cut.insert(cut.find("<CxF"), 4096 - cut.size() % 4096, ' ');
    ASSERT_EQ(cut.size() % 4096, 0u);
    write_file(dir / "cut.cxf", cut);
    const Result cut_read = exchange_open_file(test_document(), (dir / "cut.cxf").string());
    EXPECT_EQ(cut_read.code(), ResultCode::Syntax);
    // The parser reports "no element found" only if it was told the input ended, so a success here
    // would mean the end was never signalled.
    EXPECT_NE(cut_read.message().find("no element found at line"), std::string::npos) << cut_read.message();
    fs::remove_all(dir);
}

// ---- CxF 3 -----------------------------------------------------------------------------------

std::string object(const char* type, const char* name, const std::string& spectra, const std::string& extra = "")
{
    // Builds a version 3 Object with the given ObjectType and Name and a fixed Id. The extra
    // children come before ColorValues, which holds the spectra.
    return std::string("<Object ObjectType=\"") + type + "\" Name=\"" + name + "\" Id=\"x\">" + extra +
           "<ColorValues>" + spectra + "</ColorValues></Object>\n";
}

std::string spectrum3(const char* spec, int n, double start, double slope, const char* attributes = "")
{
    std::string values;
    // Values are joined by single spaces. std::to_string writes six decimals, so 401 values make a
    // long text node.
    for (int i = 0; i < n; ++i)
        values += (i ? " " : "") + std::to_string(start + slope * i);
    // attributes is inserted as it stands, so it must begin with a space.
    return std::string("<ReflectanceSpectrum ColorSpecification=\"") + spec + "\"" + attributes + ">" + values +
           "</ReflectanceSpectrum>";
}

std::string specification(const char* id, const char* body)
{
    // Wraps a MeasurementSpec body in a ColorSpecification that spectra refer to by Id.
    return std::string("<ColorSpecification Id=\"") + id + "\"><MeasurementSpec>" + body +
           "</MeasurementSpec></ColorSpecification>";
}

TEST_F(CxfTest, Cxf3ObjectsTakeTheirSpecificationsWhereverTheyStand)
{
    // Specification A comes before the objects. It has a specular-excluded sphere, a grid from 360
    // nm in 5 nm steps, an instrument and a UV-excluded filter.
    const std::string before = specification(
        "A", "<GeometryChoice><SphereGeometry>Specular_Excluded</SphereGeometry></GeometryChoice>"
             "<WavelengthRange StartWL=\"360\" Increment=\"5\"/><Device><Manufacturer>Datacolor</Manufacturer>"
             "<Model>SF600</Model><SerialNumber>1333</SerialNumber><DeviceFilter>Filter_UVExcluded</DeviceFilter>"
             "</Device>");
    // B and C stand after the objects that use them, so the references must resolve once the whole
    // document has been read. B has a 45-degree angle and an M1 illumination after Filter_None; C
    // has free geometry text and a partial filter without a wavelength.
    const std::string after =
        specification("B", "<GeometryChoice><SingleAngle><IlluminationAngle>45</IlluminationAngle></SingleAngle>"
                           "</GeometryChoice><WavelengthRange StartWL=\"400\" Increment=\"10\"/><Device>"
                           "<Model>Other</Model><DeviceFilter>Filter_None</DeviceFilter>"
                           "<DeviceIllumination>M1_Daylight</DeviceIllumination></Device>") +
        specification("C", "<GeometryChoice><UnknownGeometry>d/8</UnknownGeometry></GeometryChoice>"
                           "<Device><DeviceFilter>Filter_Partial</DeviceFilter></Device>");
    // Trial "early" comes before any target. S refers to a specification that does not exist,
    // "Other" is a sample type, and the last Target has no spectra.
    const std::string objects =
        object("Trial", "early", spectrum3("B", 31, 0.1, 0)) +
        object("Target", "T", spectrum3("A", 401, 0.0, 0.001, " Name=\"long\" StartWL=\"360\"") +
                                  spectrum3("B", 401, 0.5, 0), "<CreationDate>2007-06-14T00:00:00-08:00</CreationDate>"
                                                               "<Comment>a &amp; b</Comment>") +
        object("Trial", "t1", spectrum3("C", 31, 0.2, 0)) + object("Standard", "S", spectrum3("none", 5, 0.3, 0)) +
        object("Other", "s1", spectrum3("B", 31, 0.4, 0)) + object("Target", "no spectra", "");
    ASSERT_EQ(read(cxf3_text("<ColorSpecificationCollection>" + before + "</ColorSpecificationCollection>"
                             "<ObjectCollection>" + objects + "</ObjectCollection>"
                             "<ColorSpecificationCollection>" + after + "</ColorSpecificationCollection>")),
              0);
    EXPECT_TRUE(log_.contains("CxF: v3\n"));
    // Target and Standard objects become standards (T, S and "no spectra"), while Trial and Other
    // objects become samples.
    ASSERT_EQ(standards().size(), 3u);
    ASSERT_EQ(samples().size(), 3u);
    const Measurement& t = *standards()[0];
    const Measurement& s = *standards()[1];
    EXPECT_EQ(name_of(standards()[2]->header), "no spectra");  // an object without spectra stays
    EXPECT_EQ(standards()[2]->spectrum_count(), 0);
    EXPECT_EQ(name_of(t.header), "T");
    // Midnight at -08:00 is 08:00 UTC.
    EXPECT_EQ(t.header.created, 1181808000);  // 2007-06-14T08:00:00Z
    EXPECT_EQ(name_view(t.comment, kCommentCapacity), u"a & b");
    // The first specification met sets the instrument and the grid; every spectrum its conditions.
    EXPECT_EQ(name_view(t.manufacturer), u"Datacolor");
    EXPECT_EQ(name_view(t.model), u"SF600");
    EXPECT_STREQ(t.serial_number.c_str(), "1333");
    // The first spectrum of T, under A, sets T's grid: 401 points from 360 by 5 end at 360 + 400 *
    // 5 = 2360.
    EXPECT_EQ(grid_of(t), (WavelengthGrid{360, 2360, 5}));
    ASSERT_EQ(t.spectrum_count(), 2);
    EXPECT_EQ(name_of(t.spectra[0]->header), "long");
    EXPECT_EQ(t.spectra[0]->point_count, 401);  // far more text than 256 bytes
    // 0.001 * 400 = 0.4 for the last of the 401 values.
    EXPECT_NEAR(t.spectra[0]->values[400], 0.4, 1e-12);
    EXPECT_EQ(t.spectra[0]->geometry, TT_GEOMETRY_SPEX);
    EXPECT_EQ(t.spectra[0]->filter, TT_FILTER_400_EXCLUDED);
    // A spectrum with no Name attribute is named by its position in the object, starting at 1.
    EXPECT_EQ(name_of(t.spectra[1]->header), "2");
    EXPECT_EQ(t.spectra[1]->geometry, TT_GEOMETRY_ANGLE);
    EXPECT_EQ(t.spectra[1]->angle, 45.0);
    EXPECT_EQ(t.spectra[1]->filter, TT_FILTER_M1);  // the illumination, read last, decides
    // A spectrum of no specification keeps the defaults and the grid from 400 nm by 10.
    EXPECT_EQ(grid_of(s), (WavelengthGrid{400, 440, 10}));
    EXPECT_EQ(s.spectra[0]->geometry, TT_GEOMETRY_SPIN);
    EXPECT_STREQ(s.spectra[0]->geometry_text.c_str(), "");

    const Measurement& early = *samples()[0];
    const Measurement& t1 = *samples()[1];
    const Measurement& s1 = *samples()[2];
    EXPECT_EQ(early.linked_standard, nullptr);  // before any target
    // A sample links to the most recent standard met before it: t1 to T, s1 to S.
    EXPECT_EQ(t1.linked_standard, &t);
    EXPECT_EQ(s1.linked_standard, &s);
    // C's UnknownGeometry gives the text geometry with its text kept. Filter_Partial without a
    // wavelength gives the 400 nm partial code.
    EXPECT_EQ(t1.spectra[0]->geometry, TT_GEOMETRY_TEXT);
    EXPECT_STREQ(t1.spectra[0]->geometry_text.c_str(), "d/8");
    EXPECT_EQ(t1.spectra[0]->filter, TT_FILTER_400_PARTIAL);
    // s1's only spectrum refers to B, so B supplies its model and a 31-point grid from 400 to 700.
    EXPECT_EQ(name_view(s1.model), u"Other");
    EXPECT_EQ(grid_of(s1), (WavelengthGrid{400, 700, 10}));
}

} // namespace
