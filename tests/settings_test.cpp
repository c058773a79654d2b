#include "base/settings.h"
#include "base/settings_store.h"

#include "base/log.h"
#include "base/paths.h"
#include "no_wait.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_store_text(const std::string& text)
{
    fs::create_directories(config_folder());
    std::ofstream(settings_store_path(), std::ios::binary) << text;
}

const WindowPlacement kSanePlacement{44, 0, 1, -1, -1, -1, -1, 10, 10, 500, 400};

// A store of valid lines just over the size limit of 4 MiB.
std::string oversized_store()
{
    std::string text;
    while (text.size() <= 4u * 1024 * 1024)
        text += "\"Beep\"=\"0\"\n";
    return text;
}

mode_t mode_of(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Value lines of the store, in file order.
std::vector<std::string> value_lines()
{
    std::vector<std::string> lines;
    std::istringstream in(read_file(settings_store_path()));
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '"')
            lines.push_back(line);
    return lines;
}

// Collects what is logged while it lives.
class LogCapture {
public:
    LogCapture() { log_set_sink([this](std::string_view t) { text_ += t; }); }
    ~LogCapture() { log_set_sink({}); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Compares two settings objects entry by entry; names the first entry that differs.
std::string first_difference(Settings& a, Settings& b)
{
    const SettingsTable ta = settings_table(a), tb = settings_table(b);
    for (size_t k = 0; k < ta.size(); ++k) {
        bool same = true;
        switch (ta[k].type) {
        case SettingType::Int:
            same = *static_cast<int32_t*>(ta[k].value) == *static_cast<int32_t*>(tb[k].value);
            break;
        case SettingType::Double:
            same = *static_cast<double*>(ta[k].value) == *static_cast<double*>(tb[k].value);
            break;
        default:
            same = std::strcmp(static_cast<char*>(ta[k].value), static_cast<char*>(tb[k].value)) == 0;
            break;
        }
        if (!same)
            return ta[k].name;
    }
    return {};
}

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        fs::remove_all(config_folder(), ec);
        settings() = Settings{};
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(config_folder(), fs::perms::owner_all, ec);
        fs::remove_all(config_folder(), ec);
        settings() = Settings{};
    }
};

// The table with the string each default is stored as: names, order, types and defaults at once.
struct Expected {
    const char* name;
    SettingType type;
    const char* stored;
};
constexpr SettingType I = SettingType::Int, T = SettingType::Text, D = SettingType::Double;
const Expected kTable[kSettingCount] = {
    {"Wavelength", I, "532"}, {"Device name", T, ""}, {"Device port", T, ""},
    {"Device geometry", I, "3"}, {"Device mode", I, "0"}, {"Device filter", I, "0"},
    {"Device filter pos", I, "0"}, {"Device aperture", I, "0"}, {"Device average", I, "1"},
    {"Device period", I, "0"}, {"Device auto", I, "0"}, {"Device force cal", I, "1"},
    {"Device address", T, "192.168.1.100:3240"}, {"Port baudrate", I, "9600"},
    {"Illuminant name", T, "CIE_D65"}, {"Observer name", T, "CIE1964"}, {"View mode", T, "Spectrum"},
    {"Samples width", I, "150"}, {"dEcmc cf", D, "1.000000e+00"}, {"dEcmc l", D, "1.000000e+00"},
    {"dEcmc c", D, "1.000000e+00"}, {"Ellipse proj", I, "1"}, {"Tolerance Eab", D, "0.000000e+00"},
    {"Tolerance Ecmc", D, "1.000000e+00"}, {"Tolerance WI", D, "0.000000e+00"},
    {"MI Illuminant", T, "CIE_A"}, {"Save standards", I, "1"}, {"Save CIELab", I, "0"},
    {"Backup measure", I, "0"}, {"Search standard", I, "0"}, {"Select standard", I, "1"},
    {"Select samples", I, "0"}, {"Search type", I, "0"}, {"Search geom", I, "1"},
    {"Script name", T, ""}, {"Recipe units", I, "0"}, {"Recipe total", D, "1.000000e+00"},
    {"Recipe fix base", D, "-1.000000e+00"}, {"Recipe shift", I, "10"},
    {"Hotelling T2crit", D, "0.000000e+00"}, {"Hotelling T2mode", I, "0"}, {"Show standard", I, "1"},
    {"Values table mode", I, "0"}, {"Hide values", I, "0"}, {"Add to sel", I, "0"},
    {"Nested samples", I, "0"}, {"Terminal", I, "0"}, {"Show tabs", I, "1"},
    {"Sample correction", I, "0"}, {"Correct all", I, "0"}, {"Show absorption", I, "0"},
    {"Show difference", I, "0"}, {"UV scale", D, "1.000000e+00"}, {"Use spline", I, "1"},
    {"Beep", I, "1"}, {"Recipe list mode", I, "0"}, {"Read path", T, ""}, {"Write path", T, ""},
    {"Owerwrite ack", I, "1"}, {"Timestamp", I, "0"}, {"Font size", I, "12"},
    {"Font weight", I, "400"}, {"Font italic", I, "0"}, {"Font name", T, "Arial"},
    {"Weighting", I, "0"}, {"Tolerance E94", D, "0.000000e+00"}, {"Tolerance E2000", D, "0.000000e+00"},
    {"Secondary pairs", T, ""}, {"Measure as", I, "0"}, {"ab zoom", I, "1"}, {"Language", T, "ru"},
    {"Confirm delete", I, "1"},
};

