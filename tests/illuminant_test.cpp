#include "base/log.h"
#include "base/settings.h"
#include "colour/colour_selections.h"
#include "colour/illuminant.h"
#include "colour/illuminant_file.h"
#include "colour/observer.h"
#include "measure/measurement.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using IlluminantPtr = std::unique_ptr<Illuminant>;

struct Parsed {
    IlluminantPtr ill;
    IlluminantParse result;
};

Parsed parse(const std::string& text)
{
    Parsed p{std::make_unique<Illuminant>(), IlluminantParse::Ok};
    p.result = illuminant_parse(text, *p.ill);
    return p;
}

void write_file(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string ill_text(const std::string& name, const std::string& short_name)
{
    return "Name=" + name + "\nShortName=" + short_name + "\nWl_min=400\nWl_max=700\nWl_step=10\n550, 100\n";
}

class IlluminantTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings() = Settings{};
        colour_selections_reset();
        std::string tmpl = (fs::temp_directory_path() / "tintrack-ill-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        cwd_ = fs::current_path();
        log_set_sink([this](std::string_view t) { log_ += t; });
    }
    void TearDown() override
    {
        log_set_sink({});
        illuminant_list_free();
        loose_.clear();
        fs::current_path(cwd_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        settings() = Settings{};
        colour_selections_reset();
    }
    // Loads a file written into the temp folder; the test owns the result.
    Illuminant* load(const std::string& file, const std::string& text)
    {
        write_file(dir_ / file, text);
        LoadedIlluminant ill = illuminant_load((dir_ / file).string());
        Illuminant* loaded = ill.get();
        if (ill)
            loose_.push_back(std::move(ill));
        return loaded;
    }
    std::vector<std::string> list_names() const
    {
        std::vector<std::string> names;
        for (const Illuminant* ill : illuminant_list())
            names.emplace_back(ill->name);
        return names;
    }

    fs::path dir_, cwd_;
    std::string log_;
    std::vector<LoadedIlluminant> loose_;
};

TEST(IlluminantParse, KeyAndDataLines)
{
    const Parsed p = parse("# header\n"
                           "\n"
                           "  Name = CIE_D65  \r\n"
                           "ShortName=D65\n"
                           "Comment=made here, 2024\n"
                           "\tWl_min= 380 nm\n"
                           "Wl_max=400\n"
                           "Wl_step=10\n"
                           "385, 50\n"        // integer division: the entry of 380
                           "390,100.0\n"
                           "  400 ,  25.5e0\n"
                           "410, 77\n"        // beyond the grid
                           "nothing here\n");
    ASSERT_EQ(p.result, IlluminantParse::Ok);
    EXPECT_STREQ(p.ill->name, "CIE_D65  ");   // trailing blanks kept, no line end
    EXPECT_STREQ(p.ill->short_name, "D65");
    EXPECT_STREQ(p.ill->comment, "made here, 2024");  // a comment, not a data line
    EXPECT_EQ(p.ill->first_wavelength, 380);
    EXPECT_EQ(p.ill->last_wavelength, 400);
    EXPECT_EQ(p.ill->step, 10);
    EXPECT_DOUBLE_EQ(p.ill->values[0], 0.5);
    EXPECT_DOUBLE_EQ(p.ill->values[1], 1.0);
    EXPECT_DOUBLE_EQ(p.ill->values[2], 0.255);
    EXPECT_EQ(p.ill->values[3], 0.0);
}

TEST(IlluminantParse, PrefixKeysLateGridAndLongLines)
{
    const Parsed p = parse("NameX=abc\n"
                           "ShortNames\n"        // no "=": empty value
                           "380, 50\n"           // before the grid: dropped
                           "Wl_min=380\nWl_max=400\nWl_step=10\n"
                           "390, 20\n"
                           "Comment=" + std::string(2000, 'c') + "\n"
                           "Name=" + std::string(300, 'n') + "\n");
    ASSERT_EQ(p.result, IlluminantParse::Ok);
    EXPECT_EQ(std::string(p.ill->name), std::string(255, 'n'));
    EXPECT_STREQ(p.ill->short_name, "");
    EXPECT_EQ(p.ill->values[0], 0.0);
    EXPECT_DOUBLE_EQ(p.ill->values[1], 0.2);
    // A line is read 1023 bytes at a time: the comment keeps what its first piece holds.
    EXPECT_EQ(std::string(p.ill->comment), std::string(1023 - 8, 'c'));
}

TEST(IlluminantParse, RejectsUnusableGrids)
{
    const struct {
        const char* text;
        IlluminantParse expected;
    } cases[] = {
        {"Name=x\n", IlluminantParse::BadStep},
        {"Wl_min=380\nWl_max=780\nWl_step=0\n", IlluminantParse::BadStep},
        {"Wl_min=380\nWl_max=780\nWl_step=-5\n", IlluminantParse::BadStep},
        {"Wl_min=0\nWl_max=1024\nWl_step=1\n", IlluminantParse::TooManyPoints},
        {"Wl_min=-2147483648\nWl_max=2147483647\nWl_step=2147483647\n", IlluminantParse::Ok},
        {"Wl_min=0\nWl_max=1023\nWl_step=1\n", IlluminantParse::Ok},
        {"Wl_min=1\nWl_max=99999999999999999999\nWl_step=1\n", IlluminantParse::TooManyPoints},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(c.text).result, c.expected);
    }
}

