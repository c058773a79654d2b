// The EXP reader on databases built by tests/exp_builder.h: records into standards with their
// spectra, conditions and recipes; the packing kinds and versions; the failures, which leave the
// collections as they were; and opening through the dispatcher and the command line.
#include "cli_run.h"
#include "exp_builder.h"
#include "process_state.h"

#include "base/encoding.h"
#include "collections/collections.h"
#include "collections/document.h"
#include "exchange/exchange_files.h"
#include "exchange/exp_lzw.h"
#include "exchange/exp_mode.h"
#include "exchange/exp_reader.h"
#include "exchange/exp_recipe_text.h"
#include "measure/grid.h"
#include "recipe/colorant_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;
using exp_build::Bytes;
using exp_build::Packing;
using exp_build::Blueprint;

std::vector<float> ramp(float start)
{
    std::vector<float> v(40);
    for (int i = 0; i < 40; ++i)
        v[i] = start + 0.5f * static_cast<float>(i);
    return v;
}

// Two records and a deleted one between them; the second names a pigment of the first again.
Blueprint two_standards()
{
    Blueprint s;
    s.records = {exp_build::record("D65 10", ramp(10.25f), "R-IEL", "W1/90.5+K2/9.5"),
                 exp_build::record("gone", ramp(1), "R-IEL", "X/1", true),
                 exp_build::record("\xCA\xF0\xE0\xF1\xED\xFB\xE9", ramp(50), "T-EIS", " K2/3+ Y7/97")};
    return s;
}

class ExpReaderTest : public ::testing::Test {
protected:
    // 0, or -1 with the failure in result_; the reader's notice in notice_.
    int read(const Bytes& bytes)
    {
        ExpReader reader(collections());
        result_ = reader.read_bytes(bytes);
        notice_ = reader.notice();
        return result_.ok() ? 0 : -1;
    }
    std::vector<const Measurement*> standards() const
    {
        std::vector<const Measurement*> out;
        for (const Measurement* m : collections().standards())
            out.push_back(m);
        return out;
    }
    static std::string utf8(const char16_t* name) { return utf16_to_utf8(name_view(name)); }

    ScopedCollections collections_;
    ScopedRecordingHost host_;
    ScopedLogCapture log_;
    Result result_;
    ExchangeNotice notice_;
};

TEST_F(ExpReaderTest, RecordsBecomeStandardsWithSpectraConditionsAndRecipes)
{
    ASSERT_EQ(read(exp_build::file(two_standards())), 0);
    const auto s = standards();
    ASSERT_EQ(s.size(), 2u);  // the deleted record is skipped

    const Measurement& a = *s[0];
    EXPECT_EQ(utf8(a.manufacturer.c_str()), "CECSPERT");
    EXPECT_EQ(utf8(a.model.c_str()), "EXP");
    EXPECT_STREQ(a.serial_number.c_str(), "012345");
    EXPECT_EQ(grid_of(a), (WavelengthGrid{360, 750, 10}));
    EXPECT_GT(a.header.created, 0);
    ASSERT_EQ(a.spectrum_count(), 1);
    const SpectrumRecord& r = *a.spectra[0];
    EXPECT_EQ(utf8(r.header.name.c_str()), "D65 10");
    ASSERT_EQ(r.point_count, 40);
    EXPECT_DOUBLE_EQ(r.values[0], 10.25 * 0.01);
    EXPECT_DOUBLE_EQ(r.values[39], (10.25 + 19.5) * 0.01);
    EXPECT_EQ((ExpMode{r.spectrum_type, r.geometry, r.filter, r.aperture}),
              (ExpMode{TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, TT_FILTER_400_EXCLUDED, 250}));

    const SpectrumRecord& t = *s[1]->spectra[0];
    EXPECT_EQ(utf8(t.header.name.c_str()), "Красный");  // code page 1251
    EXPECT_EQ((ExpMode{t.spectrum_type, t.geometry, t.filter, t.aperture}),
              (ExpMode{TT_SPECTRUM_TRANSMITTANCE, TT_GEOMETRY_SPEX, TT_FILTER_NONE, 60}));

    // Recipes: the pigment both name is one colorant of the database, used twice.
    ASSERT_EQ(a.recipe_count(), 1);
    ASSERT_EQ(s[1]->recipe_count(), 1);
    const ColorantDatabase* db = colorant_db();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->count, 3);
    const Colorant* k2 = colorant_db_find(*db, u"Пигмент K2");
    ASSERT_NE(k2, nullptr);
    EXPECT_EQ(k2->use_count, 2);
    EXPECT_DOUBLE_EQ(k2->density, 1.0);
    EXPECT_DOUBLE_EQ(k2->concentration, 100.0);
    std::map<std::string, double> amounts;
    for (int i = 0; i < a.recipes[0]->component_count; ++i)
        amounts[utf8(a.recipes[0]->components[i].colorant->name)] = a.recipes[0]->components[i].amount;
    EXPECT_EQ(amounts, (std::map<std::string, double>{{"Пигмент K2", 9.5}, {"Пигмент W1", 90.5}}));

    EXPECT_EQ(notice_.status, "Спектров загружено: 2");
    EXPECT_TRUE(host_->status(0).empty());  // the caller shows it
    EXPECT_TRUE(log_.contains("HF: Loaded:        2 spectrums\n"));
    EXPECT_TRUE(log_.contains("HF: Enabled:       2\nHF: Deleted:       1\n"));
    EXPECT_TRUE(log_.contains("HF: Checksum OK:   0x"));
    EXPECT_TRUE(host_.boxes().empty());
}