TEST_F(SettingsStore, FirstSaveStoresEveryDefaultAsItsStringInTableOrder)
{
    const SettingsTable table = settings_table();
    for (size_t k = 0; k < table.size(); ++k) {
        EXPECT_STREQ(table[k].name, kTable[k].name) << "entry " << k;
        EXPECT_EQ(table[k].type, kTable[k].type) << kTable[k].name;
    }

    EXPECT_FALSE(settings_load(settings()));  // no store yet: defaults stay
    ASSERT_TRUE(settings_save(settings()));
    const std::vector<std::string> lines = value_lines();
    ASSERT_EQ(lines.size(), size_t(kSettingCount));
    for (size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ(lines[k], "\"" + std::string(kTable[k].name) + "\"=\"" + kTable[k].stored + "\"");

    // The placement comes beside the settings; saving again keeps it and adds nothing.
    ASSERT_TRUE(placement_save(kSanePlacement));
    ASSERT_TRUE(settings_save(settings()));
    EXPECT_EQ(value_lines().size(), size_t(kSettingCount) + 1);
}

TEST_F(SettingsStore, SaveThenLoadRestoresEveryType)
{
    Settings& s = settings();
    s.wavelength = -2147483647 - 1;
    s.font_weight = 700;
    s.tolerance_ecmc = 2.5;
    s.recipe_fix_base = -1.25e-300;
    s.uv_scale = 123456.789;  // "%e" keeps 7 significant digits
    std::strcpy(s.font_name, "Quote\" back\\slash\ttab\nnewline");
    std::strcpy(s.read_path, "/home/\xCF\xF0\xE8\xE2\xE5\xF2");  // 1251 bytes pass through unchanged
    std::memset(s.write_path, 'w', kSettingTextCapacity - 1);    // the longest text that fits
    s.write_path[kSettingTextCapacity - 1] = '\0';
    ASSERT_TRUE(settings_save(s));

    Settings loaded;
    std::strcpy(loaded.font_name, "changed before loading");
    ASSERT_TRUE(settings_load(loaded));
    Settings expected = s;
    expected.uv_scale = 1.234568e+05;
    EXPECT_EQ(first_difference(loaded, expected), "");
}

TEST_F(SettingsStore, StoredTextsConvertLikeTheRegistryLoader)
{
    const std::string s255(255, 'x'), s256(256, 'y'), s300(300, 'z');
    struct Case {
        const char* line;
        std::string expect_name;  // the setting that must differ from its default ("" = none)
    };
    const Case cases[] = {
        {"\"Tolerance Ecmc\"=\"2.500000e+00\"", "Tolerance Ecmc"},
        {"\"Beep\"=\"abc\"", "Beep"},
        {"\"Wavelength\"=\" 550nm\"", "Wavelength"},
        {"\"tolerance eab\"=\"3\"", "Tolerance Eab"},  // names ignore case, like registry names
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        write_store_text(std::string(c.line) + "\n");
        Settings s, defaults;
        ASSERT_TRUE(settings_load(s));
        EXPECT_EQ(first_difference(s, defaults), c.expect_name);
    }

    write_store_text("\"Tolerance Ecmc\"=\"2.500000e+00\"\n\"Beep\"=\"abc\"\n\"Wavelength\"=\" 550nm\"\n"
                     "\"Port baudrate\"=\"99999999999\"\n\"tolerance eab\"=\"3\"\n");
    Settings s;
    ASSERT_TRUE(settings_load(s));
    EXPECT_EQ(s.tolerance_ecmc, 2.5);
    EXPECT_EQ(s.beep, 0);
    EXPECT_EQ(s.wavelength, 550);
    EXPECT_EQ(s.port_baudrate, INT32_MAX);  // out of range is clamped, not wrapped
    EXPECT_EQ(s.tolerance_eab, 3.0);

    // With its terminating zero a text must fit into 256 bytes; otherwise the variable stays.
    const std::pair<std::string, bool> lengths[] = {{s255, true}, {s256, false}, {s300, false}};
    for (const auto& [text, loads] : lengths) {
        SCOPED_TRACE(text.size());
        write_store_text("\"Font name\"=\"" + text + "\"\n\"Device average\"=\"" + text + "\"\n");
        Settings t;
        ASSERT_TRUE(settings_load(t));
        EXPECT_STREQ(t.font_name, loads ? text.c_str() : "Arial");
        EXPECT_EQ(t.device_average, loads ? 0 : 1);
    }
}

TEST_F(SettingsStore, DamagedStoreKeepsDefaultsForWhatCannotBeRead)
{
    const std::string garbage[] = {
        "",
        std::string("\0\0\0\"\0=", 6),
        "\"Wavelength\"=\"5",                         // cut inside the value
        "\"Wavelength\"=hex:2",                        // cut inside a byte
        "\"Wavelength\"=\"600\" trailing\n\"\"=\"1\"\n\"Beep\"=\"\\q\"\n",
        "\xff\xfe\"\x80\"=\"\\x",
        "[Software\\Tintrack]\n\"Wavelength\"\n=\"600\"\n",
    };
    for (const std::string& text : garbage) {
        SCOPED_TRACE(::testing::PrintToString(text));
        write_store_text(text);
        Settings s, defaults;
        settings_load(s);
        EXPECT_EQ(first_difference(s, defaults), "");
    }

    // A store cut short keeps the lines before the cut.
    write_store_text("\"Wavelength\"=\"600\"\r\n\"Beep\"=\"0");
    Settings s;
    ASSERT_TRUE(settings_load(s));
    EXPECT_EQ(s.wavelength, 600);
    EXPECT_EQ(s.beep, 1);

    // Random bytes around valid lines never read outside a buffer (run under the sanitizers).
    std::mt19937 rng(1253);
    for (int round = 0; round < 200; ++round) {
        std::string text = "\"Font name\"=\"";
        const size_t n = rng() % 400;
        for (size_t k = 0; k < n; ++k)
            text.push_back(static_cast<char>(k % 7 == 0 ? "\"\\=x,\n"[rng() % 6] : rng() % 256));
        write_store_text(text);
        Settings t;
        settings_load(t);
        ASSERT_LT(strnlen(t.font_name, kSettingTextCapacity), kSettingTextCapacity);
        WindowPlacement p;
        placement_load(p, 1920, 1080, 32, 32);
    }
}

TEST_F(SettingsStore, StoreThatCannotBeReadLeavesDefaultsAndSaysWhy)
{
    const std::string path = settings_store_path();
    const std::string too_large = oversized_store();
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string reason;
    };
    const Case cases[] = {
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a regular file"},
        {"folder", [&] { fs::create_directory(path); }, "not a regular file"},
        {"link to itself", [&] { fs::create_symlink("settings.reg", path); }, std::strerror(ELOOP)},
        {"too large", [&] { write_store_text(too_large); }, "larger than 4194304 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config_folder());
        fs::create_directories(config_folder());
        c.make();
        LogCapture log;
        Settings s, defaults;
        bool loaded = true;
        EXPECT_TRUE(runs_without_waiting_on(path, [&] { loaded = settings_load(s); }));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(first_difference(s, defaults), "");
        EXPECT_NE(log.text().find("main: settings not read from '" + path + "': " + c.reason + "\n"),
                  std::string::npos)
            << log.text();
    }
}

TEST_F(SettingsStore, StoreWithoutReadPermissionSaysWhy)
{
    write_store_text("\"Beep\"=\"0\"\n");
    fs::permissions(settings_store_path(), fs::perms::owner_write);
    run_unprivileged([] {
        LogCapture log;
        Settings s;
        EXPECT_FALSE(settings_load(s));
        EXPECT_EQ(s.beep, 1);
        EXPECT_NE(log.text().find("main: settings not read from '" + settings_store_path() + "': " +
                                  std::strerror(EACCES) + "\n"),
                  std::string::npos)
            << log.text();
    });
}

TEST_F(SettingsStore, LinesThatDoNotParseAreLoggedAndTheOthersRead)
{
    struct Case {
        std::string text;
        std::string logged;  // "" when the store is clean
        int32_t beep;
    };
    const Case cases[] = {
        {"; comment\n# comment\n\n \t\r\n\"Beep\"=\"0\"\r\n\"Blob\"=hex:\n", "", 0},
        {"\"Beep\"=\"0\"\ngarbage\n\"Wavelength\"=\"600\"\n[Section]\n",
         "2 lines do not parse, the first is line 2", 0},
        {"\"Wavelength\"=\"600\"\n\"Beep\"=\"0", "line 2 does not parse", 1},
        {std::string("\"Wavelength\"=\"600\"\n") + '\0' + "\n", "line 2 does not parse", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        write_store_text(c.text);
        LogCapture log;
        Settings s;
        ASSERT_TRUE(settings_load(s));
        EXPECT_EQ(s.beep, c.beep);
        if (c.logged.empty()) {
            EXPECT_EQ(log.text(), "");
        } else {
            EXPECT_EQ(s.wavelength, 600);
            EXPECT_EQ(log.text(), "main: settings read in part from '" + settings_store_path() + "': " +
                                      c.logged + "\n");
        }
    }
}

TEST_F(SettingsStore, ValuesOfOthersSurviveEverySave)
{
    write_store_text("; written by hand\n\"Custom\"=\"keep \\\"me\\\"\"\n\"Blob\"=hex:01,ff\n\"Beep\"=\"0\"\n");
    Settings s;
    ASSERT_TRUE(settings_load(s));
    EXPECT_EQ(s.beep, 0);
    s.beep = 1;
    ASSERT_TRUE(settings_save(s));
    ASSERT_TRUE(placement_save(kSanePlacement));

    const std::vector<std::string> lines = value_lines();
    EXPECT_EQ(lines.size(), size_t(kSettingCount) + 3);
    EXPECT_EQ(lines[0], "\"Custom\"=\"keep \\\"me\\\"\"");
    EXPECT_EQ(lines[1], "\"Blob\"=hex:01,ff");
    EXPECT_EQ(lines[2], "\"Beep\"=\"1\"");  // updated in place
}

TEST_F(SettingsStore, StoreLinkedElsewhereIsUpdatedThroughTheLink)
{
    const fs::path target = fs::path(config_folder()) / "kept" / "tintrack.reg";
    fs::create_directories(target.parent_path());
    std::ofstream(target) << "\"Custom\"=\"1\"\n";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(target, settings_store_path());

    ASSERT_TRUE(settings_save(settings()));
    EXPECT_TRUE(fs::is_symlink(settings_store_path()));
    const std::string text = read_file(target.string());
    EXPECT_NE(text.find("\"Custom\"=\"1\""), std::string::npos);
    EXPECT_NE(text.find("\"Font name\"=\"Arial\""), std::string::npos);
    EXPECT_EQ(mode_of(target.string()), 0640u);
}

TEST_F(SettingsStore, StoreThatDidNotLoadCleanlyIsKeptAsBadBeforeItIsReplaced)
{
    const std::string path = settings_store_path(), bad = path + ".bad";
    const std::string custom = "\"Custom\"=\"1\"\n", damaged = custom + "garbage\n";
    const std::string too_large = oversized_store();
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string problem;          // as logged; "" for a clean store
        bool carries_custom;          // the new store keeps the value the program does not know
        std::function<bool()> kept;   // what settings.reg.bad holds after the saves
    };
    const Case cases[] = {
        {"clean", [&] { write_store_text(custom); }, "", true,
         [&] { return read_file(bad) == "older"; }},
        {"damaged", [&] { write_store_text(damaged); }, "line 2 does not parse", true,
         [&] { return read_file(bad) == damaged; }},
        {"too large", [&] { write_store_text(too_large); }, "larger than 4194304 bytes", false,
         [&] { return read_file(bad) == too_large; }},
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a regular file", false,
         [&] { return fs::is_fifo(bad); }},
        {"folder", [&] { fs::create_directories(fs::path(path) / "inside"); }, "not a regular file",
         false, [&] { return fs::is_directory(fs::path(bad) / "inside"); }},
        {"link to itself", [&] { fs::create_symlink("settings.reg", path); }, std::strerror(ELOOP),
         false, [&] { return fs::is_symlink(bad) && fs::read_symlink(bad) == "settings.reg"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config_folder());
        fs::create_directories(config_folder());
        std::ofstream(bad) << "older";  // one generation: an older copy is replaced
        c.make();
        LogCapture log;
        bool saved = false;
        EXPECT_TRUE(runs_without_waiting_on(path, [&] { saved = settings_save(settings()); }));
        EXPECT_TRUE(saved);
        // The placement is written after the settings at exit: the store is clean by then.
        EXPECT_TRUE(placement_save(kSanePlacement));
        EXPECT_TRUE(c.kept());
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(path)));  // (reading a pipe would wait)
        const std::string text = read_file(path);
        EXPECT_NE(text.find("\"Font name\"=\"Arial\""), std::string::npos);
        EXPECT_EQ(text.find(custom) != std::string::npos, c.carries_custom);
        const std::string line = "main: '" + path + "' did not load cleanly (" + c.problem +
                                 "); kept as '" + bad + "'\n";
        if (c.problem.empty())
            EXPECT_EQ(log.text().find("did not load cleanly"), std::string::npos) << log.text();
        else
            EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
    }
}

