// The CxF writers: the version 2 and CxF 3 documents line by line, which measurements each mode
// writes and how samples are grouped with their standards, the CIELab colour space, and saving
// through a temporary file that leaves the old one in place on failure.
#include "cxf_fixture.h"

#include "base/fixed_text.h"
#include "collections/document.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "exchange/cxf2_writer.h"
#include "exchange/cxf3_writer.h"
#include "exchange/cxf_text.h"
#include "exchange/cxf_vocabulary.h"
#include "exchange/exchange_files.h"
#include "recipe/recipe.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <regex>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

constexpr int64_t kNow = 1700000000;  // 2023-11-14T22:13:20Z

CxfWriteOptions options(bool with_standards = true)
{
    CxfWriteOptions o;
    o.with_standards = with_standards;
    o.now = kNow;
    return o;
}

class CxfWriterTest : public CxfTest {
protected:
    // A standard with tolerances, attributes and one spectrum, a sample of it with a recipe, and
    // the colorants database.
    void build()
    {
        ColorantDatabase* db = colorant_db_get();
        set_name(db->header.name, u"Colorants");
        db->header.created = 1500000000;
        Colorant c = colorant_template();
        set_name(c.name, u"Clear");
        set_name(c.manufacturer, u"ACME");
        set_name(c.part_number, u"B-1");
        c.density = 1.1;
        c.concentration = 50;
        base_ = colorant_db_find_or_add(db, &c, true);
        c = colorant_template();
        set_name(c.name, u"Red & Co");
        c.price = 12.5;
        c.disabled = 1;
        red_ = colorant_db_find_or_add(db, &c, false);

        standard_ = add(MeasurementKind::Standard, "Std <1>", {400, 420, 10}, {{0.1, 0.25, -0.0625}});
        set_name(standard_->manufacturer, u"X-Rite");
        set_name(standard_->model, u"Ci7800");
        standard_->serial_number.assign("SN1");
        copy_text(standard_->comment, std::u16string_view(u"say \"hi\"\nthere"));
        standard_->tolerance_formula = 1;
        standard_->tolerances[0] = 1.5;
        standard_->tolerances[1] = 0.5;
        standard_->tolerance_points[0][0] = 0.3;
        standard_->tolerance_points[0][1] = 0.31;
        standard_->tolerance_points[1][0] = 0.3;  // y zero: not written
        standard_->custom_value_count = 2;
        standard_->custom_values[0] = 1.5;
        standard_->custom_values[1] = -2;
        standard_->thickness = 0.02;
        SpectrumRecord& s = *standard_->spectra[0];
        set_name(s.header.name, u"SCI");
        s.spectrum_type = TT_SPECTRUM_HAZE;
        s.filter = TT_FILTER_420_PARTIAL;
        s.geometry = TT_GEOMETRY_ANGLE;
        s.angle = 45;
        s.geometry_text.assign("45as0");
        s.reading_count = 25;
        for (int i = 0; i < 6; ++i)
            s.reading_statistics[i] = 0.5 + i;
        s.temperature = std::numeric_limits<double>::quiet_NaN();
        s.humidity = 40;
        s.gloss = -1;
        s.aperture = 65;
        s.correction[1] = 0.1;
        s.profiled = 1;

        sample_ = add(MeasurementKind::Sample, "Trial", {400, 410, 10}, {{0.5, 0.75}}, standard_);
        SpectrumRecord& t = *sample_->spectra[0];
        t.spectrum_type = 15;
        t.filter = 15;
        t.geometry = TT_GEOMETRY_ALL;
        t.reading_count = -1;
        t.reading_statistics[0] = 0.25;
        t.reading_statistics[1] = 0.125;
        RecipePtr r = recipe_new();
        r->header.created = 1600000100;
        r->header.owner = sample_;
        set_name(r->header.name, u"R1");
        r->component_count = 2;
        r->components[0] = {base_, 80};
        r->components[1] = {red_, 20};
        r->substrate = &t;
        r->delta_e = 0.5;
        collections().add_recipe(*sample_, r.get());
    }