TEST_F(ExpReaderTest, ARecipeTextOnlyNamingExistingColorantsReusesThemWhateverTheirCase)
{
    Colorant c = colorant_template();
    set_name(c.name, u"ПИГМЕНТ W1");
    c.density = 2.5;
    ASSERT_NE(colorant_db_find_or_add(nullptr, &c, false), nullptr);
    Blueprint s;
    s.records = {exp_build::record("a", ramp(1), "R", "W1/1")};
    ASSERT_EQ(read(exp_build::file(s)), 0);
    EXPECT_EQ(colorant_db()->count, 1);
    EXPECT_DOUBLE_EQ(standards()[0]->recipes[0]->components[0].colorant->density, 2.5);
}

// Every version and packing reads the same records.
TEST_F(ExpReaderTest, VersionsAndPackingsReadAlike)
{
    struct Case {
        uint16_t minor, major;
        Packing packing;
    };
    for (const Case& c : {Case{4, 9, Packing::Stored}, Case{3, 9, Packing::Stored}, Case{4, 10, Packing::Lzw},
                          Case{2, 12, Packing::LzwWithResets}, Case{5, 9, Packing::LzwWithResets}}) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " packing " << static_cast<int>(c.packing));
        collections().reset();
        Blueprint s = two_standards();
        s.minor = c.minor;
        s.major = c.major;
        s.packing = c.packing;
        ASSERT_EQ(read(exp_build::file(s)), 0);
        const auto st = standards();
        ASSERT_EQ(st.size(), 2u);
        EXPECT_EQ(utf8(st[1]->spectra[0]->header.name.c_str()), "Красный");
        EXPECT_DOUBLE_EQ(st[1]->spectra[0]->values[1], 50.5 * 0.01);
        EXPECT_EQ(st[1]->recipes[0]->component_count, 2);
    }
    EXPECT_TRUE(log_.contains("HF: Version:       12.2\n"));
}

// The layout of a small table, counted by hand: 43 elements take a record header of 8 + 6 bytes.
TEST_F(ExpReaderTest, RecordLayoutIsLoggedAsCountedByHand)
{
    Blueprint s;
    s.columns = {exp_build::text_column("Name", 20), exp_build::spectral_column(), exp_build::text_column("type", 32),
                 exp_build::text_column("MODE", 8), {"EMPTY", 0, 4}};
    s.records = {exp_build::record("x", ramp(0), "R")};
    ASSERT_EQ(read(exp_build::file(s)), 0);
    for (const char* line :
         {"HF:      Name      Type Stor Flag Unkn  Size    Id   Off\n",
          "HF: SPECTRAL[40]   0000 0102 0010 EEEE     4     0    34\n",
          "HF: type           0000 0102 0010 EEEE    32     0   194\n",
          "HF: Record header: 14 bytes\n", "HF: Record data:   220 bytes\n", "HF: Record size:   234 bytes\n",
          "HF: Items count:   5\n", "HF: File name:     \"COLORS\"\n", "HF: File ext:      \".fic\"\n",
          "HF: Analysis GUID: {AN-GUID}\n", "HF: Type:          0x00070001\n"})
        EXPECT_TRUE(log_.contains(line)) << line << log_.text();
    EXPECT_EQ(standards().size(), 1u);
}