TEST(IlluminantParse, HostileGridsNeverWriteOutsideTheValues)
{
    const struct {
        const char* text;
        double entry0;  // the only value a case may write
    } cases[] = {
        {"Wl_min=-100000\nWl_max=100000\nWl_step=1\n5000, 1\n", 0.0},
        {"Wl_min=500\nWl_max=400\nWl_step=5\n450, 1\n", 0.0},
        {"Wl_min=-2147483648\nWl_max=2147483647\nWl_step=1\n2147483647, 7\n-2147483648, 8\n", 0.08},
        {"Wl_min=400\nWl_max=5000\nWl_step=1\n1500, 9\n", 0.0},
        {"Wl_min=400\nWl_max=700\nWl_step=-5\n450, 1\n", 0.0},
        {"Wl_min=0\nWl_max=0\n0, 5\n", 0.0},  // grid still zero: no division by a zero step
        {"Wl_min=400\nWl_max=700\nWl_step=10\nWl_min=-400\n-400, 3\n", 0.03},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed p = parse(c.text);
        EXPECT_DOUBLE_EQ(p.ill->values[0], c.entry0);
        for (int i = 1; i < kIlluminantPoints; ++i)
            ASSERT_EQ(p.ill->values[i], 0.0) << "entry " << i;
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(p.ill->white_cie1931[k], 0.0);
            EXPECT_EQ(p.ill->white_cie1964[k], 0.0);
        }
    }
}

TEST(IlluminantValueAt, GridPointsInterpolationAndBounds)
{
    Illuminant ill{};
    ill.first_wavelength = 380;
    ill.last_wavelength = 400;
    ill.step = 5;
    const double v[] = {0.5, 1.0, 2.0, 3.0, 4.0};
    std::copy(std::begin(v), std::end(v), ill.values);
    const struct {
        int lambda;
        double expected;
    } cases[] = {
        {380, 0.5}, {385, 1.0}, {400, 4.0},
        {387, 0.6 * 1.0 + 0.4 * 2.0},
        {399, 0.2 * 3.0 + 0.8 * 4.0},
        {379, 0.0}, {401, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lambda);
        EXPECT_DOUBLE_EQ(illuminant_value_at(&ill, c.lambda), c.expected);
    }
    EXPECT_EQ(illuminant_value_at(nullptr, 390), 0.0);

    // A grid that does not start on a multiple of its step: the entry below the first point is
    // outside the table and counts as 0, never as the bytes in front of the values.
    ill.first_wavelength = 382;
    ill.last_wavelength = 402;
    EXPECT_DOUBLE_EQ(illuminant_value_at(&ill, 383), 0.6 * 0.5);
    ill.step = 0;
    EXPECT_EQ(illuminant_value_at(&ill, 390), 0.0);
}

TEST_F(IlluminantTest, LoadRejectsUnusableFilesWithALogLine)
{
    EXPECT_EQ(load("zero.ill", "Name=Z\nWl_min=380\nWl_max=780\nWl_step=0\n380, 1\n"), nullptr);
    EXPECT_NE(log_.find("main: "), std::string::npos);
    EXPECT_NE(log_.find("zero.ill"), std::string::npos);
    EXPECT_EQ(load("wide.ill", "Name=W\nWl_min=0\nWl_max=5000\nWl_step=1\n"), nullptr);
    EXPECT_NE(log_.find("wide.ill"), std::string::npos);
    EXPECT_EQ(illuminant_load((dir_ / "missing.ill").string()), nullptr);
}