TEST_F(SettingsStore, StoreTheUserMadeReadOnlyIsLeftAsItIs)
{
    const std::string path = settings_store_path(), bad = path + ".bad";
    const std::string target = config_folder() + "/elsewhere.reg";
    struct Case {
        const char* name;
        std::string text;
        bool linked;
    };
    const Case cases[] = {
        {"read-only", "\"Beep\"=\"0\"\n", false},
        {"read-only and damaged", "\"Beep\"=\"0\"\ngarbage\n", false},
        {"link to a read-only file", "\"Beep\"=\"0\"\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config_folder());
        fs::create_directories(config_folder());
        const std::string file = c.linked ? target : path;
        std::ofstream(file) << c.text;
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        if (c.linked)
            fs::create_symlink(target, path);

        LogCapture log;
        int32_t extra = 5;
        EXPECT_FALSE(settings_save(settings()));
        EXPECT_FALSE(setting_write({"Extra", &extra, SettingType::Int}));
        EXPECT_FALSE(placement_save(kSanePlacement));
        EXPECT_EQ(read_file(file), c.text);
        EXPECT_EQ(mode_of(file), 0444u);
        EXPECT_EQ(fs::is_symlink(path), c.linked);
        EXPECT_FALSE(fs::exists(fs::symlink_status(bad)));
        for (const char* what : {"settings", "setting 'Extra'", "window placement"}) {
            const std::string line = std::string("main: ") + what + " not saved: '" + path + "' is read-only\n";
            EXPECT_NE(log.text().find(line), std::string::npos) << line << log.text();
        }
    }
}

TEST_F(SettingsStore, OneSettingReadsAndWritesOnItsOwn)
{
    // The UTF-16 type: stored in code page 1251, "?" for characters the code page lacks.
    char16_t wide[kSettingTextCapacity] = u"Проба ✓";
    const SettingEntry entry{"Wide probe", wide, SettingType::WideText};
    ASSERT_TRUE(setting_write(entry));
    EXPECT_EQ(value_lines(), std::vector<std::string>{"\"Wide probe\"=\"\xCF\xF0\xEE\xE1\xE0 ?\""});

    std::memset(wide, 0, sizeof wide);
    ASSERT_TRUE(setting_read(entry));
    EXPECT_EQ(std::u16string(wide), u"Проба ?");

    const SettingEntry missing{"Not stored", wide, SettingType::WideText};
    EXPECT_FALSE(setting_read(missing));
    EXPECT_EQ(std::u16string(wide), u"Проба ?");
}

TEST_F(SettingsStore, PlacementIsStoredAsLittleEndianBytesAndBoundsChecked)
{
    WindowPlacement p;
    p.show_command = 3;
    p.min_x = -2;
    p.left = 100;
    p.top = 50;
    p.right = 900;
    p.bottom = 650;
    ASSERT_TRUE(placement_save(p));
    EXPECT_EQ(value_lines(), std::vector<std::string>{
        "\"Main Place\"=hex:2c,00,00,00,00,00,00,00,03,00,00,00,fe,ff,ff,ff,00,00,00,00,00,00,00,00,"
        "00,00,00,00,64,00,00,00,32,00,00,00,84,03,00,00,8a,02,00,00"});

    WindowPlacement out;
    ASSERT_TRUE(placement_load(out, 1920, 1080, 32, 32));
    EXPECT_EQ(std::memcmp(&out, &p, sizeof p), 0);

    struct Case {
        int left, top;
        bool accepted;
    };
    const Case cases[] = {
        {0, 0, true}, {1888, 1048, true}, {-1, 50, false}, {1889, 50, false},
        {100, -1, false}, {100, 1049, false}, {-2000, -2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.left << "," << c.top);
        p.left = c.left;
        p.top = c.top;
        p.right = c.left + 400;
        p.bottom = c.top + 300;
        ASSERT_TRUE(placement_save(p));
        WindowPlacement got;
        got.flags = 77;  // left alone when the placement is refused
        EXPECT_EQ(placement_load(got, 1920, 1080, 32, 32), c.accepted);
        EXPECT_EQ(got.flags, c.accepted ? 0 : 77);
    }

    write_store_text("\"Main Place\"=hex:2c,00,00,00\n");  // too short to be a placement
    WindowPlacement got;
    EXPECT_FALSE(placement_load(got, 1920, 1080, 32, 32));
}

TEST_F(SettingsStore, OnlyASaneNormalRectangleIsStored)
{
    ASSERT_TRUE(placement_save(kSanePlacement));
    struct Case {
        int32_t left, top, right, bottom;
        bool stored;
    };
    const Case cases[] = {
        {10, 10, 10, 400, false},                  // empty
        {500, 10, 100, 400, false},                // inverted
        {10, 400, 500, 10, false},
        {10, 20, 0x7fffffff, 0x7fffffff, false},   // absurd
        {-40000, 10, 100, 400, false},
        {10, 10, 500, 32768, false},
        {-32768, -32768, 32767, 32767, true},      // the widest range window systems use
        {-800, 20, -400, 320, true},               // on a screen left of the primary one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.left << "," << c.top << " - " << c.right << "," << c.bottom);
        WindowPlacement p = kSanePlacement;
        p.left = c.left, p.top = c.top, p.right = c.right, p.bottom = c.bottom;
        const std::string before = read_file(settings_store_path());
        LogCapture log;
        EXPECT_EQ(placement_save(p), c.stored);
        if (c.stored) {
            Settings unused;
            WindowPlacement back;
            ASSERT_TRUE(settings_load_text(read_file(settings_store_path()), unused, &back));
            EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0);
        } else {
            EXPECT_EQ(read_file(settings_store_path()), before);
            EXPECT_NE(log.text().find("main: window placement not saved: "), std::string::npos) << log.text();
        }
    }
}