    Colorant* base_ = nullptr;
    Colorant* red_ = nullptr;
    Measurement* standard_ = nullptr;
    Measurement* sample_ = nullptr;
};

const char* const kVersion2Document = R"(<?xml version="1.0" encoding="UTF-8"?>
<CxF xmlns="http://colorexchangeformat.com/v2">
  <Preamble>
    <Header>
      <Creator>Tintrack</Creator>
      <CreatorVersion>)" TINTRACK_VERSION R"(</CreatorVersion>
      <ChangeHistory>2023-11-15T01:13:20.000+03:00</ChangeHistory>
      <Purpose>CXF Import/Export</Purpose>
    </Header>
  </Preamble>
  <ColorQualityControl Name="lab &amp; co.cxf">
    <ChangeHistory>2023-11-15T01:13:20.000+03:00</ChangeHistory>
    <StandardAndMeasurement>
      <Standard>
        <Color ColorName="Colorants Database">
          <ChangeHistory>2023-11-15T01:13:20.000+03:00</ChangeHistory>
          <ColorSpaceRecipe Name="Colorants">
            <ChangeHistory>2017-07-14T05:40:00.000+03:00</ChangeHistory>
            <BaseElement>
              <Base>
                <Name>Clear</Name>
                <Manufacturer>ACME</Manufacturer>
                <PartNumber>B-1</PartNumber>
                <Density>1.1</Density>
                <Concentration>50</Concentration>
              </Base>
              <Contribution>0</Contribution>
            </BaseElement>
            <ColorantElement>
              <Colorant>
                <Name>Red &amp; Co</Name>
                <Manufacturer></Manufacturer>
                <PartNumber></PartNumber>
                <Density>1</Density>
                <Concentration>100</Concentration>
                <CustomAttribute>
                  <Name>Price</Name>
                  <ValueChoice>
                    <DoubleValue>12.5</DoubleValue>
                  </ValueChoice>
                </CustomAttribute>
                <CustomAttribute>
                  <Name>Disabled</Name>
                  <ValueChoice>
                    <IntegerValue>1</IntegerValue>
                  </ValueChoice>
                </CustomAttribute>
              </Colorant>
              <Contribution>0</Contribution>
            </ColorantElement>
          </ColorSpaceRecipe>
        </Color>
      </Standard>
    </StandardAndMeasurement>
    <StandardAndMeasurement>
      <Standard>
        <Device>
          <Manufacturer>X-Rite</Manufacturer>
          <Model>Ci7800</Model>
          <SerialNumber>SN1</SerialNumber>
        </Device>
        <Tolerance>
          <FunctionGeneric>
            <Name>dEcmc</Name>
          </FunctionGeneric>
          <Limits>
            <HighTolerance>1.5</HighTolerance>
            <LowTolerance>-1.5</LowTolerance>
          </Limits>
        </Tolerance>
        <Tolerance>
          <FunctionGeneric>
            <Name>dL</Name>
          </FunctionGeneric>
          <Limits>
            <HighTolerance>0.5</HighTolerance>
            <LowTolerance>-0.5</LowTolerance>
          </Limits>
        </Tolerance>
        <Tolerance>
          <FunctionGeneric>
            <Name>xy1</Name>
          </FunctionGeneric>
          <Limits>
            <HighTolerance>0.3</HighTolerance>
            <LowTolerance>0.31</LowTolerance>
          </Limits>
        </Tolerance>
        <Color ColorName="Std &lt;1&gt;" Comments="say &quot;hi&quot;&#10;there">
          <ChangeHistory>2020-09-13T15:26:40.000+03:00</ChangeHistory>
          <CustomAttribute>
            <Name>GSValue0</Name>
            <ValueChoice>
              <DoubleValue>1.5</DoubleValue>
            </ValueChoice>
          </CustomAttribute>
          <CustomAttribute>
            <Name>GSValue1</Name>
            <ValueChoice>
              <DoubleValue>-2</DoubleValue>
            </ValueChoice>
          </CustomAttribute>
          <CustomAttribute>
            <Name>Thickness</Name>
            <ValueChoice>
              <DoubleValue>0.02</DoubleValue>
            </ValueChoice>
          </CustomAttribute>
          <ColorSpaceSpectral Name="SCI">
            <ChangeHistory>2020-09-13T15:26:40.000+03:00</ChangeHistory>
            <ColorSpaceSpecificationSpectrumSpectral>
              <Spectrum CustomTypeName="Haze">Spectrum_Custom</Spectrum>
              <DeviceFilter CustomOrPartial="420.0">Filter_Partial</DeviceFilter>
              <GeometryChoice>
                <Angle>45</Angle><AngleStr>45as0</AngleStr>
              </GeometryChoice>
            </ColorSpaceSpecificationSpectrumSpectral>
            <CustomAttribute>
              <Name>Nmeas</Name>
              <ValueChoice>
                <IntegerValue>25</IntegerValue>
              </ValueChoice>
            </CustomAttribute>
            <CustomAttribute>
              <Name>MCDMEab</Name>
              <ValueChoice>
                <DoubleValue>2.5</DoubleValue>
              </ValueChoice>
            </CustomAttribute>
            <CustomAttribute>
              <Name>MCDMEcmc</Name>
              <ValueChoice>
                <DoubleValue>3.5</DoubleValue>
              </ValueChoice>
            </CustomAttribute>
            <CustomAttribute>
              <Name>sEab</Name>
              <ValueChoice>
                <DoubleValue>4.5</DoubleValue>
              </ValueChoice>
            </CustomAttribute>
            <CustomAttribute>
              <Name>sEcmc</Name>
              <ValueChoice>
                <DoubleValue>5.5</DoubleValue>
              </ValueChoice>
            </CustomAttribute>
            <CustomAttribute>
              <Name>corr_L</Name>
              <ValueChoice>
                <DoubleValue>0</DoubleValue>
              </ValueChoice>
            </CustomAttribute>
            <CustomAttribute>
              <Name>corr_a</Name>
              <ValueChoice>
                <DoubleValue>0.1</DoubleValue>
              </ValueChoice>
            </CustomAttribute>
            <CustomAttribute>
              <Name>corr_b</Name>
              <ValueChoice>
                <DoubleValue>0</DoubleValue>
              </ValueChoice>
            </CustomAttribute>
            <CustomAttribute>
              <Name>Humi</Name>
              <ValueChoice>
                <DoubleValue>40</DoubleValue>
              </ValueChoice>
            </CustomAttribute>
            <CustomAttribute>
              <Name>Aperture</Name>
              <ValueChoice>
                <DoubleValue>6.5</DoubleValue>
              </ValueChoice>
            </CustomAttribute>
            <CustomAttribute>
              <Name>Profiled</Name>
              <ValueChoice>
                <IntegerValue>1</IntegerValue>
              </ValueChoice>
            </CustomAttribute>
            <ReflectancePoint Wavelength="400.0">0.1</ReflectancePoint>
            <ReflectancePoint Wavelength="410.0">0.25</ReflectancePoint>
            <ReflectancePoint Wavelength="420.0">-0.0625</ReflectancePoint>
          </ColorSpaceSpectral>
        </Color>
      </Standard>
      <Measurement>
        <Device>
          <Manufacturer></Manufacturer>
          <Model></Model>
          <SerialNumber></SerialNumber>
        </Device>
        <Color ColorName="Trial">
          <ChangeHistory>2020-09-13T15:26:40.000+03:00</ChangeHistory>
          <ColorSpaceSpectral Name="1">
            <ChangeHistory>2020-09-13T15:26:40.000+03:00</ChangeHistory>
            <ColorSpaceSpecificationSpectrumSpectral>
              <Spectrum></Spectrum>
              <DeviceFilter CustomOrPartial="0.0"></DeviceFilter>
              <GeometryChoice>
                
              </GeometryChoice>
            </ColorSpaceSpecificationSpectrumSpectral>
            <CustomAttribute>
              <Name>dEab</Name>
              <ValueChoice>
                <DoubleValue>0.25</DoubleValue>
              </ValueChoice>
            </CustomAttribute>
            <CustomAttribute>
              <Name>dEcmc</Name>
              <ValueChoice>
                <DoubleValue>0.125</DoubleValue>
              </ValueChoice>
            </CustomAttribute>
            <ReflectancePoint Wavelength="400.0">0.5</ReflectancePoint>
            <ReflectancePoint Wavelength="410.0">0.75</ReflectancePoint>
          </ColorSpaceSpectral>
          <ColorSpaceRecipe Name="R1" Substrate="1" dE="0.500000">
            <ChangeHistory>2020-09-13T15:28:20.000+03:00</ChangeHistory>
            <BaseElement>
              <Base>
                <Name>Clear</Name>
                <Manufacturer>ACME</Manufacturer>
                <PartNumber>B-1</PartNumber>
                <Density>1.1</Density>
              </Base>
              <Contribution>80</Contribution>
            </BaseElement>
            <ColorantElement>
              <Colorant>
                <Name>Red &amp; Co</Name>
                <Manufacturer></Manufacturer>
                <PartNumber></PartNumber>
                <Density>1</Density>
              </Colorant>
              <Contribution>20</Contribution>
            </ColorantElement>
          </ColorSpaceRecipe>
        </Color>
      </Measurement>
    </StandardAndMeasurement>
  </ColorQualityControl>
</CxF>
)";