TEST_F(IlluminantTest, LoaderSelectionsAreExactAndTheLastFileWins)
{
    std::snprintf(settings().illuminant_name, kSettingTextCapacity, "Mine");
    std::snprintf(settings().mi_illuminant, kSettingTextCapacity, "Other");
    Illuminant* blanks = load("a.ill", ill_text("Mine  ", "d65"));
    ASSERT_NE(blanks, nullptr);
    EXPECT_EQ(colour_selections().illuminant, nullptr);  // trailing blanks: no match
    EXPECT_EQ(colour_selections().d65, nullptr);         // case-sensitive

    Illuminant* first = load("b.ill", ill_text("Mine", "D65"));
    Illuminant* second = load("c.ill", ill_text("Other", "D65"));
    Illuminant* c = load("d.ill", ill_text("X", "C"));
    EXPECT_EQ(colour_selections().illuminant, first);
    EXPECT_EQ(colour_selections().mi_illuminant, second);
    EXPECT_EQ(colour_selections().d65, second);
    EXPECT_EQ(colour_selections().c, c);
}

TEST_F(IlluminantTest, SelectionsOfALoadedIlluminantEndWithItOrWithTheList)
{
    std::snprintf(settings().illuminant_name, kSettingTextCapacity, "Mine");
    std::snprintf(settings().mi_illuminant, kSettingTextCapacity, "Mine");
    const auto selected = [] {
        const ColourSelections& e = colour_selections();
        return std::vector<const Illuminant*>{e.illuminant, e.mi_illuminant, e.d65, e.c};
    };
    const std::vector<const Illuminant*> none(4, nullptr);

    // Released by its owner: every selection pointing at it goes, the others stay.
    write_file(dir_ / "mine.ill", ill_text("Mine", "D65"));
    write_file(dir_ / "c.ill", ill_text("Other", "C"));
    LoadedIlluminant mine = illuminant_load((dir_ / "mine.ill").string());
    LoadedIlluminant c = illuminant_load((dir_ / "c.ill").string());
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(selected(), (std::vector<const Illuminant*>{mine.get(), mine.get(), mine.get(), c.get()}));
    mine.reset();
    EXPECT_EQ(selected(), (std::vector<const Illuminant*>{nullptr, nullptr, nullptr, c.get()}));

    // Freeing the list clears the selections, also those of an illuminant loaded beside it.
    mine = illuminant_load((dir_ / "mine.ill").string());
    ASSERT_NE(mine, nullptr);
    illuminant_list_free();
    EXPECT_EQ(selected(), none);
    // A scan selects afresh, from its own folder only.
    fs::create_directory(dir_ / "list");
    write_file(dir_ / "list" / "a.ill", ill_text("A", "A"));
    illuminant_scan_dir((dir_ / "list").string());
    EXPECT_EQ(selected(), none);
}

TEST_F(IlluminantTest, ShippedFilesScanSortAndSelect)
{
    illuminant_scan();  // tests run beside the shipped files
    const std::vector<std::string> expected = {"CIE_A",   "CIE_C", "CIE_D50", "CIE_D55", "CIE_D65",
                                               "CIE_D75", "CIE_E", "CIE_F2",  "CIE_F7",  "CIE_F11"};
    EXPECT_EQ(list_names(), expected);
    const ColourSelections& e = colour_selections();
    EXPECT_EQ(e.illuminant, illuminant_by_name("CIE_D65"));
    EXPECT_EQ(e.mi_illuminant, illuminant_by_name("CIE_A"));
    EXPECT_EQ(e.d65, illuminant_by_name("CIE_D65"));
    EXPECT_EQ(e.c, illuminant_by_name("CIE_C"));
    ASSERT_NE(e.illuminant, nullptr);

    // CIE 015 white points (Y = 1), summed on each file's own grid.
    const struct {
        const char* name;
        bool ten_degree;
        double x, z;
    } whites[] = {
        {"CIE_D65", false, 0.95047, 1.08883},
        {"CIE_D65", true, 0.94811, 1.07304},
        {"CIE_A", false, 1.09850, 0.35585},
        {"CIE_C", false, 0.98074, 1.18232},
    };
    for (const auto& w : whites) {
        SCOPED_TRACE(std::string(w.name) + (w.ten_degree ? " 10" : " 2"));
        const Illuminant* ill = illuminant_by_name(w.name);
        ASSERT_NE(ill, nullptr);
        const double* block = w.ten_degree ? ill->white_cie1964 : ill->white_cie1931;
        EXPECT_NEAR(block[0], w.x, 1e-4);
        EXPECT_EQ(block[1], 1.0);
        EXPECT_NEAR(block[2], w.z, 1e-4);
        EXPECT_EQ(block[3] + block[4] + block[5], 0.0);
    }

    illuminant_list_free();
    EXPECT_TRUE(illuminant_list().empty());
    EXPECT_EQ(e.illuminant, nullptr);
    EXPECT_EQ(e.mi_illuminant, nullptr);
    EXPECT_EQ(e.d65, nullptr);
    EXPECT_EQ(e.c, nullptr);
}

