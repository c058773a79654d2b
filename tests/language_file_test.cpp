// The language file: captions, shortcuts and comments of single lines as a table, the panel a whole
// file builds, and the file the program ships (every control once, Russian captions, no shortcut
// claimed twice).
#include "app/control_catalogue.h"
#include "app/language_file.h"
#include "base/encoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct LineCase {
    const char* line;
    int id;             // -2: the line makes no entry
    const char16_t* caption;
    int shortcut;
};

class LanguageLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(LanguageLine, GivesItsEntry)
{
    const LineCase& c = GetParam();
    const std::vector<PanelEntry> entries = language_parse(c.line);
    if (c.id == -2) {
        EXPECT_TRUE(entries.empty());
        return;
    }
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].control.id, c.id);
    EXPECT_EQ(entries[0].caption, c.caption);
    EXPECT_EQ(entries[0].control.shortcut, c.shortcut);
}

INSTANTIATE_TEST_SUITE_P(Lines, LanguageLine, ::testing::Values(
    LineCase{"@DevMeas  Measure  $F5\n", 1207, u"Measure", 0x74},
    LineCase{"@DevMeas Measure   # the instrument reads once\r\n", 1207, u"Measure", 0},
    LineCase{"@FlSaveAll $Ctrl+s", 1006, u"", 0x253},
    // Key names are lower case; only one prefix is read; an unknown name keeps only the flag.
    LineCase{"@FlSaveAll $Ctrl+S", 1006, u"", 0x200},
    LineCase{"@FlSaveAll Save $Ctrl+Shift+s", 1006, u"Save", 0x200},
    LineCase{"@FlOpen Open$Alt+F10", 1001, u"Open", 0x479},
    LineCase{"@FlOpen Open $Shift+Num7 # comment", 1001, u"Open", 0x167},
    LineCase{"@HlHelp Help $F1", 1401, u"Help", 0x70},
    // The catalogue's F1 on help gives way to the line, which has none.
    LineCase{"@HlHelp Help", 1401, u"Help", 0},
    LineCase{"   @FlNew   New  document  \n", 1000, u"New  document", 0},
    // A key ending at anything but a space: no caption, no shortcut.
    LineCase{"@FlNew#New $F2", 1000, u"", 0},
    LineCase{"@FlNew", 1000, u"", 0},
    LineCase{"@FlNew   # only a comment", 1000, u"", 0},
    LineCase{"@DevAvg Average $", 1211, u"Average", 0},
    // Cyrillic captions are code page 1251.
    LineCase{"@FlNew \xcd\xee\xe2\xfb\xe9 $Ctrl+n", 1000, u"Новый", 0x24E},
    LineCase{"# @FlNew commented out", -2, nullptr, 0},
    LineCase{"\t@FlNew tab is no blank", -2, nullptr, 0},
    LineCase{"@flnew keys are case-sensitive", -2, nullptr, 0},
    LineCase{"@NoSuchKey Caption $F3", -2, nullptr, 0},
    LineCase{"FlNew no at sign", -2, nullptr, 0},
    LineCase{"", -2, nullptr, 0}));

TEST(LanguageFile, PanelKeepsFileOrderDuplicatesAndOnlyNamedControls)
{
    const auto entries = language_parse(
        "; a panel of the device group\n"
        "@Device Device\n"
        "@DevMeas Measure $F5\n"
        "@File\n"
        "@File\n"
        "@Unknown nothing\n"
        "@DevMeas Again $F5\n");
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].control.key, u"@Device");
    EXPECT_EQ(entries[0].control.style, kStyleGroupHeader);
    EXPECT_EQ(entries[1].control.id, 1207);
    EXPECT_EQ(entries[1].control.style & kStyleDisabled, kStyleDisabled);
    EXPECT_EQ(entries[2].control.key, u"@File");
    EXPECT_EQ(entries[3].control.key, u"@File");
    EXPECT_EQ(entries[4].caption, u"Again");
    // A shortcut claimed twice belongs to the first entry in list order.
    EXPECT_EQ(panel_find_shortcut(entries, 0x74), 1);
    EXPECT_EQ(panel_find_shortcut(entries, 0x75), -1);
    EXPECT_EQ(panel_find_shortcut(entries, 0), -1);
}

TEST(LanguageFile, LongLinesContinueAsTheNextLine)
{
    // 255 characters end a line: the rest is read as a line of its own.
    std::string line = "@FlNew " + std::string(248, 'x') + "@FlOpen Open $F3\n";
    ASSERT_EQ(line.find("@FlOpen"), 255u);
    const auto entries = language_parse(line);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].caption, std::u16string(248, u'x'));
    EXPECT_EQ(entries[1].control.id, 1001);
    EXPECT_EQ(entries[1].control.shortcut, 0x72);
}

