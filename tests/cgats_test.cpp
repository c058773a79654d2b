// CGATS files: the table syntax, the spectral fields and their grid, the reader into the
// collections, the .ti3 writer and its round trip, and ArgyllCMS's spectral files as illuminants.
#include "cxf_fixture.h"

#include "base/cgats_table.h"
#include "base/number_text.h"
#include "collections/document.h"
#include "colour/colour_conditions.h"
#include "colour/illuminant.h"
#include "colour/illuminant_sp.h"
#include "colour/observer.h"
#include "exchange/cgats_reader.h"
#include "exchange/cgats_writer.h"
#include "exchange/exchange_files.h"
#include "measure/cgats_spectra.h"
#include "record_fixture.h"

#include <cmath>

namespace {

namespace fs = std::filesystem;

// ---- syntax ----------------------------------------------------------------------------------

TEST(CgatsTable, ReadsKeywordsFieldsAndSetsAsFilesWriteThem)
{
    // Comments, declarations, a quoted value with blanks, CRLF, a set over two lines, a second table.
    const std::string text = "\xEF\xBB\xBF" "CGATS.17\r\n# made by hand\r\nORIGINATOR \"X-Rite i1Profiler\"\r\n"
                             "KEYWORD \"MY_KEY\"\r\nMY_KEY some words here\r\nNUMBER_OF_FIELDS 3\r\n"
                             "BEGIN_DATA_FORMAT\r\nSAMPLE_ID SAMPLE_NAME\r\nnm400 END_DATA_FORMAT\r\n"
                             "NUMBER_OF_SETS 2\r\nBEGIN_DATA\r\n1 \"Patch # one\" 0.5\r\n2 \"\"\r\n0.25 # trailing\r\n"
                             "END_DATA\r\nCAL\r\nBEGIN_DATA_FORMAT\r\nA\r\nEND_DATA_FORMAT\r\nBEGIN_DATA\r\n7\r\nEND_DATA";
    const CgatsParse p = cgats_parse(text);
    ASSERT_EQ(p.error, CgatsError::None) << p.message << " at " << p.error_line;
    ASSERT_EQ(p.tables.size(), 2u);
    const CgatsTable& t = p.tables[0];
    EXPECT_EQ(t.file_type, "CGATS.17");
    EXPECT_EQ(t.keyword("ORIGINATOR"), "X-Rite i1Profiler");
    EXPECT_EQ(t.keyword("MY_KEY"), "some words here");
    EXPECT_EQ(t.declared_sets, 2);
    EXPECT_EQ(t.fields, (std::vector<std::string_view>{"SAMPLE_ID", "SAMPLE_NAME", "nm400"}));
    ASSERT_EQ(t.sets(), 2u);
    EXPECT_EQ(t.cell(0, 1), "Patch # one");
    EXPECT_EQ(t.cell(1, 1), "");
    EXPECT_EQ(t.cell(1, 2), "0.25");
    EXPECT_EQ(p.tables[1].file_type, "CAL");
    EXPECT_EQ(p.tables[1].cell(0, 0), "7");
}

TEST(CgatsTable, MalformedTextSaysWhatAndWhere)
{
    const struct {
        const char* text;
        CgatsError error;
        int line;
    } cases[] = {
        {"", CgatsError::NoHeader, 0},
        {"# only a comment\n\n", CgatsError::NoHeader, 2},
        {"CTI3\nDESCRIPTOR \"open\n", CgatsError::BadQuote, 2},
        {"CTI3\nBEGIN_DATA\n1\nEND_DATA\n", CgatsError::NoFields, 2},
        {"CTI3\nBEGIN_DATA_FORMAT\nA B\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2\n3\nEND_DATA\n", CgatsError::IncompleteSet, 7},
        {"CTI3\nBEGIN_DATA_FORMAT\nA B\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2\n", CgatsError::NoEndData, 6},
        {"CTI3\nBEGIN_DATA_FORMAT\nA B\n", CgatsError::NoEndData, 3},
        {"CTI3\nDESCRIPTOR \"no data\"\n", CgatsError::NoData, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CgatsParse p = cgats_parse(c.text);
        EXPECT_EQ(p.error, c.error);
        EXPECT_EQ(p.error_line, c.line);
        EXPECT_FALSE(p.message.empty());
    }
}

TEST(CgatsTable, HeaderCheckTakesCgatsAndArgyllFileTypesOnly)
{
    for (const char* yes : {"CGATS.17\n", "\n# c\n  CGATS.5 \n", "CTI3\n", "SPECT\n", "IT8.7/2\n"})
        EXPECT_TRUE(cgats_has_header(yes)) << yes;
    for (const char* no : {"", "nm,a,b\n400,1,2\n", "Hello CGATS.17\n", "\"CGATS.17\n"})
        EXPECT_FALSE(cgats_has_header(no)) << no;
}

// ---- spectral fields ---------------------------------------------------------------------------

TEST(CgatsSpectra, FieldNamesInUseGiveTheirWavelength)
{
    const struct {
        const char* field;
        double nm;
    } cases[] = {{"SPEC_380", 380}, {"SPECTRAL_NM_400", 400}, {"SPECTRAL_NM410", 410}, {"nm420", 420},
                 {"NM430", 430},    {"spec_440", 440},        {"SPEC_", NAN},          {"SAMPLE_ID", NAN},
                 {"LAB_L", NAN},    {"SPEC_4x0", NAN},        {"nm", NAN},             {"SPEC_.5", NAN}};
    for (const auto& c : cases) {
        const double nm = cgats_spectral_wavelength(c.field);
        if (std::isnan(c.nm))
            EXPECT_TRUE(std::isnan(nm)) << c.field;
        else
            EXPECT_EQ(nm, c.nm) << c.field;
    }
}

// A table of `sets` sets over the given spectral fields with keywords `head`, values v(set, band).
std::string spectral_table(std::string_view head, const std::vector<std::string>& fields, int sets,
                           double (*v)(int, int))
{
    std::string t = "CGATS.17\n" + std::string(head) + "BEGIN_DATA_FORMAT\nSAMPLE_ID";
    for (const std::string& f : fields)
        t += " " + f;
    t += "\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    for (int s = 0; s < sets; ++s) {
        t += std::to_string(s + 1);
        for (size_t b = 0; b < fields.size(); ++b)
            t += " " + format_fixed(v(s, static_cast<int>(b)), 6);
        t += "\n";
    }
    return t + "END_DATA\n";
}

std::vector<std::string> names(const char* prefix, int first, int step, int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(prefix + std::to_string(first + i * step));
    return out;
}

TEST(CgatsSpectra, ScaleComesFromSpectralNormOrFromTheValues)
{
    const struct {
        const char* head;
        double (*v)(int, int);
        double norm;
    } cases[] = {
        {"SPECTRAL_NORM \"100\"\n", [](int, int) { return 0.5; }, 100.0},  // the keyword wins over the values
        {"SPECTRAL_NORM \"1.0\"\n", [](int, int) { return 50.0; }, 1.0},
        {"", [](int s, int) { return s == 0 ? 0.9 : 1.6; }, 1.0},  // fractions, also fluorescent ones above 1
        {"", [](int s, int) { return s == 0 ? 3.0 : 90.0; }, 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        const std::string text = spectral_table(c.head, names("SPEC_", 400, 10, 31), 2, c.v);
        const CgatsParse p = cgats_parse(text);
        ASSERT_EQ(p.error, CgatsError::None);
        CgatsSpectralFields f;
        std::string why;
        ASSERT_TRUE(cgats_spectral_fields(p.tables[0], f, why)) << why;
        EXPECT_EQ(f.norm, c.norm);
        EXPECT_EQ(f.grid, (WavelengthGrid{400, 700, 10}));
        EXPECT_FALSE(f.resampled);
        std::vector<double> values(31);
        ASSERT_TRUE(cgats_set_spectrum(p.tables[0], 1, f, values, why));
        EXPECT_DOUBLE_EQ(values[7], c.v(1, 7) / c.norm);
    }
}

TEST(CgatsSpectra, BandsOfAFractionalStepAreInterpolatedOntoWholeNanometres)
{
    // 80 bands from 380 to 750 nm (4.68 nm apart) as ArgyllCMS's lamp files have them; a linear
    // spectrum stays linear, so every interpolated value is known.
    std::vector<std::string> fields;
    for (int i = 0; i < 80; ++i)
        fields.push_back("SPEC_" + std::to_string(static_cast<int>(std::lround(380 + 370.0 * i / 79))));
    const std::string head = "SPECTRAL_BANDS \"80\"\nSPECTRAL_START_NM \"380.000000\"\nSPECTRAL_END_NM \"750.000000\"\n"
                             "SPECTRAL_NORM \"100\"\n";
    const std::string text = spectral_table(head, fields, 1, [](int, int b) { return 10.0 + 370.0 * b / 79 * 0.2; });
    const CgatsParse p = cgats_parse(text);
    CgatsSpectralFields f;
    std::string why;
    ASSERT_TRUE(cgats_spectral_fields(p.tables[0], f, why)) << why;
    EXPECT_TRUE(f.resampled);
    EXPECT_EQ(f.grid, (WavelengthGrid{380, 750, 5}));
    std::vector<double> values(static_cast<size_t>(f.grid.points()));
    ASSERT_TRUE(cgats_set_spectrum(p.tables[0], 0, f, values, why));
    for (int k = 0; k < f.grid.points(); ++k)
        EXPECT_NEAR(values[static_cast<size_t>(k)], (10.0 + 0.2 * (f.grid.wavelength(k) - 380)) / 100.0, 1e-8) << k;
}

TEST(CgatsSpectra, TablesWithoutAUsableGridAreRefused)
{
    const struct {
        std::vector<std::string> fields;
        const char* why;
    } cases[] = {
        {{"SAMPLE_NAME", "LAB_L"}, "no spectral fields"},
        {{"SPEC_400"}, "fewer than two"},
        {{"SPEC_400", "nm400"}, "two spectral fields at 400 nm"},
        {names("SPEC_", 1, 1, 1100), "do not fit a grid"},
    };
    for (const auto& c : cases) {
        const std::string text = spectral_table("", c.fields, 1, [](int, int) { return 0.5; });
        const CgatsParse p = cgats_parse(text);
        ASSERT_EQ(p.error, CgatsError::None);
        CgatsSpectralFields f;
        std::string why;
        EXPECT_FALSE(cgats_spectral_fields(p.tables[0], f, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// ---- reader and writer -------------------------------------------------------------------------

class CgatsTest : public CxfTest {
protected:
    int read_cgats(std::string_view text, bool require_header = false)
    {
        read_result_ = CgatsReader(collections(), require_header).read_text(text, "test.ti3");
        return read_result_.ok() ? 0 : -1;
    }
    const fs::path dir = fs::path(::testing::TempDir()) / ("tintrack-cgats-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

// Part of a file as X-Rite's i1Profiler writes it: SPECTRAL_NM fields, fractions, no SPECTRAL_NORM.
constexpr std::string_view kXriteStyle =
    "CGATS.17\nORIGINATOR \"i1Profiler\"\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\n"
    "SampleID SAMPLE_NAME SPECTRAL_NM380 SPECTRAL_NM390 SPECTRAL_NM400 SPECTRAL_NM410\nEND_DATA_FORMAT\n"
    "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 A1 0.0512 0.0623 0.0734 0.0845\n2 A2 0.9 0.91 0.92 0.93\nEND_DATA\n";

TEST_F(CgatsTest, EverySetBecomesASampleWithItsNameGridAndValues)
{
    ASSERT_EQ(read_cgats(kXriteStyle), 0);
    ASSERT_EQ(samples().size(), 2u);
    EXPECT_TRUE(standards().empty());
    const Measurement& a1 = *samples()[0];
    EXPECT_EQ(name_of(a1.header), "A1");
    EXPECT_EQ(grid_of(a1), (WavelengthGrid{380, 410, 10}));
    ASSERT_EQ(a1.spectrum_count(), 1);
    EXPECT_EQ(a1.spectra[0]->point_count, 4);
    EXPECT_DOUBLE_EQ(a1.spectra[0]->values[3], 0.0845);
    EXPECT_DOUBLE_EQ(samples()[1]->spectra[0]->values[0], 0.9);
    EXPECT_TRUE(log_.contains("no SPECTRAL_NORM; the values are read as fractions"));
}

TEST_F(CgatsTest, AFileIsTakenWholeOrNotAtAll)
{
    add(MeasurementKind::Sample, "kept", {400, 700, 10}, {std::vector<double>(31, 0.5)});
    const std::string bad_value = std::string(kXriteStyle).replace(std::string(kXriteStyle).find("0.92"), 4, "n/a");
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {bad_value, "set 2: the value of SPECTRAL_NM400 is not a number"},
        {std::string(kXriteStyle).replace(std::string(kXriteStyle).find("0.92"), 4, "2e306"),
         "set 2: the value of SPECTRAL_NM400 is out of range"},
        {"CTI3\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\nBEGIN_DATA\n1 50\nEND_DATA\n",
         "No spectra in the file"},
        {std::string(kXriteStyle.substr(0, kXriteStyle.size() - 9)), "the file ends before END_DATA at line"},
        {"CTI3\nBEGIN_DATA_FORMAT\nSPEC_400 SPEC_410\nEND_DATA_FORMAT\nBEGIN_DATA # 0.5 0.6\nEND_DATA\n",
         "The table of spectra at line 5 holds no sets"},
        {std::string(1000, '\0'), "no table of data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(read_cgats(c.text), -1);
        EXPECT_NE(read_result_.message().find(c.message), std::string::npos) << read_result_.message();
        EXPECT_EQ(read_result_.caption(), "CGATS open error!");
        EXPECT_EQ(read_result_.where().source, "test.ti3");
        EXPECT_EQ(samples().size(), 1u);
        EXPECT_TRUE(standards().empty());
    }
}

TEST_F(CgatsTest, TxtFilesAreReadOnlyWithACgatsHeader)
{
    write_file(dir / "chart.txt", kXriteStyle);
    write_file(dir / "notes.txt", "SPEC_400 SPEC_410\n");
    // Other text files, and those that cannot be read, are not the program's: no message.
    EXPECT_EQ(exchange_open_file(test_document(), (dir / "notes.txt").string()).code(), ResultCode::Refused);
    EXPECT_EQ(exchange_open_file(test_document(), (dir / "missing.txt").string()).code(), ResultCode::CannotOpen);
    EXPECT_TRUE(host_.boxes().empty());
    EXPECT_TRUE(log_.contains("notes.txt does not start with a CGATS header and is not read"));
    EXPECT_TRUE(samples().empty());
    EXPECT_TRUE(exchange_open_file(test_document(), (dir / "chart.txt").string()).ok());
    EXPECT_EQ(samples().size(), 2u);
    EXPECT_EQ(exchange_writer("txt", 1), nullptr);  // written as .ti3 or .cgats only
}

TEST_F(CgatsTest, WrittenFileReadsBackWithKindsLinksSpectraAndOneGrid)
{
    const ScopedColourState colour(true);
    const std::vector<double> ramp31 = ramp(31, 0.1, 0.02), flat31(31, 0.4), ramp36 = ramp(36, 0.05, 0.02);
    Measurement* std_a = add(MeasurementKind::Standard, "Std \"A\"", {400, 700, 10}, {ramp31, flat31});
    set_name(std_a->spectra[1]->header.name, u"SCE");
    add(MeasurementKind::Sample, "Смп 1", {400, 700, 10}, {flat31}, std_a);
    add(MeasurementKind::Standard, "other grid", {380, 730, 10}, {ramp36});

    const fs::path file = dir / "out.ti3";
    ASSERT_TRUE(exchange_save_file(test_document(), file.string(), 1, nullptr).ok());
    const std::string text = read_file(file);
    EXPECT_TRUE(text.starts_with("CTI3\n"));
    for (const char* part : {"DEVICE_CLASS \"OUTPUT\"", "COLOR_REP \"RGB_LAB\"", "SPECTRAL_NORM \"100\"",
                             "SPECTRAL_BANDS \"31\"", "RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z LAB_L LAB_A LAB_B SPEC_400",
                             "NUMBER_OF_SETS 4", "not device values"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_TRUE(log_.contains("1 spectra resampled onto the table's grid 400-700/10 nm"));

    collections().reset();
    ASSERT_TRUE(exchange_open_file(test_document(), file.string()).ok());
    ASSERT_EQ(standards().size(), 2u);
    ASSERT_EQ(samples().size(), 1u);
    // A quote cannot stand inside a CGATS value.
    const Measurement* found = collections().find_standard(u"Std 'A'");
    const Measurement* found_other = collections().find_standard(u"other grid");
    ASSERT_TRUE(found && found_other);
    const Measurement &s = *found, &other = *found_other;
    ASSERT_EQ(s.spectrum_count(), 2);
    EXPECT_EQ(name_of(s.spectra[1]->header), "SCE");
    EXPECT_EQ(name_of(samples()[0]->header), "Смп 1");
    EXPECT_EQ(samples()[0]->linked_standard, &s);
    for (int i = 0; i < 31; ++i) {
        EXPECT_NEAR(s.spectra[0]->values[i], ramp31[static_cast<size_t>(i)], 1e-8);
        EXPECT_NEAR(s.spectra[1]->values[i], 0.4, 1e-8);
        // 380-730 nm onto 400-700 nm: the same points, 2 further in.
        EXPECT_NEAR(other.spectra[0]->values[i], ramp36[static_cast<size_t>(i + 2)], 1e-8);
    }
    EXPECT_EQ(grid_of(other), (WavelengthGrid{400, 700, 10}));
}

TEST_F(CgatsTest, ColourColumnsFollowTheConditionsAndTheirWeighting)
{
    const ScopedColourState colour(true);
    add(MeasurementKind::Sample, "grey", {400, 700, 10}, {std::vector<double>(31, 0.5)});
    ColourConditions cc = current_colour_conditions();
    ASSERT_NE(cc.illuminant, nullptr);
    std::string error;
    // A flat 50 % reflector: Y = 50 and L* = 76.07 whatever the illuminant, a* = b* = 0; its
    // display colour is a neutral grey.
    for (const Weighting w : {Weighting::Sum, Weighting::E308Table6}) {
        cc.weighting = w;
        const std::string text = cgats_document(collections(), nullptr, cc, "now", error);
        ASSERT_FALSE(text.empty()) << error;
        const CgatsParse p = cgats_parse(text);
        ASSERT_EQ(p.error, CgatsError::None);
        const CgatsTable& t = p.tables[0];
        EXPECT_EQ(t.keyword("TINTRACK_WEIGHTING"), weighting_option_name(w));
        auto value = [&](const char* f) { return std::stod(std::string(t.cell(0, static_cast<size_t>(t.field_index(f))))); };
        EXPECT_NEAR(value("XYZ_Y"), 50.0, 1e-4);
        EXPECT_NEAR(value("LAB_L"), 76.0693, 1e-3);
        EXPECT_NEAR(value("LAB_A"), 0.0, 1e-4);
        EXPECT_NEAR(value("LAB_B"), 0.0, 1e-4);
        EXPECT_NEAR(value("RGB_R"), value("RGB_G"), 3.0);
        EXPECT_GT(value("RGB_R"), 20.0);
    }
    // Saving reads the conditions in force, the "Weighting" setting with them.
    settings().weighting = static_cast<int32_t>(Weighting::E308Table6);
    ASSERT_TRUE(exchange_save_file(test_document(), (dir / "w.cgats").string(), 1, nullptr).ok());
    EXPECT_NE(read_file(dir / "w.cgats").find("TINTRACK_WEIGHTING \"e308-table6\""), std::string::npos);

    cc.illuminant = nullptr;
    EXPECT_TRUE(cgats_document(collections(), nullptr, cc, "now", error).empty());
    EXPECT_NE(error.find("no illuminant"), std::string::npos);
    EXPECT_FALSE(cgats_save(collections(), (dir / "none.ti3").string(), nullptr, cc).ok());
    EXPECT_FALSE(fs::exists(dir / "none.ti3"));
}

// ---- ArgyllCMS spectral files as illuminants --------------------------------------------------

TEST(IlluminantSp, ArgyllsIlluminantCGivesTheWhiteOfOurIlluminantC)
{
    const ScopedColourState colour(true);
    const fs::path sp = "/usr/share/color/argyll/ref/CIE_C.sp";
    if (!fs::exists(sp))
        GTEST_SKIP() << "ArgyllCMS reference files not installed";
    IlluminantLoad status;
    const std::unique_ptr<Illuminant> ill = illuminant_read(sp.string(), status);
    ASSERT_EQ(status, IlluminantLoad::Loaded);
    EXPECT_STREQ(ill->name, "CIE_C");
    EXPECT_EQ(illuminant_grid(*ill), (WavelengthGrid{320, 780, 5}));
    EXPECT_NEAR(ill->values[(560 - 320) / 5], 1.0530, 1e-9);  // 105.30 / SPECTRAL_NORM 100
    const Illuminant* c = illuminant_by_name("CIE_C");
    ASSERT_NE(c, nullptr);
    for (int k : {0, 2})
        EXPECT_NEAR(ill->white_cie1964[k], c->white_cie1964[k], 2e-3) << k;
}

TEST(IlluminantSp, ReadsFractionalBandsAndRefusesOtherText)
{
    auto ill = std::make_unique<Illuminant>();
    std::string why;
    const std::string text =
        "SPECT\nDESCRIPTOR \"lamp\"\nSPECTRAL_BANDS \"3\"\nSPECTRAL_START_NM \"400.0\"\nSPECTRAL_END_NM \"403.0\"\n"
        "SPECTRAL_NORM \"50\"\nBEGIN_DATA_FORMAT\nSPEC_400 SPEC_402 SPEC_403\nEND_DATA_FORMAT\nBEGIN_DATA\n"
        "50.0 65.0 80.0\nEND_DATA\n";
    ASSERT_TRUE(illuminant_sp_parse(text, "lamp", *ill, why)) << why;
    EXPECT_STREQ(ill->comment, "lamp");
    // Bands at 400, 401.5 and 403 nm: the whole wavelengths inside at the nearest whole step.
    EXPECT_EQ(illuminant_grid(*ill), (WavelengthGrid{400, 402, 2}));
    for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(ill->values[k], 1.0 + 0.4 * k, 1e-12) << k;  // 50..80 over 400..403 nm, / 50

    // A folder of illuminant files lists the ".sp" ones by their file name.
    const ScopedColourState colour;
    const fs::path dir = fs::path(::testing::TempDir()) / ("tintrack-sp-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    write_file(dir / "lamp.sp", text);
    illuminant_scan_dir(dir.string());
    EXPECT_NE(illuminant_by_name("lamp"), nullptr);
    fs::remove_all(dir);

    for (const char* bad : {"Name = x\nWl_min = 400\n", "SPECT\nBEGIN_DATA_FORMAT\nSPEC_400 SPEC_410\nEND_DATA_FORMAT\n"
                                                        "BEGIN_DATA\nEND_DATA\n"}) {
        auto other = std::make_unique<Illuminant>();
        EXPECT_FALSE(illuminant_sp_parse(bad, "x", *other, why)) << bad;
        EXPECT_FALSE(why.empty());
    }
}

} // namespace

namespace {

// The fuzz target's seeds as ordinary inputs: each reads as its name says (the "bad_" ones fail and
// add nothing), and what a seed gives is written and read back to as many measurements.
TEST_F(CgatsTest, FuzzSeedsReadAsTheirNamesSayAndRoundTrip)
{
    const fs::path corpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/cgats";
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no seed corpus";
    const ScopedColourState colour(true);
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        collections().reset();
        const bool bad = name.starts_with("bad_");
        EXPECT_EQ(read_cgats(read_file(entry.path())), bad ? -1 : 0);
        const size_t read = standards().size() + samples().size();
        EXPECT_EQ(read == 0, bad);
        if (!bad) {
            std::string error;
            const std::string text = cgats_document(collections(), nullptr, current_colour_conditions(), "now", error);
            collections().reset();
            EXPECT_EQ(read_cgats(text, true), 0) << error;
            EXPECT_EQ(standards().size() + samples().size(), read);
        }
        ++seeds;
    }
    EXPECT_GE(seeds, 8);
}

} // namespace