TEST_F(CxfWriterTest, Version2DocumentIsWrittenLineByLine)
{
    ScopedTimeZone zone("XYZ-3");
    build();
    const CxfDocumentText doc = cxf2_document(collections(), "lab & co.cxf", nullptr, options());
    EXPECT_EQ(doc.text, kVersion2Document);
    // Measurements, spectra, recipes and the database are the records the save marks unmodified.
    EXPECT_EQ(doc.written.size(), 6u);
}

// The groups of a version 2 document as "[names]" in order.
std::string groups_of(const std::string& text)
{
    std::string out;
    static const std::regex item("<StandardAndMeasurement>|</StandardAndMeasurement>|<Color ColorName=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it) {
        const std::string m = (*it)[0];
        if (m == "<StandardAndMeasurement>")
            out += "[";
        else if (m == "</StandardAndMeasurement>")
            out.back() == ' ' ? void(out.back() = ']') : void(out += "]");
        else
            out += (*it)[1].str() + " ";
    }
    return out;
}

// The objects of a CxF 3 document, in order.
std::string objects_of(const std::string& text)
{
    std::string out;
    static const std::regex item("<Object ObjectType=\"[A-Za-z]*\" Name=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it)
        out += (*it)[1].str() + " ";
    return out;
}

TEST_F(CxfWriterTest, EveryModeWritesItsMeasurementsWithTheirStandards)
{
    const WavelengthGrid g{400, 410, 10};
    Measurement* a = add(MeasurementKind::Standard, "A", g, {{0.1, 0.2}});
    Measurement* b = add(MeasurementKind::Standard, "B", g, {{0.1, 0.2}});
    Measurement* x = add(MeasurementKind::Standard, "X", g, {{0.1, 0.2}});
    add(MeasurementKind::Standard, "C", g, {{0.1, 0.2}});
    add(MeasurementKind::Sample, "loose", g, {{0.1, 0.2}});
    Measurement* a1 = add(MeasurementKind::Sample, "a1", g, {{0.1, 0.2}}, a);
    add(MeasurementKind::Sample, "b1", g, {{0.1, 0.2}}, b);
    add(MeasurementKind::Sample, "x1", g, {{0.1, 0.2}}, x);
    add(MeasurementKind::Sample, "a2", g, {{0.1, 0.2}}, a);
    Measurement* hidden = add(MeasurementKind::Sample, "hidden", g, {{0.1, 0.2}}, a);
    x->no_export = 1;
    hidden->no_export = 1;
    NodeHeader* standards = const_cast<NodeHeader*>(&collections().standards_root());
    NodeHeader* samples = const_cast<NodeHeader*>(&collections().samples_root());

    const struct {
        NodeHeader* what;
        bool with_standards;
        const char* v2;
        const char* v3;
    } cases[] = {
        // Everything: each standard once; a sample without (exportable) standard after them in
        // version 2, before them in CxF 3, where a sample belongs to the target before it.
        {nullptr, true, "[A a1 a2][B b1][x1][C][loose]", "loose x1 A a1 a2 B b1 C "},
        {nullptr, false, "[A a1 a2][B b1][x1][C][loose]", "loose x1 A a1 a2 B b1 C "},
        {standards, true, "[A][B][C]", "A B C "},
        {samples, true, "[A a1 a2][B b1][x1][loose]", "loose x1 A a1 a2 B b1 "},
        {samples, false, "[loose][a1][b1][x1][a2]", "loose a1 b1 x1 a2 "},
        {&a1->header, true, "[A a1]", "A a1 "},
        {&a1->header, false, "[a1]", "a1 "},
        {&x->header, true, "", ""},
        {&hidden->header, true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.v2) + (c.with_standards ? " with standards" : ""));
        EXPECT_EQ(groups_of(cxf2_document(collections(), "f.cxf", c.what, options(c.with_standards)).text), c.v2);
        EXPECT_EQ(objects_of(cxf3_document(collections(), c.what, options(c.with_standards)).text), c.v3);
    }
    // A spectrum or a selection list is nothing a writer takes.
    EXPECT_TRUE(cxf2_document(collections(), "f.cxf", &a->spectra[0]->header, options()).text.empty());
    EXPECT_TRUE(cxf3_document(collections(), &a->spectra[0]->header, options()).text.empty());
    std::vector<Measurement*> all = CxfTest::standards();
    for (Measurement* m : CxfTest::samples())
        all.push_back(m);
    for (Measurement* m : all)
        EXPECT_EQ(m->header.written, 0) << name_of(m->header);
}