TEST(LanguageFile, LoadReplacesThePanelListAndAMissingFileEmptiesIt)
{
    const fs::path dir = fs::temp_directory_path() / "tintrack-lng-test";
    fs::create_directories(dir);
    const fs::path file = dir / "default.lng";
    std::ofstream(file, std::ios::binary) << "@Device\r\n@DevMeas  Measure  $F5\r\n";
    language_load(file.string());
    ASSERT_EQ(panel_entries().size(), 2u);
    EXPECT_EQ(panel_entries()[1].control.shortcut, 0x74);
    language_load((dir / "missing.lng").string());
    EXPECT_TRUE(panel_entries().empty());
    fs::remove_all(dir);
}

TEST(LanguageFile, ShortcutTokensRoundTripThroughTheKeyNames)
{
    EXPECT_EQ(key_name(0x70), "F1");
    EXPECT_EQ(key_name(0x5A), "z");
    EXPECT_EQ(key_name(145), "Scroll");
    EXPECT_EQ(key_name(146), "");
    EXPECT_EQ(key_name(3), "");
    for (int code = 0; code < kKeyNameSlots; ++code) {
        if (key_name(code).empty())
            continue;
        for (int flag : {0, kShortcutShift, kShortcutCtrl, kShortcutAlt})
            EXPECT_EQ(shortcut_from_token(shortcut_to_token(code | flag)), code | flag) << code;
    }
}

TEST(LanguageFile, Sizing)
{
    // Font heights of 12 and more scale the nominal heights; below, 20 pixels.
    EXPECT_EQ(panel_control_height(20, 12), 20);
    EXPECT_EQ(panel_control_height(20, 18), 30);
    EXPECT_EQ(panel_control_height(16, 15), 20);
    EXPECT_EQ(panel_control_height(16, 18), 24);
    EXPECT_EQ(panel_control_height(16, 14), 20);  // 224 is below 240
    EXPECT_EQ(panel_control_height(200, 16), 266);
    EXPECT_EQ(panel_control_height(2, 30), 2);
    EXPECT_EQ(panel_width(100, 18), 100 + 30 + 9);
}

TEST(LanguageFile, ShippedFileNamesEveryControlOnceWithCaptionsAndDistinctShortcuts)
{
    const fs::path shipped = fs::path(TINTRACK_SOURCE_DIR) / "data/default.lng";
    std::ifstream in(shipped, std::ios::binary);
    ASSERT_TRUE(in) << shipped;
    std::stringstream text;
    text << in.rdbuf();
    // Every character a line holds is code page 1251: no UTF-8 slipped in.
    EXPECT_EQ(utf16_to_cp1251(cp1251_to_utf16(text.str())), text.str());
    const auto entries = language_parse(text.str());

    std::set<std::u16string_view> named;
    std::set<int> shortcuts;
    for (const PanelEntry& e : entries) {
        const std::string key = utf16_to_utf8(e.control.key);
        // Separators may stand between any controls; every other key once.
        if (!named.insert(e.control.key).second) {
            EXPECT_EQ(e.control.key, u"@Separator") << key << " named twice";
        }
        if (e.control.shortcut != 0) {
            EXPECT_TRUE(shortcuts.insert(e.control.shortcut).second) << key << ": shortcut taken";
        }
        // Buttons, check boxes, headers and captions need a caption to be of use.
        const bool needs_caption = e.control.height != 2 && (e.control.control_class == ControlClass::Static ||
                                   e.control.control_class == ControlClass::OmniButton ||
                                   e.control.control_class == ControlClass::Button);
        if (needs_caption) {
            EXPECT_FALSE(e.caption.empty()) << key;
        }
    }
    for (const CatalogueEntry& c : control_catalogue()) {
        EXPECT_TRUE(named.count(c.key)) << utf16_to_utf8(c.key) << " missing";
    }
    const std::pair<int, int> expected[] = {{1207, 0x74}, {1001, 0x24F}, {1401, 0x70}};
    for (auto [id, code] : expected) {
        const int i = panel_find_shortcut(entries, code);
        ASSERT_GE(i, 0) << id;
        EXPECT_EQ(entries[static_cast<size_t>(i)].control.id, id);
    }
}

} // namespace

namespace {

// The fuzz seeds as ordinary inputs: reading a seed as a file gives what parsing its text gives.
TEST(LanguageFileFuzzSeeds, FileReadsLikeText)
{
    const fs::path corpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/language_file";
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no seed corpus";
    int seeds = 0;
    for (const auto& seed : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(seed.path().filename().string());
        std::ifstream in(seed.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const auto parsed = language_parse(text.str());
        language_load(seed.path().string());
        ASSERT_EQ(panel_entries().size(), parsed.size());
        for (size_t i = 0; i < parsed.size(); ++i) {
            EXPECT_EQ(panel_entries()[i].control.key, parsed[i].control.key);
            EXPECT_EQ(panel_entries()[i].caption, parsed[i].caption);
            EXPECT_EQ(panel_entries()[i].control.shortcut, parsed[i].control.shortcut);
        }
        ++seeds;
    }
    panel_entries_clear();
    EXPECT_GE(seeds, 3);
}

} // namespace