TEST_F(IlluminantTest, ScanSortsNaturallyAndSkipsRejectedFiles)
{
    write_file(dir_ / "1.ill", ill_text("F10", "F10"));
    write_file(dir_ / "2.ill", ill_text("F2", "F2"));
    write_file(dir_ / "3.ill", ill_text("F11", "F11"));
    write_file(dir_ / "4.ILL", ill_text("F1", "F1"));
    write_file(dir_ / "bad.ill", "Name=Bad\nWl_step=0\n");
    write_file(dir_ / "other.txt", ill_text("F3", "F3"));
    fs::create_directory(dir_ / "folder.ill");
    illuminant_scan_dir(dir_.string());
    EXPECT_EQ(list_names(), (std::vector<std::string>{"F1", "F2", "F10", "F11"}));
    EXPECT_NE(log_.find("bad.ill"), std::string::npos);
}

TEST_F(IlluminantTest, UnreadableFileStopsTheScan)
{
    for (int i = 0; i < 5; ++i)
        write_file(dir_ / ("f" + std::to_string(i) + ".ill"), ill_text("N" + std::to_string(i), "S"));
    fs::permissions(dir_ / "f2.ill", fs::perms::none);
    run_unprivileged([&] {
        illuminant_scan_dir(dir_.string());
        // Loaded in the file system's order up to the unreadable file, which is never listed.
        EXPECT_LT(illuminant_list().size(), 5u);
        EXPECT_EQ(illuminant_by_name("N2"), nullptr);
    });
}

TEST_F(IlluminantTest, ScanUsesTheWorkingDirectoryElseTheProgramFolder)
{
    write_file(dir_ / "own.ill", ill_text("Own", "O"));
    fs::current_path(dir_);
    illuminant_scan();
    EXPECT_EQ(list_names(), std::vector<std::string>{"Own"});

    fs::remove(dir_ / "own.ill");
    illuminant_scan();  // nothing here: the files beside the program
    EXPECT_NE(illuminant_by_name("CIE_D65"), nullptr);
    EXPECT_EQ(illuminant_list().size(), 10u);
}

TEST_F(IlluminantTest, ToRecordSamplesTheCurrentIlluminantOnTheOwnersGrid)
{
    MeasurementPtr m(measurement_new(MeasurementKind::Sample));
    m->first_wavelength = 400;
    m->last_wavelength = 700;
    m->step = 20;
    SpectrumRecord* r = spectrum_add(*m, -1, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(illuminant_to_record(*r));  // no current illuminant

    Illuminant* ill = load("x.ill", "Name=CIE_D65\nShortName=X\xB0\nWl_min=400\nWl_max=700\nWl_step=10\n"
                                    "410, 20\n420, 40\n700, 80\n");
    ASSERT_EQ(colour_selections().illuminant, ill);
    ASSERT_TRUE(illuminant_to_record(*r));
    EXPECT_EQ(name_view(r->header.name), u"Illuminant X\u00B0");
    EXPECT_EQ(r->point_count, 16);
    EXPECT_DOUBLE_EQ(r->values[1], 0.4);
    EXPECT_DOUBLE_EQ(r->values[15], 0.8);

    m->step = 5;  // between grid points: the engine's linear rule
    ASSERT_TRUE(illuminant_to_record(*r));
    EXPECT_EQ(r->point_count, 61);
    EXPECT_DOUBLE_EQ(r->values[3], illuminant_value_at(ill, 415));

    m->last_wavelength = 390;
    ASSERT_TRUE(illuminant_to_record(*r));
    EXPECT_EQ(r->point_count, 0);

    m->first_wavelength = 0;
    m->last_wavelength = 100000;
    m->step = 1;
    ASSERT_TRUE(illuminant_to_record(*r));
    EXPECT_EQ(r->point_count, kMaxPoints);
}

TEST(IlluminantFuzzSeeds, EverySeedParsesSafely)
{
    const fs::path corpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/illuminant";
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no seed corpus";
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        const Parsed p = parse(read_file(entry.path()));
        EXPECT_NE(std::memchr(p.ill->name, 0, sizeof p.ill->name), nullptr);
        if (p.result == IlluminantParse::Ok) {
            for (int lambda = 300; lambda <= 800; ++lambda)
                EXPECT_TRUE(std::isfinite(illuminant_value_at(p.ill.get(), lambda)));
        }
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

} // namespace