TEST(PlacementClamp, FitsTheRectangleIntoTheAvailableArea)
{
    constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
    const PlacementRect desktop{0, 0, 1920, 1040}, below_panel{0, 32, 1920, 1080};
    struct Case {
        PlacementRect rect, area, expected;
    };
    const Case cases[] = {
        {{100, 50, 900, 650}, desktop, {100, 50, 900, 650}},          // inside: unchanged
        {{0, 0, 1920, 1040}, desktop, {0, 0, 1920, 1040}},            // exactly the area
        {{10, 20, kMax, kMax}, desktop, {0, 0, 1920, 1040}},          // absurd size: the whole area
        {{kMin, kMin, kMax, kMax}, desktop, {0, 0, 1920, 1040}},
        {{1800, 100, 2200, 500}, desktop, {1520, 100, 1920, 500}},    // hangs over: moved in
        {{-500, 900, -100, 1300}, desktop, {0, 640, 400, 1040}},
        {{kMax - 10, kMax - 10, kMax, kMax}, desktop, {1910, 1030, 1920, 1040}},
        {{10, 0, 810, 600}, below_panel, {10, 32, 810, 632}},         // an area that does not start at 0
        {{300, 200, 100, 100}, desktop, {300, 200, 300, 200}},        // inverted: no size, kept in place
        {{5000, 5000, 4000, 4000}, desktop, {1920, 1040, 1920, 1040}},
        {{10, 10, 100, 100}, {0, 0, 0, 0}, {0, 0, 0, 0}},             // no area at all
        {{10, 10, 100, 100}, {50, 50, 40, 40}, {50, 50, 50, 50}},     // an inverted area
    };
    for (const Case& c : cases) {
        const PlacementRect r = placement_clamp(c.rect, c.area);
        EXPECT_TRUE(r.left == c.expected.left && r.top == c.expected.top && r.right == c.expected.right &&
                    r.bottom == c.expected.bottom)
            << c.rect.left << "," << c.rect.top << " - " << c.rect.right << "," << c.rect.bottom << " gave "
            << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
    }
}