TEST_F(CxfWriterTest, BlocksAndAttributesAreWrittenOnlyWhenTheyHoldSomething)
{
    Measurement* m = add(MeasurementKind::Standard, "S", {400, 410, 10}, {{0.1, 0.2}});
    m->tolerance_formula = 4;  // a code of no formula
    m->tolerances[0] = 3;
    m->tolerances[5] = 0.4;
    m->tolerance_points[3][0] = 1e-17;  // near zero
    m->tolerance_points[3][1] = 0.2;
    SpectrumRecord& s = *m->spectra[0];
    s.reading_count = 3;
    s.temperature = 1e-300;
    s.gloss = 2.2e-16;
    s.aperture = -5;
    s.correction[2] = 1e-17;
    RecipePtr r = recipe_new();
    collections().add_recipe(*m, r.get());
    const std::string text = cxf2_document(collections(), "f.cxf", nullptr, options()).text;
    EXPECT_EQ(text.find("<Name>dE"), std::string::npos);
    EXPECT_NE(text.find("<Name>dH</Name>"), std::string::npos);
    EXPECT_EQ(text.find("<Name>xy4</Name>"), std::string::npos);
    EXPECT_NE(text.find("<Name>Nmeas</Name>"), std::string::npos);
    EXPECT_EQ(text.find("<Name>sEab</Name>"), std::string::npos);  // fewer than 20 readings
    for (const char* absent : {"Temp", "Gloss", "Aperture", "corr_b", "Profiled", "Thickness", "GSValue"})
        EXPECT_EQ(text.find(std::string("<Name>") + absent + "</Name>"), std::string::npos) << absent;
    // Without a colorants database there are no recipes to write.
    EXPECT_EQ(text.find("ColorSpaceRecipe"), std::string::npos);
}

