// A CxF file is taken whole: measurements without spectra come back as they were written, a
// spectrum that cannot be kept leaves its measurement in place, and a document of nothing the
// reader can place is a failure that changes nothing.
#include "cxf_fixture.h"

#include "base/fixed_text.h"
#include "collections/document.h"
#include "exchange/cxf2_writer.h"
#include "exchange/cxf3_writer.h"
#include "exchange/exchange_files.h"

#include <filesystem>
#include <map>

#include <unistd.h>

namespace {

// Returns a new measurement with a name, a comment and a fixed creation time that is not yet in
// the collections; create_measurement adds it.
MeasurementPtr named(MeasurementKind kind, std::u16string_view name, std::u16string_view comment)
{
    MeasurementPtr t = measurement_new(kind);
    set_name(t->header.name, name);
    copy_text(t->comment, comment);
    t->header.created = 1600000000;
    return t;
}

TEST_F(CxfTest, MeasurementsWithoutSpectraReadBackWhole)
{
    // A standard a script made (no spectra, tolerances set), a sample of it with a spectrum, a
    // sample of it whose spectra were deleted, and a loose sample without spectra.
    MeasurementPtr t = named(MeasurementKind::Standard, u"Script standard", u"made by a script");
    // Tolerances on a standard without spectra; only the version 2 read-back checks them.
    t->tolerance_formula = 1;
    t->tolerances[0] = 1.5;
    t->tolerances[1] = 0.5;
    Measurement* standard = collections().create_measurement(t.get(), MeasurementKind::Standard, nullptr);
    add(MeasurementKind::Sample, "Trial", {400, 700, 10}, {std::vector<double>(31, 0.5)}, standard);
    Measurement* emptied = add(MeasurementKind::Sample, "Emptied", {400, 700, 10}, {std::vector<double>(31, 0.25)}, standard);
    // Deleting the sample's only spectrum leaves a linked sample with no spectra.
    ASSERT_TRUE(collections().delete_node(&emptied->spectra[0]->header));
    t = named(MeasurementKind::Sample, u"Loose", u"");
    collections().create_measurement(t.get(), MeasurementKind::Sample, nullptr);

    CxfWriteOptions o;
    o.now = 1700000000;
    const std::string v2 = cxf2_document(collections(), "x.cxf", nullptr, o).text;
    const std::string v3 = cxf3_document(collections(), nullptr, o).text;
    // Each text is read into emptied collections; the pointer comparison picks the trace label and
    // the tolerance checks.
    for (const std::string* text : {&v2, &v3}) {
        SCOPED_TRACE(text == &v2 ? "version 2" : "CxF 3");
        collections().reset();
        ASSERT_EQ(read(*text), 0);
        ASSERT_EQ(standards().size(), 1u);
        const Measurement& s = *standards()[0];
        EXPECT_EQ(name_of(s.header), "Script standard");
        EXPECT_EQ(name_view(s.comment, kCommentCapacity), u"made by a script");
        EXPECT_EQ(s.spectrum_count(), 0);
        // A measurement without spectra must read back with the default, empty grid.
        EXPECT_EQ(grid_of(s), WavelengthGrid{});
        if (text == &v2) {  // CxF 3 carries no tolerances
            EXPECT_EQ(s.tolerance_formula, 1);
            EXPECT_EQ(s.tolerances[0], 1.5);
            EXPECT_EQ(s.tolerances[1], 0.5);
        }
        // Name mapped to spectrum count and linked standard; the link is compared by pointer with
        // the standard read back in this pass.
        std::map<std::string, std::pair<int, const Measurement*>> got;
        for (const Measurement* m : samples())
            got[name_of(m->header)] = {m->spectrum_count(), m->linked_standard};
        const std::map<std::string, std::pair<int, const Measurement*>> expected = {
            {"Trial", {1, &s}}, {"Emptied", {0, &s}}, {"Loose", {0, nullptr}}};
        EXPECT_EQ(got, expected);
    }
}

// A spectrum that is dropped leaves the grid of the spectra kept as it was: its wavelengths must
// not widen the measurement's grid, which would misplace every value of the others.
TEST_F(CxfTest, ADroppedSpectrumLeavesTheGridOfTheOthers)
{
    // 380 lies below and 720 above the 400 to 700 range of the spectrum that is kept.
    for (const char* dropped : {"380", "720"}) {
        SCOPED_TRACE(dropped);
        collections().reset();
        const std::string text = cxf2_text(
            "<StandardAndMeasurement><Standard><Color ColorName=\"Mixed\">" +
            spectral("good", "", reflectance_points(400, 10, 31, 0.3, 0.01)) +
            spectral("single", "", "<ReflectancePoint Wavelength=\"" + std::string(dropped) + ".0\">0.9</ReflectancePoint>\n") +
            "</Color></Standard></StandardAndMeasurement>");
        ASSERT_EQ(read(text), 0);
        ASSERT_EQ(standards().size(), 1u);
        const Measurement& m = *standards()[0];
        // The one-value spectrum is dropped; the 31-point one stays.
        ASSERT_EQ(m.spectrum_count(), 1);
        EXPECT_EQ(grid_of(m), (WavelengthGrid{400, 700, 10}));
        EXPECT_EQ(m.spectra[0]->point_count, 31);
        // A grid widened down to 380 would put 380 nm at index 0, so 0.3 here shows the points are
        // still at their own wavelengths.
        EXPECT_NEAR(m.spectra[0]->values[0], 0.3, 1e-9);
        EXPECT_NEAR(m.spectra[0]->values[30], 0.6, 1e-9);
    }
}

TEST_F(CxfTest, ASpectrumThatCannotBeKeptIsNamedAndItsMeasurementStays)
{
    // In both layouts a standard has only a one-value spectrum and a sample belongs to it; the
    // standard must stay, keep its comment, and keep the link.
    const struct {
        const char* layout;
        std::string text;
    } cases[] = {
        {"version 2", cxf2_text("<StandardAndMeasurement><Standard><Color ColorName=\"Lone\" Comments=\"c\">" +
                                spectral("single", "", reflectance_points(500, 10, 1, 0.5, 0)) +
                                "</Color></Standard><Measurement><Color ColorName=\"Its sample\">" +
                                spectral("1", "", reflectance_points(400, 10, 31, 0.5, 0)) +
                                "</Color></Measurement></StandardAndMeasurement>")},
        {"CxF 3", cxf3_text("<ObjectCollection><Object ObjectType=\"Target\" Name=\"Lone\"><Comment>c</Comment>"
                            "<ColorValues><ReflectanceSpectrum Name=\"single\" StartWL=\"500\">0.5</ReflectanceSpectrum>"
                            "</ColorValues></Object><Object ObjectType=\"Trial\" Name=\"Its sample\"><ColorValues>"
                            "<ReflectanceSpectrum Name=\"1\" StartWL=\"400\">0.5 0.5 0.5</ReflectanceSpectrum>"
                            "</ColorValues></Object></ObjectCollection>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        collections().reset();
        // The read succeeds even though the standard keeps no spectrum.
        ASSERT_EQ(read(c.text), 0);
        ASSERT_EQ(standards().size(), 1u);
        const Measurement& s = *standards()[0];
        EXPECT_EQ(name_of(s.header), "Lone");
        EXPECT_EQ(name_view(s.comment, kCommentCapacity), u"c");
        EXPECT_EQ(s.spectrum_count(), 0);
        EXPECT_EQ(grid_of(s), WavelengthGrid{});
        ASSERT_EQ(samples().size(), 1u);
        EXPECT_EQ(samples()[0]->linked_standard, &s);
        // The dropped spectrum is named in the log with its measurement and its value count.
        EXPECT_TRUE(log_.contains("CxF: spectrum 'single' of 'Lone' holds 1 value(s), fewer than two: dropped\n"));
    }
}

// A CxF document without any object is an empty document: what the program writes for empty
// lists opens again, as empty lists, without a message.
TEST_F(CxfTest, AnEmptyDocumentReadsBackAsOne)
{
    // The process id keeps the folder apart from other runs that share the temp directory.
    const std::string folder = ::testing::TempDir() + "cxf-empty-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    for (const SaveFilter filter : {SaveFilter::Cxf2, SaveFilter::Cxf3}) {
        SCOPED_TRACE(static_cast<int>(filter));
        const std::string path = folder + "/empty.cxf";
        collections().reset();
        // Saves the emptied collections in the layout of this pass.
        ASSERT_TRUE(exchange_save_file(test_document(), path, static_cast<int>(filter), nullptr).ok());
        // A sample added after saving must still be there once the empty file is opened.
        add(MeasurementKind::Sample, "there", {400, 700, 10}, {std::vector<double>(31, 0.5)});
        EXPECT_TRUE(exchange_open_file(test_document(), path).ok());
        // Opening an empty file shows no message box.
        EXPECT_TRUE(host_.boxes().empty());
        EXPECT_EQ(samples().size(), 1u);  // nothing added, nothing lost
    }
    // Empty documents held in memory also read with a return of 0 and no message.
    for (const std::string& text : {cxf3_text("<ObjectCollection></ObjectCollection>"), cxf2_text("")}) {
        EXPECT_EQ(read(text), 0);
        EXPECT_TRUE(host_.boxes().empty());
    }
    std::filesystem::remove_all(folder);
}

TEST_F(CxfTest, DocumentsOfNothingPlaceableFailAndChangeNothing)
{
    // An object with empty color values, and below it a color with a three-point spectrum.
    const std::string object = "<Object ObjectType=\"Target\" Name=\"O\"><ColorValues/></Object>";
    const std::string color = "<Color ColorName=\"C\">" + spectral("1", "", reflectance_points(400, 10, 3, 0.5, 0)) + "</Color>";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"version 2 measurement outside any group", cxf2_text("<Measurement>" + color + "</Measurement>")},
        {"older layout sample outside a sample set", "<Samples><Sample><Name>S</Name></Sample></Samples>"},
        {"objects of an unknown namespace", "<CxF xmlns=\"urn:other\"><ObjectCollection>" + object + "</ObjectCollection></CxF>"},
        {"a document of another kind", "<html><body>CxF</body></html>"},
    };
    // A sample present before the failing reads; each read must leave it as the only one.
    add(MeasurementKind::Sample, "there", {400, 700, 10}, {std::vector<double>(31, 0.5)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.text), -1);
        EXPECT_EQ(read_result_.code(), ResultCode::NothingRead);
        EXPECT_EQ(read_result_.message(), "No standard, sample or colorant found in the CxF file!");
        EXPECT_EQ(read_result_.caption(), "CxF open error!");
        EXPECT_TRUE(standards().empty());
        ASSERT_EQ(samples().size(), 1u);
        EXPECT_EQ(name_of(samples()[0]->header), "there");
    }
    // The log names the source as (memory) when the text was read from memory.
    EXPECT_TRUE(log_.contains("CxF: (memory) holds no standard, sample or colorant this reader can place\n"));

    // The colorants database group alone is something to read: its colorants.
    const std::string database = cxf2_text(
        "<StandardAndMeasurement><Standard><Color ColorName=\"Colorants Database\"><ColorSpaceRecipe Name=\"Colorants\">"
        "<ColorantElement><Colorant><Name>Oxide</Name></Colorant><Contribution>0</Contribution></ColorantElement>"
        "</ColorSpaceRecipe></Color></Standard></StandardAndMeasurement>");
    // A document holding only the colorants database group reads successfully and fills the
    // database.
    ASSERT_EQ(read(database), 0);
    ASSERT_NE(colorant_db(), nullptr);
    EXPECT_EQ(colorant_db()->count, 1);
    // The group that carries the colorants adds no standard.
    EXPECT_TRUE(standards().empty());
}

} // namespace