TEST_F(SettingsStore, DumpWritesOneAlignedLinePerSetting)
{
    std::vector<std::string> lines;
    log_set_sink([&](std::string_view text) { lines.emplace_back(text); });
    Settings s;
    s.tolerance_ecmc = 2.5;
    settings_dump(s);
    log_set_sink({});

    ASSERT_EQ(lines.size(), size_t(kSettingCount));
    EXPECT_EQ(lines[0], "Wavelength          : 532\n");
    EXPECT_EQ(lines[1], "Device name         : ''\n");
    EXPECT_EQ(lines[10], "Device auto         : 0\n");
    EXPECT_EQ(lines[12], "Device address      : '192.168.1.100:3240'\n");
    EXPECT_EQ(lines[23], "Tolerance Ecmc      : 2.500000e+00\n");
    EXPECT_EQ(lines[37], "Recipe fix base     : -1.000000e+00\n");
    EXPECT_EQ(lines[63], "Font name           : 'Arial'\n");
}

TEST_F(SettingsStore, NumbersUseAPointWhateverTheLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    Settings s;
    s.tolerance_ecmc = 2.5;
    const bool saved_ok = settings_save(s);
    Settings loaded;
    const bool loaded_ok = settings_load(loaded);
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(saved_ok && loaded_ok);
    EXPECT_EQ(value_lines()[23], "\"Tolerance Ecmc\"=\"2.500000e+00\"");
    EXPECT_EQ(loaded.tolerance_ecmc, 2.5);
}