TEST_F(CxfWriterTest, CielabColourSpaceFollowsEachSpectrumWhenAsked)
{
    ScopedColourState colour(true);
    Measurement* m = add(MeasurementKind::Standard, "S", {400, 700, 10}, {std::vector<double>(31, 0.5)});
    CxfWriteOptions o = options();
    o.cielab = true;
    o.conditions = current_colour_conditions();
    ASSERT_TRUE(o.conditions.illuminant && o.conditions.observer);
    const std::string text = cxf2_document(collections(), "f.cxf", nullptr, o).text;
    Lab lab{};
    ASSERT_EQ(record_lab(m->spectra[0], lab, o.conditions), 1);
    std::string expected_l;
    append_g(expected_l, lab.L);
    EXPECT_NE(text.find("            <ColorSpaceSpecificationSpectrumTristimulus>\n"), std::string::npos);
    EXPECT_NE(text.find("<Illuminant>Illuminant_" + std::string(o.conditions.illuminant->short_name) + "</Illuminant>"),
              std::string::npos);
    EXPECT_NE(text.find("<FieldOfView>FieldOfView_" + std::to_string(o.conditions.observer->field_angle) + "_Degree"),
              std::string::npos);
    EXPECT_NE(text.find("            <L>" + expected_l + "</L>\n"), std::string::npos);

    // The reader passes over it; without an illuminant there is no CIELab to write.
    collections().reset();
    ASSERT_EQ(read(text), 0);
    ASSERT_EQ(standards().size(), 1u);
    EXPECT_EQ(standards()[0]->spectrum_count(), 1);
    o.conditions.illuminant = nullptr;
    EXPECT_EQ(cxf2_document(collections(), "f.cxf", nullptr, o).text.find("ColorSpaceCIELab"), std::string::npos);
}

