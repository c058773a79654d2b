// The QTX reader: keys of standard and batch sections, the VIEWING words, line ends, syntax
// errors with their lines, the device parameters, point counts that disagree, and the real files
// of Datacolor software in the shared folder.
#include "qtx_fixture.h"

#include "collections/document.h"
#include "exchange/exchange_files.h"

#include <algorithm>
#include <cstring>

namespace {

namespace fs = std::filesystem;

// A standard and a batch linked to it, with keys as Datacolor's software writes them.
constexpr std::string_view kPair =
    "[STANDARD_DATA 3]\r\n"
    "STD_NAME=Blue Nylon\r\n"
    "STD_DATETIME=1023373219,\r\n"
    "STD_REFLPOINTS=3,\r\n"
    "STD_REFLINTERVAL=10,\r\n"
    "STD_REFLLOW=400,\r\n"
    "STD_VIEWING=%T SAV SCE d/8 UV 420\r\n"
    "STD_R=12.5,50, 7,\r\n"
    "STD_X=40.99,\r\n"
    "CMC_l=2.000000,\r\n"
    "[BATCH_DATA 0]\r\n"
    "STD_NAME=Blue Nylon\r\n"
    "  BAT_NAME = Batch 1  \r\n"
    "BAT_DATETIME=1025291336,\r\n"
    "BAT_REFLINTERVAL=20,\r\n"
    "BAT_REFLLOW=360,\r\n"
    "BAT_REFLPOINTS=2,\r\n"
    "BAT_INST_TYPE=SpectraFlash SF600,\r\n"
    "BAT_INSTRUMENT_SERIAL_NO=1333,\r\n"
    "BAT_MEASDLL_PARAMS=Manufacture : Datacolor,  Model: SF600 Plus,Serial number:  A-17 ,NoColon,Other:1\r\n"
    "BAT_R=  4.938,  -1.5,\r\n";

TEST_F(QtxTest, ReadsTheKeysOfStandardAndBatchSections)
{
    ASSERT_EQ(read_qtx(kPair), 0);
    ASSERT_EQ(standards().size(), 1u);
    ASSERT_EQ(samples().size(), 1u);
    const Measurement& st = *standards()[0];
    EXPECT_EQ(name_of(st.header), "Blue Nylon");
    EXPECT_EQ(st.header.created, 1023373219);
    EXPECT_EQ(grid_of(st), (WavelengthGrid{400, 420, 10}));
    ASSERT_EQ(st.spectrum_count(), 1);
    const SpectrumRecord& s = *st.spectra[0];
    ASSERT_EQ(s.point_count, 3);
    EXPECT_DOUBLE_EQ(s.values[0], 0.125);
    EXPECT_DOUBLE_EQ(s.values[1], 0.5);
    EXPECT_DOUBLE_EQ(s.values[2], 0.07);
    EXPECT_EQ(s.spectrum_type, TT_SPECTRUM_TRANSMITTANCE);
    EXPECT_EQ(s.geometry, TT_GEOMETRY_SPEX);
    EXPECT_EQ(s.aperture, 50);
    EXPECT_EQ(s.filter, TT_FILTER_420_EXCLUDED);
    EXPECT_EQ(s.header.created, 1023373219);

    const Measurement& b = *samples()[0];
    EXPECT_EQ(name_of(b.header), "Batch 1");
    EXPECT_EQ(b.linked_standard, &st);
    EXPECT_EQ(b.header.created, 1025291336);
    EXPECT_EQ(grid_of(b), (WavelengthGrid{360, 380, 20}));
    ASSERT_EQ(b.spectra[0]->point_count, 2);
    EXPECT_DOUBLE_EQ(b.spectra[0]->values[0], 0.04938);
    EXPECT_DOUBLE_EQ(b.spectra[0]->values[1], -0.015);  // read as it is; only the writer clips
    // Without VIEWING: reflectance, sphere with specular included, no aperture, no filter.
    EXPECT_EQ(b.spectra[0]->spectrum_type, TT_SPECTRUM_REFLECTANCE);
    EXPECT_EQ(b.spectra[0]->aperture, 0);
    // MEASDLL_PARAMS comes after INST_TYPE and names the model again.
    EXPECT_EQ(utf16_to_utf8(name_view(b.model)), "SF600 Plus");
    EXPECT_EQ(utf16_to_utf8(name_view(b.manufacturer)), "Datacolor");
    EXPECT_STREQ(b.serial_number.c_str(), "A-17 ");
    EXPECT_TRUE(box_texts().empty());
}

TEST_F(QtxTest, TextValuesLoseTheTrailingCommaOfTheirWriter)
{
    ASSERT_EQ(read_qtx("[BATCH_DATA]\nBAT_INST_TYPE=SpectraFlash SF600,\nBAT_INSTRUMENT_SERIAL_NO=1333,\n"
                       "BAT_NAME=a,b,\nBAT_REFLLOW=400\nBAT_REFLINTERVAL=10\nBAT_R=1,2\n"),
              0);
    ASSERT_EQ(samples().size(), 1u);
    EXPECT_EQ(utf16_to_utf8(name_view(samples()[0]->model)), "SpectraFlash SF600");
    EXPECT_STREQ(samples()[0]->serial_number.c_str(), "1333");
    EXPECT_EQ(name_of(samples()[0]->header), "a,b,");  // a name is kept whole
}

TEST_F(QtxTest, ViewingWordsSetTheConditions)
{
    struct Case {
        const char* viewing;
        int type, geometry, aperture, filter;
        double angle;
    };
    // Type and geometry stay as they were (0) without their words; aperture and filter do not.
    const Case cases[] = {
        {"%R LAV SCI d/8 UV Inc", TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, 260, TT_FILTER_NONE, 0},
        {"%T SAV SCE d/8 UV 420", TT_SPECTRUM_TRANSMITTANCE, TT_GEOMETRY_SPEX, 50, TT_FILTER_420_EXCLUDED, 0},
        {"%R MAV 45/0 UV 400", TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_ANGLE, 160, TT_FILTER_400_EXCLUDED, 45},
        {"LAV SCE UV 460,", TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPEX, 260, TT_FILTER_460_EXCLUDED, 0},
        {"%T UV Cal", TT_SPECTRUM_TRANSMITTANCE, TT_GEOMETRY_SPIN, 160, TT_FILTER_D65, 0},
        {"SCE SCI SAV LAV UV 400 UV Inc", TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, 260, TT_FILTER_NONE, 0},
        {"", TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, 160, TT_FILTER_NONE, 0},
        {"sci lav uv 400", TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, 160, TT_FILTER_NONE, 0},  // case matters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewing);
        collections().reset();
        ASSERT_EQ(read_qtx(std::string("[BATCH_DATA 1]\nBAT_REFLLOW=400\nBAT_REFLINTERVAL=10\nBAT_VIEWING=") +
                           c.viewing + "\nBAT_R=1,2\n"),
                  0);
        ASSERT_EQ(samples().size(), 1u);
        const SpectrumRecord& s = *samples()[0]->spectra[0];
        EXPECT_EQ(s.spectrum_type, c.type);
        EXPECT_EQ(s.geometry, c.geometry);
        EXPECT_EQ(s.aperture, c.aperture);
        EXPECT_EQ(s.filter, c.filter);
        EXPECT_EQ(s.angle, c.angle);
    }
}

TEST_F(QtxTest, PrefixesAndSectionsDecideWhatAKeyMeans)
{
    const std::string text = "STD_NAME=before any section\n"
                             "[HEADER]\n"
                             "free text without an equals sign\n"
                             "[STANDARD_DATA]\n"
                             "STD_NAME=S\n"
                             "BAT_STD_NAME=X\n"       // no key in a standard either
                             "R=10,20\n"              // keys without prefix are read
                             "REFLLOW=400\nREFLINTERVAL=10\n"
                             "[BATCH_DATA 7]\n"
                             "BAT_STD_NAME=S\n"       // not the link
                             "BAT_NAME=unlinked\n"
                             "bat_name=lower case is another key\n"
                             "STD_R=1,2\n"            // a standard's key in a batch: ignored
                             "BAT_R=30,40\nBAT_REFLLOW=400\nBAT_REFLINTERVAL=10\n"
                             "[BATCH_DATA 8]\n"
                             "STD_NAME=not in the file\n"
                             "BAT_NAME=orphan\nBAT_R=30,40\nBAT_REFLLOW=400\nBAT_REFLINTERVAL=10\n"
                             "[BATCH_DATA 9]\n"
                             "STD_NAME=S\n"
                             "BAT_NAME=linked\nBAT_R=30,40\nBAT_REFLLOW=400\nBAT_REFLINTERVAL=10\n";
    ASSERT_EQ(read_qtx(text), 0);
    ASSERT_EQ(standards().size(), 1u);
    EXPECT_EQ(name_of(standards()[0]->header), "S");
    EXPECT_DOUBLE_EQ(standards()[0]->spectra[0]->values[1], 0.2);
    ASSERT_EQ(samples().size(), 3u);
    EXPECT_EQ(name_of(samples()[0]->header), "unlinked");
    EXPECT_EQ(samples()[0]->linked_standard, nullptr);
    EXPECT_DOUBLE_EQ(samples()[0]->spectra[0]->values[0], 0.3);
    EXPECT_EQ(samples()[1]->linked_standard, nullptr);
    EXPECT_EQ(samples()[2]->linked_standard, standards()[0]);
}

TEST_F(QtxTest, BareSectionWordsOfOtherProgramsAreStandardsAndBatches)
{
    // As one program writes them: "[STANDARD 0]" with BAT_ keys, "[BATCH 1]".
    ASSERT_EQ(read_qtx("[STANDARD 0]\nSTD_NAME=Std\nBAT_NAME=Std\nBAT_REFLLOW=400\nBAT_REFLINTERVAL=10\nBAT_R=1,2,\n"
                       "\r\n[BATCH 1]\nSTD_NAME=Std\nBAT_NAME=B\nBAT_REFLLOW=400\nBAT_REFLINTERVAL=10\nBAT_R=3,4,\n"
                       "[BATCHES]\nBAT_NAME=not a batch\nBAT_R=5,6\n[STANDARDS_LIST]\nSTD_R=7,8\n"),
              0);
    ASSERT_EQ(standards().size(), 1u);
    EXPECT_EQ(name_of(standards()[0]->header), "Std");
    EXPECT_EQ(standards()[0]->spectra[0]->point_count, 2);
    ASSERT_EQ(samples().size(), 1u);
    EXPECT_EQ(samples()[0]->linked_standard, standards()[0]);
}

TEST_F(QtxTest, LineEndsOfEveryKindAndALastLineWithoutLineFeed)
{
    const std::string body = "[BATCH_DATA 0]|BAT_REFLLOW=400|BAT_REFLINTERVAL=10|BAT_NAME=n|BAT_R=1,2,3";
    for (const std::string_view end : {"\n", "\r\n"}) {
        std::string text;
        for (const char c : body)
            text += c == '|' ? std::string(end) : std::string(1, c);
        for (const bool final_end : {true, false}) {
            SCOPED_TRACE(std::string(end == "\n" ? "LF" : "CRLF") + (final_end ? ", last line ended" : ", no last line end"));
            collections().reset();
            ASSERT_EQ(read_qtx(final_end ? text + std::string(end) : text), 0);
            ASSERT_EQ(samples().size(), 1u);
            EXPECT_EQ(samples()[0]->spectra[0]->point_count, 3);
            EXPECT_EQ(samples()[0]->last_wavelength, 420);
        }
    }
}

TEST_F(QtxTest, SyntaxErrorsNameTheirLineAndAddNothing)
{
    const std::string long_line = "BAT_NAME=" + std::string(kQtxLineLimit, 'x');
    struct Case {
        std::string text;
        int line;
        const char* reason;
    };
    // Batch 0 ends before the error, batch 1 is open at it: neither is read.
    const std::string before = "[BATCH_DATA 0]\nBAT_R=1,2\nBAT_REFLLOW=400\nBAT_REFLINTERVAL=10\n[BATCH_DATA 1]\nBAT_R=5,6\n";
    const Case cases[] = {
        {before + "[BATCH_DATA 2\nBAT_R=3,4\n", 7, "without \"]\""},
        {before + "BAT_R 3,4\n[BATCH_DATA 2]\n", 7, "without \"=\""},
        {before + long_line + "\n", 7, "longer than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        collections().reset();
        EXPECT_EQ(read_qtx(c.text), -1);
        EXPECT_TRUE(samples().empty());
        const std::string expected = "Syntax error at line " + std::to_string(c.line);
        EXPECT_EQ(read_result_.code(), ResultCode::Syntax);
        EXPECT_EQ(read_result_.message(), expected + "\n");
        EXPECT_EQ(read_result_.caption(), "QTX open error!");
        EXPECT_EQ(read_result_.where().line, c.line);
        EXPECT_EQ(read_result_.where().source, "test.qtx");
        EXPECT_TRUE(log_.contains("QTX open error: " + expected + "\n"));
        EXPECT_TRUE(log_.contains("test.qtx: line " + std::to_string(c.line) + ": ")) << log_.text();
        EXPECT_TRUE(log_.contains(c.reason));
    }
    // Each file counts its lines from its own first line.
    collections().reset();
    EXPECT_EQ(read_qtx("x\n[BATCH_DATA\n"), -1);
    EXPECT_EQ(read_result_.message(), "Syntax error at line 2\n");
    EXPECT_EQ(read_qtx("[BATCH_DATA\n"), -1);
    EXPECT_EQ(read_result_.message(), "Syntax error at line 1\n");
    EXPECT_TRUE(box_texts().empty());
}

TEST_F(QtxTest, AnEmptyDeviceParameterValueSkipsTheLinesThatFollowIt)
{
    for (const char* value : {"", "::Manufacture:Datacolor"}) {
        SCOPED_TRACE(value);
        collections().reset();
        const std::string text = std::string("[BATCH_DATA 0]\nBAT_MEASDLL_PARAMS=") + value +
                                 "\nManufacture:Datacolor\nno key here [1]\n  BAT_NAME=indented, skipped\n"
                                 "BAT_NAME=kept\nBAT_R=1,2\nBAT_REFLLOW=400\nBAT_REFLINTERVAL=10\n";
        ASSERT_EQ(read_qtx(text), 0);
        ASSERT_EQ(samples().size(), 1u);
        EXPECT_EQ(name_of(samples()[0]->header), "kept");
        EXPECT_EQ(samples()[0]->manufacturer[0], u'\0');
    }
}

TEST_F(QtxTest, PointCountsThatDisagreeKeepTheValuesThereAndSaySo)
{
    struct Case {
        const char* name;
        std::string text;
        int points;            // of the sample read, -1 when none is read
        const char* logged;
    };
    std::string many = "BAT_R=";
    for (int i = 0; i < 1030; ++i)
        many += "1,";
    const Case cases[] = {
        {"fewer values", "BAT_REFLPOINTS=31,\nBAT_R=1,2,3\n", 3, "line 2: REFLPOINTS=31, but R (line 3) holds 3 values; 3 kept"},
        {"more values", "BAT_R=1,2,3,4\nBAT_REFLPOINTS=2\n", 4, "line 3: REFLPOINTS=2, but R (line 2) holds 4 values; 4 kept"},
        {"past capacity", "BAT_REFLPOINTS=1030\n" + many + "\n", 1024, "line 3: R holds 1030 values, the 6 past 1024 dropped"},
        {"past capacity without count", many + "\n", 1024, "line 2: R holds 1030 values, the 6 past 1024 dropped"},
        {"no count", "BAT_R=1,2\n", 2, nullptr},
        {"not a number", "BAT_R=1,2,x3,4\n", 2, "field 3 of R, 'x3,4', is not a number"},
        {"an empty field", "BAT_R=1,2,,4\n", 2, "field 3 of R, ',4'"},
        {"one value", "BAT_REFLPOINTS=1\nBAT_R=5\n", -1, "fewer than two: not read"},
        {"no values", "BAT_REFLPOINTS=31\n", -1, "holds 0 spectral value(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        collections().reset();
        const size_t logged = log_.text().size();
        // A file whose one section cannot be read holds nothing: a failure.
        ASSERT_EQ(read_qtx("[BATCH_DATA 0]\n" + c.text + "BAT_REFLLOW=400\nBAT_REFLINTERVAL=1\n"), c.points < 0 ? -1 : 0);
        const std::string log = log_.text().substr(logged);
        if (c.points < 0) {
            EXPECT_TRUE(samples().empty());
        } else {
            ASSERT_EQ(samples().size(), 1u);
            EXPECT_EQ(samples()[0]->spectra[0]->point_count, c.points);
            EXPECT_EQ(samples()[0]->last_wavelength, 400 + c.points - 1);
        }
        if (c.logged)
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("REFLPOINTS"), std::string::npos) << log;
    }
    // Values that would run past the wavelengths a grid holds are not read.
    collections().reset();
    ASSERT_EQ(read_qtx("[BATCH_DATA 0]\nBAT_R=1,2\nBAT_REFLLOW=2147483000\nBAT_REFLINTERVAL=2147483000\n"), -1);
    EXPECT_TRUE(samples().empty());
    EXPECT_TRUE(log_.contains("line 1: batch section '' ends past the wavelengths a grid holds"));
}

TEST_F(QtxTest, RepeatedKeysKeepTheLaterValueAndSaySo)
{
    ASSERT_EQ(read_qtx("[BATCH_DATA 0]\nBAT_R=1,2,3\nBAT_NAME=first\nBAT_NAME=second\nBAT_R=7,8\n"
                       "BAT_REFLLOW=400\nBAT_REFLINTERVAL=10\n"),
              0);
    ASSERT_EQ(samples().size(), 1u);
    EXPECT_EQ(name_of(samples()[0]->header), "second");
    const SpectrumRecord& s = *samples()[0]->spectra[0];
    ASSERT_EQ(s.point_count, 2);
    EXPECT_DOUBLE_EQ(s.values[1], 0.08);
    EXPECT_EQ(s.values[2], 0.0);  // nothing of the first R is left behind
    EXPECT_TRUE(log_.contains("line 4: NAME again in this section"));
    EXPECT_TRUE(log_.contains("line 5: R again in this section"));
}

TEST_F(QtxTest, FilesWithNothingToReadFailAndKeepTheCollections)
{
    ASSERT_EQ(read_qtx("[BATCH_DATA 0]\nBAT_NAME=kept\nBAT_R=1,2\nBAT_REFLLOW=400\nBAT_REFLINTERVAL=10\n"), 0);
    std::string binary(3000, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 37) % 251 + (i % 7 == 0 ? 0 : 1));
    std::replace(binary.begin(), binary.end(), '[', '(');
    // No section, a text of another kind, sections none of which holds a spectrum.
    const std::string unreadable = "[STANDARD_DATA 0]\nSTD_NAME=a\nSTD_R=5\n[BATCH_DATA 0]\nBAT_NAME=b\n[OTHER]\nX=1\n";
    for (const std::string& text : {std::string(), std::string("\n\n  \r\n"), binary, std::string("Hello,\nworld\n"), unreadable}) {
        const size_t logged = log_.text().size();
        EXPECT_EQ(read_qtx(text), -1);
        EXPECT_NE(log_.text().find("holds no standard or batch section with a spectrum", logged), std::string::npos);
        EXPECT_EQ(read_result_.code(), ResultCode::NothingRead);
        EXPECT_EQ(read_result_.message(), "No standard or batch with a spectrum found in the QTX file!");
    }
    ASSERT_EQ(samples().size(), 1u);
    EXPECT_EQ(name_of(samples()[0]->header), "kept");
    EXPECT_TRUE(standards().empty());
}

TEST_F(QtxTest, NamesAreCodePage1251AndStandardsOfOneNameAreOne)
{
    // "Синий" in code page 1251; the second standard of that name is the first one.
    const std::string name = "\xD1\xE8\xED\xE8\xE9";
    ASSERT_EQ(read_qtx("[STANDARD_DATA 0]\nSTD_NAME=" + name + "\nSTD_R=1,2\nSTD_REFLLOW=400\nSTD_REFLINTERVAL=10\n" +
                       "[STANDARD_DATA 1]\nSTD_NAME=" + name + "\nSTD_R=5,6\nSTD_REFLLOW=400\nSTD_REFLINTERVAL=10\n" +
                       "[BATCH_DATA 0]\nSTD_NAME=" + name + "\nBAT_R=3,4\nBAT_REFLLOW=400\nBAT_REFLINTERVAL=10\n"),
              0);
    ASSERT_EQ(standards().size(), 1u);
    EXPECT_EQ(name_of(standards()[0]->header), "Синий");
    EXPECT_DOUBLE_EQ(standards()[0]->spectra[0]->values[0], 0.01);
    EXPECT_TRUE(log_.contains("line 6: standard 'Синий' is there already"));
    ASSERT_EQ(samples().size(), 1u);
    EXPECT_EQ(samples()[0]->linked_standard, standards()[0]);
}

TEST_F(QtxTest, AFileThatCannotBeOpenedIsReported)
{
    const fs::path missing = fs::path(::testing::TempDir()) / "no-such-file.qtx";
    const Result r = exchange_open_file(test_document(), missing.string());
    EXPECT_EQ(r.code(), ResultCode::CannotOpen);
    EXPECT_EQ(r.message(), "Can't open QTX file for reading!");
    EXPECT_EQ(r.caption(), "QTX open error!");
    EXPECT_EQ(r.where().source, missing.string());
    EXPECT_TRUE(log_.contains("QTX open error: Can't open QTX file for reading!\n"));
    EXPECT_TRUE(log_.contains("no-such-file.qtx"));
}

// The real files: standards, samples, points and grids as their README gives them.
TEST_F(QtxTest, RealFilesOfDatacolorSoftwareRead)
{
    const fs::path dir = shared_exchange_dir();
    if (dir.empty())
        GTEST_SKIP() << "no shared exchange files";
    struct Case {
        const char* file;
        size_t standards, samples;
        WavelengthGrid standard_grid, sample_grid;
        double first_value;  // of the first standard, a fraction
    };
    const WavelengthGrid g35{360, 700, 10}, g31{400, 700, 10};
    const Case cases[] = {
        {"332hs628.qtx", 7, 7, g35, g35, 0.29848530},
        {"CTMAIL.QTX", 1, 7, g35, g35, 0.06224},
        {"NEXT_IM.qtx", 1, 11, g31, g31, 0.04938},
        {"CARTER1.qtx", 1, 1, g35, g31, 0.38596191},
        {"nyk test.qtx", 1, 1, g31, g31, 0.03246958},
        {"batches.qtx", 1, 2, g35, g35, 0.298485},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        collections().reset();
        ASSERT_TRUE(exchange_open_file(test_document(), (dir / c.file).string()).ok());
        ASSERT_EQ(standards().size(), c.standards);
        ASSERT_EQ(samples().size(), c.samples);
        for (const Measurement* m : standards()) {
            EXPECT_EQ(grid_of(*m), c.standard_grid);
            ASSERT_EQ(m->spectrum_count(), 1);
            EXPECT_EQ(m->spectra[0]->point_count, c.standard_grid.points());
        }
        for (const Measurement* m : samples()) {
            EXPECT_EQ(grid_of(*m), c.sample_grid);
            EXPECT_EQ(m->spectra[0]->point_count, c.sample_grid.points());
            // Every batch of these files names a standard of the same file.
            ASSERT_NE(m->linked_standard, nullptr) << name_of(m->header);
        }
        EXPECT_NEAR(standards()[0]->spectra[0]->values[0], c.first_value, 1e-12);
        EXPECT_TRUE(box_texts().empty());
        EXPECT_FALSE(log_.contains("REFLPOINTS=")) << log_.text();
    }
}

TEST_F(QtxTest, RealFilesKeepNamesConditionsAndInstrument)
{
    const fs::path dir = shared_exchange_dir();
    if (dir.empty())
        GTEST_SKIP() << "no shared exchange files";
    ASSERT_TRUE(exchange_open_file(test_document(), (dir / "NEXT_IM.qtx").string()).ok());
    const Measurement& pale = *samples()[0];
    EXPECT_EQ(name_of(pale.header), "PALE GREY");
    EXPECT_EQ(name_of(pale.linked_standard->header), "BLACK");
    EXPECT_EQ(pale.header.created, 1029818443);
    EXPECT_EQ(utf16_to_utf8(name_view(pale.model)), "SpectraFlash SF600");
    EXPECT_STREQ(pale.serial_number.c_str(), "1333");
    const SpectrumRecord& s = *pale.spectra[0];
    EXPECT_EQ(s.geometry, TT_GEOMETRY_SPIN);
    EXPECT_EQ(s.aperture, 260);
    EXPECT_EQ(s.filter, TT_FILTER_NONE);
    EXPECT_DOUBLE_EQ(s.values[30], 0.64656);

    collections().reset();
    ASSERT_TRUE(exchange_open_file(test_document(), (dir / "332hs628.qtx").string()).ok());
    // "Grey Pantone 28847" is measured with "%R SAV SCE UV 400".
    int uv400 = 0;
    for (const Measurement* m : standards()) {
        EXPECT_EQ(m->spectra[0]->geometry, TT_GEOMETRY_SPEX);
        EXPECT_EQ(m->spectra[0]->aperture, 50);
        uv400 += m->spectra[0]->filter == TT_FILTER_400_EXCLUDED;
    }
    EXPECT_GE(uv400, 1);
    // Batch numbers restart under each standard; each batch belongs to the standard it names.
    for (const Measurement* m : samples())
        EXPECT_EQ(m->linked_standard, collections().find_standard(name_view(m->linked_standard->header.name)));
}

} // namespace