TEST(ExpMode, CharactersByPosition)
{
    struct Case {
        const char* text;
        ExpMode mode;
    };
    for (const Case& c : {Case{"R-IEL", {TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, TT_FILTER_400_EXCLUDED, 250}},
                          Case{"T-EIM", {TT_SPECTRUM_TRANSMITTANCE, TT_GEOMETRY_SPEX, TT_FILTER_NONE, 120}},
                          Case{"t-eeU", {TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, TT_FILTER_NONE, 30}},
                          Case{"R-EEX", {TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPEX, TT_FILTER_400_EXCLUDED, 80}},
                          Case{"T", {TT_SPECTRUM_TRANSMITTANCE, TT_GEOMETRY_SPIN, TT_FILTER_NONE, 80}},
                          Case{"", {}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(exp_mode(c.text), c.mode);
    }
}

TEST(ExpRecipeText, ComponentsAndWhatIsNoComponent)
{
    using C = std::vector<std::pair<std::u16string, double>>;
    struct Case {
        std::string_view text;
        C components;
    };
    for (const Case& c : {Case{"W1/90.5+K2/9.5", {{u"Пигмент W1", 90.5}, {u"Пигмент K2", 9.5}}},
                          Case{"  W1/1 + K2/2", {{u"Пигмент W1", 1}, {u"Пигмент K2", 2}}},
                          Case{"A+B/5", {{u"Пигмент A+B", 5}}},           // the name runs to "/"
                          Case{"W1/x+/3+K2", {{u"Пигмент W1", 0}}},       // no empty name, no last part without "/"
                          Case{"\xD1\xE8\xED\xE8\xE9/7", {{u"Пигмент Синий", 7}}},
                          Case{"", {}}}) {
        SCOPED_TRACE(std::string(c.text));
        C got;
        for (const ExpComponent& p : exp_recipe_components(c.text))
            got.emplace_back(p.colorant, p.amount);
        EXPECT_EQ(got, c.components);
    }
}

// "ABABABA" by hand: the codes 66 67 258 260 257, nine bits each, least-significant bit first;
// 260 is the string being defined.
TEST(ExpLzw, DecodesAHandPackedStream)
{
    const Bytes stream = {0x42, 0x86, 0x08, 0x24, 0x18, 0x10};
    std::vector<uint8_t> out;
    EXPECT_EQ(exp_lzw_decode(stream, 100, out), LzwStatus::Done);
    EXPECT_EQ(std::string(out.begin(), out.end()), "ABABABA");
    out.clear();
    EXPECT_EQ(exp_lzw_decode(stream, 4, out), LzwStatus::Done);  // stops at the expected size
    EXPECT_EQ(std::string(out.begin(), out.end()), "ABAB");
}

// Enough varied bytes to grow the codes to 16 bits and fill the dictionary, with and without
// resets; a cut stream gives what it holds, a code past the dictionary is an error.
TEST(ExpLzw, RoundTripsThroughEveryWidthAndAFullDictionary)
{
    std::mt19937 rng(7);
    Bytes in(400000);
    for (uint8_t& b : in)
        b = static_cast<uint8_t>(rng() % 5 == 0 ? rng() : 'a' + rng() % 4);
    for (const Bytes& code : {exp_build::lzw_encode(in), exp_build::lzw_encode(in, true, 30000)}) {
        std::vector<uint8_t> out;
        EXPECT_EQ(exp_lzw_decode(code, in.size(), out), LzwStatus::Done);
        EXPECT_TRUE(out == in);
    }
    const Bytes code = exp_build::lzw_encode(in, false, 0, false);
    std::vector<uint8_t> out;
    EXPECT_EQ(exp_lzw_decode(std::span(code).first(code.size() / 2), in.size(), out), LzwStatus::Done);
    EXPECT_GT(out.size(), 0u);
    EXPECT_LT(out.size(), in.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));

    out.clear();
    const Bytes bad = {0x42, 0x06, 0x02};  // 66, then 259 while 258 is the next free code
    EXPECT_EQ(exp_lzw_decode(bad, 100, out), LzwStatus::BadCode);
}

// A table shorter than announced only logs the shortfall; the checksum decides.
TEST_F(ExpReaderTest, AShortTableLogsTheShortfall)
{
    for (Packing p : {Packing::Stored, Packing::Lzw}) {
        collections().reset();
        Blueprint s = two_standards();
        s.packing = p;
        s.announce_extra = 40;
        ASSERT_EQ(read(exp_build::file(s)), 0);
        EXPECT_EQ(standards().size(), 2u);
        EXPECT_TRUE(log_.contains("HF: Decompressed:  ")) << log_.text();
        EXPECT_TRUE(log_.contains(" bytes\n"));
    }
}

// Every failure: its message, its log line, and the collections and database as they were.
TEST_F(ExpReaderTest, FailuresLeaveTheCollectionsAsTheyWere)
{
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    auto blueprint = [](auto change) {
        Blueprint s = two_standards();
        change(s);
        return exp_build::file(s);
    };
    Bytes wrong_type = exp_build::file(two_standards());
    wrong_type[10] = 8;
    const std::vector<Case> cases = {
        {"empty file", {}, "Bad file format, PCS not found"},
        {"text file", exp_build::text("PCX is not a database"), "Bad file format, PCS not found"},
        {"other type", wrong_type, "Bad file format, not WinDev FIC file"},
        {"cut header, right type", [] { Bytes b = exp_build::file(two_standards()); b.resize(100); return b; }(),
         "Bad file format, file header cut short"},
        {"data past the end", blueprint([](Blueprint& s) { s.data_size = 1u << 30; }), "Header size too large"},
        {"unknown packing", blueprint([](Blueprint& s) { s.kind = 2; }), "LZW error"},
        {"packing 4 over a stored table", blueprint([](Blueprint& s) { s.kind = 4; }), "LZW error"},
        {"checksum", blueprint([](Blueprint& s) { s.bad_checksum = true; }), "Bad checksum"},
        {"checksum of an LZW table", blueprint([](Blueprint& s) { s.bad_checksum = true; s.packing = Packing::Lzw; }), "Bad checksum"},
        {"table of one byte", blueprint([](Blueprint& s) { s.table_cut = 1; }), "Bad checksum"},
        {"table cut in the items", blueprint([](Blueprint& s) { s.table_cut = 120; }), "Bad file format, item table cut short"},
        {"table cut in the prelude", blueprint([](Blueprint& s) { s.table_cut = 40; }), "Bad file format, item table cut short"},
        {"records past the end", blueprint([](Blueprint& s) { s.segment_size = 1u << 20; }),
         "Bad file format, records segment past the end of the file"},
        {"no columns", blueprint([](Blueprint& s) { s.columns.clear(); }), "column 'NAME' not found"},
        {"no SPECTRAL", blueprint([](Blueprint& s) { s.columns[1].name = "SPECTRA"; }), "column 'SPECRAL' not found"},
        {"no TYPE", blueprint([](Blueprint& s) { s.columns[2].name = "KIND"; }), "column 'TYPE' not found"},
        {"no MODE", blueprint([](Blueprint& s) { s.columns[3].name = "MOD"; }), "column 'MODE' not found"},
        {"SPECTRAL of doubles", blueprint([](Blueprint& s) { s.columns[1].element_size = 8; }),
         "column 'SPECTRAL' does not hold 32-bit floats"},
        {"every record deleted", blueprint([](Blueprint& s) { for (auto& r : s.records) r.deleted = true; }),
         "The database holds no record to import"},
        {"no record", blueprint([](Blueprint& s) { s.records.clear(); }), "The database holds no record to import"},
    };

    Collections& c = collections();
    Measurement* kept = c.create_measurement(nullptr, MeasurementKind::Standard, nullptr);
    ASSERT_NE(kept, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(read(k.file), -1);
        EXPECT_EQ(result_.message().substr(0, result_.message().find('\n')), k.message);
        EXPECT_EQ(result_.caption(), "EXP open error!");
        EXPECT_TRUE(host_.boxes().empty());
        EXPECT_TRUE(log_.contains("EXP open error: " + std::string(k.message) + "\n"));
        EXPECT_EQ(standards().size(), 1u);
        EXPECT_EQ(standards()[0], kept);
        EXPECT_EQ(colorant_db(), nullptr);
    }
    // The table without columns still logs its empty layout and the records' counts.
    EXPECT_TRUE(log_.contains("HF: Items count:   0\n"));
    EXPECT_TRUE(log_.contains("HF: Record header: 8 bytes\n"));
    EXPECT_TRUE(log_.contains("HF: Orig checksum: 0x"));
    EXPECT_TRUE(log_.contains("HF: Data checksum: 0x"));
}

// A file whose descriptor and items are scrambled otherwise (here: not at all) fails with a
// message that says so, whatever the packing.
TEST_F(ExpReaderTest, AFileScrambledOtherwiseSaysSo)
{
    for (Packing p : {Packing::Stored, Packing::Lzw}) {
        Blueprint s = two_standards();
        s.packing = p;
        s.scramble = false;
        EXPECT_EQ(read(exp_build::file(s)), -1);
        EXPECT_NE(result_.message().find("scrambled in a way this program does not read yet"), std::string::npos);
    }
    EXPECT_TRUE(log_.contains("HF: the descriptor or the item table may be scrambled"));
    EXPECT_TRUE(standards().empty());
}

class ExpFileTest : public ExpReaderTest {
protected:
    void SetUp() override
    {
        dir_ = fs::path(testing::TempDir()) / ("tintrack-exp-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path write(const std::string& name, const Bytes& bytes)
    {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << exp_build::as_string(bytes);
        return p;
    }
    fs::path dir_;
};

TEST_F(ExpFileTest, OpensThroughTheDispatcherByExtension)
{
    const fs::path p = write("COLORS.EXP", exp_build::file(two_standards()));
    ASSERT_TRUE(exchange_open_file(test_document(), p.string()).ok());
    EXPECT_EQ(standards().size(), 2u);
    EXPECT_TRUE(log_.contains("HF: opening '" + p.string() + "' ...\n"));

    struct Case {
        fs::path path;
        const char* message;
    };
    fs::create_directories(dir_ / "folder.exp");
    for (const Case& c : {Case{dir_ / "missing.exp", "Can't open EXP file for reading!"},
                          Case{dir_ / "folder.exp", "Can't create file mapping"},
                          Case{write("empty.exp", {}), "Bad file format, PCS not found"}}) {
        SCOPED_TRACE(c.path.string());
        const Result r = exchange_open_file(test_document(), c.path.string());
        EXPECT_EQ(r.message(), c.message);
        EXPECT_EQ(r.where().source, c.path.string());
    }
    EXPECT_EQ(standards().size(), 2u);
}

TEST_F(ExpFileTest, CommandLineListsAndConvertsADatabase)
{
    const fs::path p = write("colors.exp", exp_build::file(two_standards()));
    const CliRun list = run_shell(cli_program() + " list " + shell_quoted(p.string()));
    EXPECT_EQ(list.exit_code, 0) << list.err;
    EXPECT_EQ(list.out,
              "standard\tЭталон 1\t1\t360-750/10\n\tspectrum\tD65 10\t40\t0\t0\t1\n"
              "standard\tЭталон 2\t1\t360-750/10\n\tspectrum\tКрасный\t40\t1\t1\t0\n");

    const fs::path out = dir_ / "colors.cxf";
    const CliRun convert =
        run_shell(cli_program() + " convert " + shell_quoted(p.string()) + " " + shell_quoted(out.string()));
    EXPECT_EQ(convert.exit_code, 0) << convert.err;
    ASSERT_TRUE(exchange_open_file(test_document(), out.string()).ok());
    ASSERT_EQ(standards().size(), 2u);
    EXPECT_EQ(standards()[1]->recipes[0]->component_count, 2);
    EXPECT_DOUBLE_EQ(standards()[1]->spectra[0]->values[39], (50 + 19.5) * 0.01);

    const fs::path other_type = write("bad.exp", Bytes{'P', 'C', 'S', 0, 0, 0, 0, 0, 1, 0, 6, 0});
    const CliRun bad = run_shell(cli_program() + " list " + shell_quoted(other_type.string()));
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_NE(bad.err.find("Bad file format, not WinDev FIC file"), std::string::npos) << bad.err;
}

} // namespace