// The CxF 3 writer states the illuminant, observer and method of the program's colour values;
// the reader keeps a stated method with the measurement, values still follow the setting.
TEST_F(CxfWriterTest, Cxf3StatesTheTristimulusMethodOfTheWeighting)
{
    ScopedColourState colour(true);
    add(MeasurementKind::Standard, "S", {400, 700, 10}, {std::vector<double>(31, 0.5)});
    const struct {
        Weighting weighting;
        const char* method;
        TristimulusMethod read_back;
    } cases[] = {
        {Weighting::Sum, "unknown", TristimulusMethod::Unknown},
        {Weighting::E308Table5, "E308_Table5", TristimulusMethod::E308Table5},
        {Weighting::E308Table6, "E308_Table6", TristimulusMethod::E308Table6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        CxfWriteOptions o = options();
        o.conditions = current_colour_conditions();
        ASSERT_TRUE(o.conditions.illuminant && o.conditions.observer);
        o.conditions.weighting = c.weighting;
        const std::string text = cxf3_document(collections(), nullptr, o).text;
        const std::string spec = std::string("        <TristimulusSpec>\n          <Illuminant>") +
                                 std::string(cxf3_illuminant_text(o.conditions.illuminant->short_name)) +
                                 "</Illuminant>\n          <Observer>" +
                                 std::to_string(o.conditions.observer->field_angle) +
                                 "_Degree</Observer>\n          <Method>" + c.method +
                                 "</Method>\n        </TristimulusSpec>\n        <MeasurementSpec>\n";
        EXPECT_NE(text.find(spec), std::string::npos) << text;

        collections().reset();
        ASSERT_EQ(read(text), 0);
        ASSERT_EQ(standards().size(), 1u);
        EXPECT_EQ(collections().stated_method(*standards()[0]), c.read_back);
    }
    // Names CxF 3 does not list are written as its custom ones.
    EXPECT_EQ(cxf3_illuminant_text("D65"), "D65");
    EXPECT_EQ(cxf3_illuminant_text("LED-B3"), "Custom");
    EXPECT_EQ(cxf3_observer_text(5), "Custom_CMF");
    EXPECT_EQ(cxf3_method("E308_1nm"), TristimulusMethod::E308OneNm);
    EXPECT_EQ(cxf3_method("Simpson"), TristimulusMethod::Unknown);
}

const char* const kVersion3Document = R"(<?xml version="1.0" encoding="UTF-8"?>
<CxF xmlns="http://colorexchangeformat.com/CxF3-core">
  <FileInformation>
    <Creator>Tintrack )" TINTRACK_VERSION R"(</Creator>
    <CreationDate>2023-11-14T17:13:20-05:00</CreationDate>
    <Description>CXFv3 Export</Description>
  </FileInformation>
  <Resources>
    <ObjectCollection>
      <Object ObjectType="Target" Name="Std &lt;1&gt;" Id="0">
        <CreationDate>2020-09-13T07:26:40-05:00</CreationDate>
        <Comment>say &quot;hi&quot;&#10;there</Comment>
        <ColorValues>
          <ReflectanceSpectrum Name="SCI" StartWL="400" ColorSpecification="Ci7800-SN1-45-420P">0.100000 0.250000 -0.062500</ReflectanceSpectrum>
          <ReflectanceSpectrum Name="SCE" StartWL="400" ColorSpecification="Ci7800-SN1-SPEX-M3">0.200000 0.300000 0.400000</ReflectanceSpectrum>
        </ColorValues>
        <ColorDifferenceValues/>
        <DeviceColorValues/>
        <PhysicalAttributes/>
        <tt:Tolerance xmlns:tt="urn:tintrack:cxf3-tolerance" Formula="dEcmc" Limit="1.5" dL="0.5"/>
      </Object>
      <Object ObjectType="Trial" Name="Trial" Id="1">
        <CreationDate>2020-09-13T07:26:40-05:00</CreationDate>
        <Comment></Comment>
        <ColorValues>
          <ReflectanceSpectrum Name="1" StartWL="400" ColorSpecification="--All-UNK">0.500000 0.750000</ReflectanceSpectrum>
        </ColorValues>
        <ColorDifferenceValues/>
        <DeviceColorValues/>
        <PhysicalAttributes/>
      </Object>
    </ObjectCollection>
    <ColorSpecificationCollection>
      <ColorSpecification Id="Ci7800-SN1-45-420P">
        <MeasurementSpec>
          <MeasurementType>Spectrum_Reflectance</MeasurementType>
          <GeometryChoice>
            <SingleAngle>
              <SingleAngleConfiguration>Annular</SingleAngleConfiguration>
              <IlluminationAngle>45</IlluminationAngle>
              <MeasurementAngle>0.0</MeasurementAngle>
            </SingleAngle>
          </GeometryChoice>
          <WavelengthRange StartWL="400" Increment="10"/>
          <Device>
            <Manufacturer>X-Rite</Manufacturer>
            <Model>Ci7800</Model>
            <SerialNumber>SN1</SerialNumber>
            <DeviceFilter>Filter_Partial</DeviceFilter>
            <DeviceIllumination>LED</DeviceIllumination>
            <DevicePolarization>false</DevicePolarization>
          </Device>
        </MeasurementSpec>
      </ColorSpecification>
      <ColorSpecification Id="Ci7800-SN1-SPEX-M3">
        <MeasurementSpec>
          <MeasurementType>Spectrum_Reflectance</MeasurementType>
          <GeometryChoice>
            <SphereGeometry>Specular_Excluded</SphereGeometry>
          </GeometryChoice>
          <WavelengthRange StartWL="400" Increment="10"/>
          <Device>
            <Manufacturer>X-Rite</Manufacturer>
            <Model>Ci7800</Model>
            <SerialNumber>SN1</SerialNumber>
            <DeviceFilter>Filter_None</DeviceFilter>
            <DeviceIllumination>M3_Polarized</DeviceIllumination>
            <DevicePolarization>true</DevicePolarization>
          </Device>
        </MeasurementSpec>
      </ColorSpecification>
      <ColorSpecification Id="--All-UNK">
        <MeasurementSpec>
          <MeasurementType>Spectrum_Reflectance</MeasurementType>
          <GeometryChoice>
            <UnknownGeometry></UnknownGeometry>          </GeometryChoice>
          <WavelengthRange StartWL="400" Increment="10"/>
          <Device>
            <Manufacturer></Manufacturer>
            <Model></Model>
            <SerialNumber></SerialNumber>
            <DeviceFilter>Filter_Custom</DeviceFilter>
            <DeviceIllumination>LED</DeviceIllumination>
            <DevicePolarization>false</DevicePolarization>
          </Device>
        </MeasurementSpec>
      </ColorSpecification>
    </ColorSpecificationCollection>
  </Resources>
</CxF>
)";