TEST_F(SettingsStore, FailedWriteLeavesTheOldStoreWhole)
{
    ASSERT_TRUE(settings_save(settings()));
    const std::string before = read_file(settings_store_path());
    Settings changed;
    changed.wavelength = 600;

    // The new copy cannot be written in full: the file size limit cuts it short.
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    LogCapture log;
    const bool saved = settings_save(changed);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(saved);
    // The reason is logged: which file could not be written and the system's error text.
    const std::string start = "main: settings not saved: cannot write '" + settings_store_path() + ".";
    const std::string end = std::string("': ") + std::strerror(EFBIG) + "\n";
    EXPECT_EQ(log.text().rfind(start, 0), 0u) << log.text();
    EXPECT_TRUE(log.text().size() > end.size() &&
                log.text().compare(log.text().size() - end.size(), end.size(), end) == 0)
        << log.text();
    EXPECT_EQ(read_file(settings_store_path()), before);
    size_t files = 0;
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(config_folder()))
        ++files;
    EXPECT_EQ(files, 1u) << "the partial copy must be removed";

    // A folder the user cannot write to.
    fs::permissions(config_folder(), fs::perms::owner_read | fs::perms::owner_exec);
    run_unprivileged([&] {
        LogCapture denied;
        EXPECT_FALSE(settings_save(changed));
        const std::string line = "main: settings not saved: cannot create a temporary file beside '" +
                                 settings_store_path() + "': " + std::strerror(EACCES) + "\n";
        EXPECT_NE(denied.text().find(line), std::string::npos) << denied.text();
        EXPECT_FALSE(placement_save(kSanePlacement));
    });
    fs::permissions(config_folder(), fs::perms::owner_all);
    EXPECT_EQ(read_file(settings_store_path()), before);
}

} // namespace
