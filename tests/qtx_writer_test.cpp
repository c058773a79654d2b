// The QTX writer: the exact text of a section, the condition words, the order and numbers of the
// sections, the file through the save dispatcher, and round trips through the reader.
#include "qtx_fixture.h"

#include "collections/document.h"
#include "exchange/exchange_files.h"
#include "exchange/qtx_vocabulary.h"
#include "exchange/qtx_writer.h"

#include <cstring>
#include <map>
#include <sstream>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Each process gets its own temporary folder; SetUp removes anything left from an earlier run
// before creating it, and TearDown removes it again.
class QtxWriterTest : public QtxTest {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("qtx-writer-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // "<name>:<number>" of each section for `what`.
    std::vector<std::string> order(const NodeHeader* what, bool with_standards)
    {
        // A failed call is recorded, but the list is still built from whatever sections came back.
        std::vector<QtxSection> sections;
        EXPECT_TRUE(qtx_sections(collections(), what, with_standards, sections));
        std::vector<std::string> out;
        for (const QtxSection& s : sections)
            out.push_back(name_of(s.measurement->header) + ":" + std::to_string(s.number));
        return out;
    }

    fs::path dir_;
};

TEST_F(QtxWriterTest, ASectionHasEveryLineInItsFormat)
{
    // The comma in the standard's name checks the name escape; the one 3-point spectrum is written
    // at 50.
    Measurement* st = add(MeasurementKind::Standard, "Std,1", {400, 420, 10}, {{0.5, 0.5, 0.5}});
    Measurement* m = add(MeasurementKind::Sample, "a,b,c", {400, 420, 10}, {{0.125, -0.01, 1.0}}, st);
    set_name(m->manufacturer, u"Datacolor");
    set_name(m->model, u"SF600");
    m->serial_number.assign("1333");
    SpectrumRecord& s = *m->spectra[0];
    // The stamp is written unchanged as BAT_DATETIME.
    s.header.created = 1029818443;
    // Aperture 260 gives the area word LAV, in BAT_VIEWING and as MeasArea.
    s.aperture = 260;
    // The name escape turns "Std,1" into "Std.1" but only the first comma of "a,b,c", giving
    // "a.b,c". Values are percent with six decimals: 0.125 becomes 12.500000, -0.01 becomes
    // 0.000000, 1.0 becomes 100.000000. Every list ends in a comma and every line in "\r\n".
    const std::string expected = "[BATCH_DATA 7]\r\n"
                                 "STD_NAME=Std.1\r\n"
                                 "BAT_NAME=a.b,c\r\n"
                                 "BAT_INST_TYPE=SF600\r\n"
                                 "BAT_INSTRUMENT_SERIAL_NO=1333\r\n"
                                 "BAT_DATETIME=1029818443,\r\n"
                                 "BAT_VIEWING=%R LAV SCI d/8 UV Inc\r\n"
                                 "BAT_REFLPOINTS=3,\r\n"
                                 "BAT_REFLINTERVAL=10,\r\n"
                                 "BAT_REFLLOW=400,\r\n"
                                 "BAT_R=12.500000,0.000000,100.000000,\r\n"
                                 "BAT_MEASDLL_PARAMS=Manufacture:Datacolor,Model:SF600,Serial number:1333,"
                                 "FirmwareVersion:unknown,Geometry:d/8,Specular component:I,MeasSpot:N/A,MeasArea:LAV,"
                                 "UV-Filter%:INC,UV-Cutoff:None,MeasurementType:R,MeasurementSource:Instrument,"
                                 "Number of bands:3,Start band:400,Bandwidth:10,Correlation:Off,\r\n";
    // The number passed in is the number in the section header.
    EXPECT_EQ(qtx_section_text(*m, 7), expected);
    // A standard is a section of its own, named by its STD_NAME, with the CMC l:c in force.
    settings().decmc_l = 2.0;
    settings().decmc_c = 1.0;
    const std::string standard = qtx_section_text(*st, 3);
    // Only the lines up to STD_R are compared. The standard has no model or serial, so their lines
    // are empty; with no aperture set, its area word is SAV.
    EXPECT_EQ(standard.substr(0, standard.find("STD_R=")),
              "[STANDARD_DATA 3]\r\n"
              "STD_NAME=Std.1\r\n"
              "STD_INST_TYPE=\r\n"
              "STD_INSTRUMENT_SERIAL_NO=\r\n"
              "STD_DATETIME=1600000000,\r\n"  // the fixture's date
              "STD_VIEWING=%R SAV SCI d/8 UV Inc\r\n"
              "STD_REFLPOINTS=3,\r\n"
              "STD_REFLINTERVAL=10,\r\n"
              "STD_REFLLOW=400,\r\n");
    // After STD_R come the two CMC lines, then STD_MEASDLL_PARAMS with an empty manufacturer.
    EXPECT_NE(standard.find("\r\nSTD_R=50.000000,50.000000,50.000000,\r\n"
                            "CMC_l=2.000000,\r\nCMC_c=1.000000,\r\nSTD_MEASDLL_PARAMS=Manufacture:,"),
              std::string::npos)
        << standard;
    // A standard's section uses no BAT_ key.
    EXPECT_EQ(standard.find("BAT_"), std::string::npos);
    // A sample without a standard names it "NONE".
    m->linked_standard = nullptr;
    EXPECT_NE(qtx_section_text(*m, 0).find("\r\nSTD_NAME=NONE\r\n"), std::string::npos);
    // Texts without a code page 1251 character get "?"; a line break would end the line.
    set_name(m->header.name, u"Blue\u4e00\nNext");
    // The newline becomes a space, so "Next" stays on the BAT_NAME line instead of starting a line
    // of its own.
    EXPECT_NE(qtx_section_text(*m, 0).find("\r\nBAT_NAME=Blue? Next\r\n"), std::string::npos);
}

TEST_F(QtxWriterTest, ConditionWordsFollowTheSpectrum)
{
    struct Case {
        int type, geometry, filter, aperture;
        const char *viewing, *component, *cutoff;
    };
    // The apertures bound the area words: 161 gives LAV, 160 and 61 give MAV, 60, 50 and 0 give
    // SAV. Geometries without a component word, and filters without a UV word, leave their blanks,
    // hence the double spaces.
    const Case cases[] = {
        {TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, TT_FILTER_NONE, 161, "%R LAV SCI d/8 UV Inc", "I", "None"},
        {TT_SPECTRUM_TRANSMITTANCE, TT_GEOMETRY_SPEX, TT_FILTER_420_EXCLUDED, 160, "%T MAV SCE d/8 UV 420", "E", "420"},
        {TT_SPECTRUM_TOTAL_TRANSMITTANCE, TT_GEOMETRY_ANGLE, TT_FILTER_400_EXCLUDED, 61, "%T MAV  45/0 UV 400", "N/A", "400"},
        {TT_SPECTRUM_HAZE, TT_GEOMETRY_TEXT, TT_FILTER_460_EXCLUDED, 60, "%R SAV   UV 460", "N/A", "460"},
        {TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, TT_FILTER_D65, 0, "%R SAV SCI d/8 UV Cal", "I", "D65"},
        {TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, TT_FILTER_400_PARTIAL, 50, "%R SAV SCI d/8 ", "I", "None"},
        {TT_SPECTRUM_REFLECTANCE, -1, TT_FILTER_M2, 50, "%R SAV   ", "N/A", "None"},
    };
    // One sample serves every case; each pass overwrites all four fields before writing.
    Measurement* m = add(MeasurementKind::Sample, "m", {400, 410, 10}, {{0.5, 0.5}});
    SpectrumRecord& s = *m->spectra[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewing);
        s.spectrum_type = c.type;
        s.geometry = c.geometry;
        s.filter = c.filter;
        s.aperture = c.aperture;
        const std::string text = qtx_section_text(*m, 0);
        EXPECT_NE(text.find(std::string("\r\nBAT_VIEWING=") + c.viewing + "\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("Specular component:") + c.component + ","), std::string::npos);
        EXPECT_NE(text.find(std::string("UV-Cutoff:") + c.cutoff + ","), std::string::npos);
    }
    // Each area word, read, is written as itself (the reader's MAV is 16 mm).
    for (const std::string word : {"LAV", "MAV", "SAV"}) {
        // The viewing line is read into the spectrum and the area word is asked back from the
        // writer's condition texts.
        qtx_read_viewing("%R " + word + " SCI d/8 UV Inc", s);
        EXPECT_EQ(qtx_condition_texts(s).area, word);
    }
}

TEST_F(QtxWriterTest, SectionsComeInGroupsWithTheirNumbers)
{
    const WavelengthGrid g{400, 410, 10};
    // A, B and C are standards; s1 and s4 use B, s3, s5 and hidden use A, and s2 has no standard.
    Measurement* a = add(MeasurementKind::Standard, "A", g, {{0.5, 0.5}});
    Measurement* b = add(MeasurementKind::Standard, "B", g, {{0.5, 0.5}});
    add(MeasurementKind::Standard, "C", g, {{0.5, 0.5}});
    add(MeasurementKind::Sample, "s1", g, {{0.5, 0.5}}, b);
    add(MeasurementKind::Sample, "s2", g, {{0.5, 0.5}});
    add(MeasurementKind::Sample, "s3", g, {{0.5, 0.5}}, a);
    Measurement* s4 = add(MeasurementKind::Sample, "s4", g, {{0.5, 0.5}}, b);
    add(MeasurementKind::Sample, "s5", g, {{0.5, 0.5}}, a);
    Measurement* hidden = add(MeasurementKind::Sample, "hidden", g, {{0.5, 0.5}}, a);
    // Marked not to export, this sample is left out of every list below.
    hidden->no_export = 1;
    add(MeasurementKind::Sample, "empty", g, {});  // no spectrum: nothing to write

    const NodeHeader* samples = &collections().samples_root();
    // Groups follow the first sample of each: s1 brings B first, then s3 brings A, and s2, with no
    // standard, comes after every group. Standards are numbered in turn and batches restart at 0
    // under each standard.
    EXPECT_EQ(order(samples, true),
              (std::vector<std::string>{"B:0", "s1:0", "s4:1", "A:1", "s3:0", "s5:1", "s2:2"}));
    // Without standards the samples are numbered 0 to 4 on their own.
    EXPECT_EQ(order(samples, false), (std::vector<std::string>{"s1:0", "s2:1", "s3:2", "s4:3", "s5:4"}));
    EXPECT_EQ(order(&collections().standards_root(), true), (std::vector<std::string>{"A:0", "B:1", "C:2"}));
    // One sample with standards still brings its standard first, both numbered 0.
    EXPECT_EQ(order(&s4->header, true), (std::vector<std::string>{"B:0", "s4:0"}));
    EXPECT_EQ(order(&s4->header, false), (std::vector<std::string>{"s4:0"}));
    EXPECT_TRUE(order(&hidden->header, true).empty());
    // A null node means the whole document: standards come even though with_standards is false,
    // and C, with no batch, comes after the groups with batches and before s2.
    EXPECT_EQ(order(nullptr, false),
              (std::vector<std::string>{"B:0", "s1:0", "s4:1", "A:1", "s3:0", "s5:1", "C:2", "s2:2"}));
    std::vector<QtxSection> none;
    // A spectrum's header is nothing to write, so the call fails.
    EXPECT_FALSE(qtx_sections(collections(), &s4->spectra[0]->header, true, none));
}

// A section holds one spectrum: the measurements whose further spectra are left out are logged
// and named to the operator once the file is written.
TEST_F(QtxWriterTest, SpectraBeyondTheFirstAreNamedAsNotWritten)
{
    const WavelengthGrid g{400, 410, 10};
    // Three spectra on one standard: only the first can be written, two are left out.
    Measurement* m = add(MeasurementKind::Standard, "SCI and SCE", g, {{0.5, 0.5}, {0.4, 0.4}, {0.3, 0.3}});
    add(MeasurementKind::Standard, "one", g, {{0.5, 0.5}});
    std::string text;
    QtxWriteNotes notes;
    // The notes collect the left-out spectra per measurement instead of telling anyone.
    ASSERT_TRUE(qtx_document(collections(), &collections().standards_root(), {}, text, &notes));
    EXPECT_NE(text.find("STD_R=50.000000,50.000000,\r\n"), std::string::npos);
    // The second spectrum's 40 percent appears neither as STD_R nor as BAT_R.
    EXPECT_EQ(text.find("R=40.000000"), std::string::npos);
    EXPECT_TRUE(log_.contains("'SCI and SCE': only the first spectrum is written, 2 more not")) << log_.text();
    EXPECT_FALSE(log_.contains("'one'"));
    // Each entry is the name and the number of spectra left out, here 3 - 1 = 2.
    EXPECT_EQ(notes.dropped, (std::vector<std::pair<std::string, int>>{{"SCI and SCE", 2}}));
    EXPECT_TRUE(notes.renamed.empty());
    // Writing takes nothing away from the measurement itself.
    EXPECT_EQ(m->spectrum_count(), 3);
    EXPECT_TRUE(box_texts().empty());  // building the text tells no one yet

    const fs::path file = dir_ / "two.qtx";
    // write takes a non-const node, hence the cast of the standards root.
    NodeHeader* list = const_cast<NodeHeader*>(&collections().standards_root());
    QtxWriter writer;
    ASSERT_TRUE(writer.write(collections(), {}, file.string(), list).ok());
    // The notice holds a shorter form of the message than the log, under the save caption.
    const ExchangeNotice told = writer.notice();
    EXPECT_NE(told.warning.find("'SCI and SCE': 2 more not written"), std::string::npos) << told.warning;
    EXPECT_EQ(told.warning.find("'one'"), std::string::npos);
    EXPECT_EQ(told.warning_caption, "QTX save");
    EXPECT_TRUE(box_texts().empty());  // the caller shows the warning

    // Nothing left out, nothing to say; a failed write says nothing of spectra either.
    SpectrumPtr third = m->spectra.take(m->spectra[2]);
    SpectrumPtr second = m->spectra.take(m->spectra[1]);
    ASSERT_TRUE(writer.write(collections(), {}, file.string(), list).ok());
    EXPECT_TRUE(writer.notice().warning.empty());
    // Put back in the same order, so the measurement is as it was.
    m->spectra.push_back(std::move(second));
    m->spectra.push_back(std::move(third));
    // The folder does not exist, so the write fails; its notice holds no warning, although two
    // spectra would be left out.
    EXPECT_EQ(writer.write(collections(), {}, (dir_ / "no-folder" / "x.qtx").string(), list).code(),
              ResultCode::CannotWrite);
    EXPECT_TRUE(writer.notice().warning.empty());
}

// What the program writes it reads back as it was: standards as standards, each sample linked to
// its standard, the spectra, grids, conditions and instruments; written again, the same file.
TEST_F(QtxWriterTest, WrittenFilesReadBackWithStandardsAndLinks)
{
    // The measurements use different grids and one has a comma in its name, so that grids, names
    // and links can all be checked after reading back.
    Measurement* st = add(MeasurementKind::Standard, "Std", {380, 730, 10}, {ramp(36, 0.02, 0.025)});
    Measurement* other = add(MeasurementKind::Standard, "Other, grey", {400, 700, 10}, {ramp(31, 0.4, 0.0)});
    add(MeasurementKind::Standard, "Alone", {400, 700, 10}, {ramp(31, 0.6, 0.0)});
    Measurement* sm = add(MeasurementKind::Sample, "Smp, first", {400, 700, 20}, {ramp(16, 0.9, -0.05)}, st);
    add(MeasurementKind::Sample, "Smp 2", {400, 700, 10}, {ramp(31, 0.41, 0.0)}, other);
    add(MeasurementKind::Sample, "Smp 3", {380, 730, 10}, {ramp(36, 0.03, 0.025)}, st);
    set_name(sm->manufacturer, u"Datacolor");
    // A Cyrillic model is in code page 1251, so it must come back as it was.
    set_name(sm->model, u"Модель");
    sm->serial_number.assign("SN 42");
    SpectrumRecord& s = *sm->spectra[0];
    s.spectrum_type = TT_SPECTRUM_TRANSMITTANCE;
    s.geometry = TT_GEOMETRY_ANGLE;
    s.angle = 45;
    s.aperture = 50;
    s.filter = TT_FILTER_420_EXCLUDED;
    s.header.created = 1234567890;
    // 1024 values make an R line far longer than 4096 bytes.
    add(MeasurementKind::Sample, "long", {1, 1024, 1}, {ramp(1024, 0.001, 0.001)});

    const fs::path file = dir_ / "out.qtx";
    // Saved through the dispatcher with the QTX filter rather than by calling the writer.
    ASSERT_TRUE(exchange_save_file(test_document(), file.string(), static_cast<int>(SaveFilter::Qtx), nullptr).ok());
    const std::string written = read_file(file);
    // Standards and batches are numbered in turn: standards across the file, batches under each.
    std::vector<std::string> headers;
    std::istringstream lines(written);
    // Cutting after ']' drops the "\r" that getline leaves at the end of each header line.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind('[', 0) == 0)
            headers.push_back(line.substr(0, line.find(']') + 1));
    // Std comes first because the first sample uses it, and Alone, with no batch, comes after
    // Other; the sample without a standard ends the file.
    EXPECT_EQ(headers, (std::vector<std::string>{"[STANDARD_DATA 0]", "[BATCH_DATA 0]", "[BATCH_DATA 1]",
                                                 "[STANDARD_DATA 1]", "[BATCH_DATA 0]", "[STANDARD_DATA 2]",
                                                 "[BATCH_DATA 1]"}));

    collections().reset();
    ASSERT_TRUE(exchange_open_file(test_document(), file.string()).ok());
    std::vector<std::string> standard_names;
    for (const Measurement* m : standards())
        standard_names.push_back(name_of(m->header));
    // "Other, grey" comes back as "Other. grey" through the name escape.
    EXPECT_EQ(standard_names, (std::vector<std::string>{"Alone", "Other. grey", "Std"}));  // sorted on reading
    ASSERT_EQ(samples().size(), 4u);
    std::map<std::string, std::string> links;
    for (const Measurement* m : samples())
        links[name_of(m->header)] = m->linked_standard ? name_of(m->linked_standard->header) : "";
    EXPECT_EQ(links, (std::map<std::string, std::string>{
                         {"Smp. first", "Std"}, {"Smp 3", "Std"}, {"Smp 2", "Other. grey"}, {"long", ""}}));
    ASSERT_NE(collections().find_standard(u"Std"), nullptr);
    const Measurement& std_back = *collections().find_standard(u"Std");
    // The reader keeps the samples in written order, so index 0 is the first sample, which the
    // next line asserts.
    const Measurement& smp_back = *samples()[0];
    ASSERT_EQ(name_of(smp_back.header), "Smp. first");
    EXPECT_EQ(grid_of(std_back), (WavelengthGrid{380, 730, 10}));
    EXPECT_EQ(grid_of(smp_back), (WavelengthGrid{400, 700, 20}));
    // Six decimals of percent are 1e-8 of a fraction, so rounding moves a value by at most 5e-9.
    for (int i = 0; i < 36; ++i)
        EXPECT_NEAR(std_back.spectra[0]->values[i], 0.02 + 0.025 * i, 5e-9);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(smp_back.spectra[0]->values[i], 0.9 - 0.05 * i, 5e-9);
    // Index 3 is "long": all 1024 points of its long line were read.
    EXPECT_EQ(samples()[3]->spectra[0]->point_count, 1024);
    const SpectrumRecord& r = *smp_back.spectra[0];
    EXPECT_EQ(r.spectrum_type, TT_SPECTRUM_TRANSMITTANCE);
    EXPECT_EQ(r.geometry, TT_GEOMETRY_ANGLE);
    EXPECT_EQ(r.angle, 45);
    EXPECT_EQ(r.aperture, 50);
    EXPECT_EQ(r.filter, TT_FILTER_420_EXCLUDED);
    // The written stamp reaches both the measurement's header and its spectrum's.
    EXPECT_EQ(smp_back.header.created, 1234567890);
    EXPECT_EQ(r.header.created, 1234567890);
    EXPECT_EQ(utf16_to_utf8(name_view(smp_back.manufacturer)), "Datacolor");
    EXPECT_EQ(utf16_to_utf8(name_view(smp_back.model)), "Модель");
    EXPECT_STREQ(smp_back.serial_number.c_str(), "SN 42");

    // Written again, the file is the same: nothing was lost or moved on the way.
    ASSERT_TRUE(exchange_save_file(test_document(), file.string(), static_cast<int>(SaveFilter::Qtx), nullptr).ok());
    // The second save must match the first byte for byte.
    EXPECT_EQ(read_file(file), written);
}

// Batches find their standard by name, so the standards of a file have a name each: one that
// another already has, also through the "," escape, is numbered, and its batches follow it.
TEST_F(QtxWriterTest, StandardsOfOneNameAreNumberedAndKeepTheirBatches)
{
    const WavelengthGrid g{400, 410, 10};
    Measurement* first = add(MeasurementKind::Standard, "Red", g, {{0.5, 0.5}});
    Measurement* second = add(MeasurementKind::Standard, "Red again", g, {{0.4, 0.4}});
    // add gives no duplicate names, so the second "Red" is made by renaming.
    ASSERT_TRUE(collections().rename(&second->header, u"Red"));  // a second "Red" comes only by renaming
    Measurement* comma = add(MeasurementKind::Standard, "Lot,1", g, {{0.3, 0.3}});
    // "Lot,1" is escaped to "Lot.1" and then clashes with this standard.
    Measurement* point = add(MeasurementKind::Standard, "Lot.1", g, {{0.2, 0.2}});
    add(MeasurementKind::Sample, "of first", g, {{0.51, 0.51}}, first);
    add(MeasurementKind::Sample, "of second", g, {{0.41, 0.41}}, second);
    add(MeasurementKind::Sample, "of comma", g, {{0.31, 0.31}}, comma);
    add(MeasurementKind::Sample, "of point", g, {{0.21, 0.21}}, point);
    // A name as long as a record holds is cut to make room for its number. A standard's section
    // comes with its batches' group, so the one with a batch is written first and keeps its name.
    const std::string long_name(kNameCapacity - 1, 'x');
    add(MeasurementKind::Standard, long_name, g, {{0.1, 0.1}});
    Measurement* long_second = add(MeasurementKind::Standard, "long", g, {{0.15, 0.15}});
    ASSERT_TRUE(collections().rename(&long_second->header, u16(long_name)));
    add(MeasurementKind::Sample, "of long second", g, {{0.16, 0.16}}, long_second);

    const fs::path file = dir_ / "names.qtx";
    std::string warning;
    // The warning for the operator is returned through the last argument.
    ASSERT_TRUE(qtx_save(collections(), file.string(), nullptr, qtx_write_options(), &warning).ok());
    EXPECT_NE(warning.find("'Red' as 'Red (2)'"), std::string::npos) << warning;
    EXPECT_TRUE(log_.contains("QTX: standard 'Red' is written as 'Red (2)'"));

    collections().reset();
    ASSERT_TRUE(exchange_open_file(test_document(), file.string()).ok());
    EXPECT_EQ(standards().size(), 6u);
    std::map<std::string, std::string> links;
    for (const Measurement* m : samples())
        links[name_of(m->header)] = m->linked_standard ? name_of(m->linked_standard->header) : "";
    // "Lot,1" is written first, since its group comes first, and keeps "Lot.1"; the real "Lot.1"
    // is numbered.
    EXPECT_EQ(links, (std::map<std::string, std::string>{{"of first", "Red"},
                                                         {"of second", "Red (2)"},
                                                         {"of comma", "Lot.1"},
                                                         {"of point", "Lot.1 (2)"},
                                                         {"of long second", long_name}}));
    // The other long one, written after it, is the one numbered.
    EXPECT_NE(collections().find_standard(u16(long_name.substr(0, kNameCapacity - 5) + " (2)")), nullptr);
    // Each sample's first value is 0.01 above its own standard's, so this proves every link went
    // to the right standard.
    for (const Measurement* m : samples())  // each batch with the standard it was measured against
        EXPECT_NEAR(m->linked_standard->spectra[0]->values[0], m->spectra[0]->values[0] - 0.01, 1e-9)
            << name_of(m->header);
}

TEST_F(QtxWriterTest, AFailedSaveLeavesTheOldFile)
{
    add(MeasurementKind::Sample, "m", {400, 410, 10}, {{0.5, 0.5}});
    const fs::path file = dir_ / "kept.qtx";
    // The old content must survive every failed save below.
    write_file(file, "old");
    const QtxWriteOptions o = qtx_write_options();
    // An empty path gives NothingToWrite, not CannotWrite.
    EXPECT_EQ(qtx_save(collections(), "", nullptr, o).code(), ResultCode::NothingToWrite);
    // A path in a missing folder gives CannotWrite, and the failure is logged.
    EXPECT_EQ(qtx_save(collections(), (dir_ / "no-folder" / "x.qtx").string(), nullptr, o).code(),
              ResultCode::CannotWrite);
    EXPECT_TRUE(log_.contains("QTX: cannot write"));
    NodeHeader* spectrum = &(*collections().samples().begin())->spectra[0]->header;
    // A spectrum's header selects nothing to write, and the file is left as it was.
    EXPECT_EQ(qtx_save(collections(), file.string(), spectrum, o).code(), ResultCode::NothingToWrite);
    EXPECT_EQ(read_file(file), "old");
    ASSERT_TRUE(qtx_save(collections(), file.string(), nullptr, o).ok());
    // The document's only sample has no standard, so the file starts with its batch section:
    // "[BATCH_DATA 0]" is 14 characters and "\r\n" makes 16.
    EXPECT_EQ(read_file(file).substr(0, 16), "[BATCH_DATA 0]\r\n");
    EXPECT_EQ(fs::directory_iterator(dir_)->path(), file);  // no temporary file left
}

} // namespace