TEST_F(CxfWriterTest, Cxf3DocumentIsWrittenLineByLine)
{
    ScopedTimeZone zone("EST5");
    build();
    SpectrumRecord* sce = collections().add_spectrum(*standard_, -1, nullptr);
    set_name(sce->header.name, u"SCE");
    sce->header.created = 1600000000;
    sce->values[0] = 0.2, sce->values[1] = 0.3, sce->values[2] = 0.4;
    sce->point_count = 3;
    sce->geometry = TT_GEOMETRY_SPEX;
    sce->filter = TT_FILTER_M3;
    const CxfDocumentText doc = cxf3_document(collections(), nullptr, options());
    EXPECT_EQ(doc.text, kVersion3Document);
    EXPECT_EQ(doc.written.size(), 5u);
}

TEST_F(CxfWriterTest, SavingReplacesTheFileOnlyWhenItIsCompletelyWritten)
{
    const fs::path dir = fs::path(::testing::TempDir()) / ("cxf-save-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Measurement* m = add(MeasurementKind::Standard, "S", {400, 410, 10}, {{0.1, 0.2}});
    m->header.modified = 1;
    m->spectra[0]->header.modified = 1;

    // A folder that is not there: nothing written, nothing marked saved.
    EXPECT_FALSE(exchange_save_file(test_document(), (dir / "missing" / "a.cxf").string(), 1, nullptr).ok());
    EXPECT_FALSE(exchange_save_file(test_document(), (dir / "missing" / "a.cxf").string(), 2, nullptr).ok());
    EXPECT_EQ(m->header.modified, 1);
    EXPECT_EQ(m->spectra[0]->header.modified, 1);
    EXPECT_TRUE(log_.contains("CxF: cannot write '" + (dir / "missing" / "a.cxf").string() + "'"));
    EXPECT_FALSE(exchange_save_file(test_document(), "", 1, nullptr).ok());

    // Over an old file, which keeps its mode; a failing save leaves it as it was.
    const fs::path target = dir / "old.CXF";
    write_file(target, "old contents");
    ::chmod(target.c_str(), 0640);
    EXPECT_FALSE(exchange_save_file(test_document(), target.string(), 1, &m->spectra[0]->header).ok());  // not writable
    EXPECT_EQ(read_file(target), "old contents");
    EXPECT_TRUE(exchange_save_file(test_document(), target.string(), 1, nullptr).ok());
    EXPECT_EQ(m->header.modified, 0);
    EXPECT_EQ(m->spectra[0]->header.modified, 0);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string v2 = read_file(target);
    EXPECT_NE(v2.find("xmlns=\"http://colorexchangeformat.com/v2\""), std::string::npos);
    EXPECT_NE(v2.find("<ColorQualityControl Name=\"old.CXF\">"), std::string::npos);
    EXPECT_TRUE(exchange_save_file(test_document(), target.string(), 2, nullptr).ok());
    EXPECT_NE(read_file(target).find("xmlns=\"http://colorexchangeformat.com/CxF3-core\""), std::string::npos);

    // The formats whose writers are not built, and unknown ones, write nothing.
    for (const char* name : {"a.txt", "a"}) {
        EXPECT_FALSE(exchange_save_file(test_document(), (dir / name).string(), 1, nullptr).ok()) << name;
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"old.CXF"});  // no temporary file stays
    fs::remove_all(dir);
}

} // namespace
