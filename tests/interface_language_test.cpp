// The interface language: the text catalogue, the language files shipped for Russian and English,
// the "Language" setting and its choice at a first start.
#include "app/language_file.h"
#include "app/startup.h"
#include "base/encoding.h"
#include "base/log.h"
#include "base/recording_host.h"
#include "base/settings.h"
#include "base/settings_store.h"
#include "base/text_catalogue.h"
#include "display/view_table.h"
#include "values/value_catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

const PanelEntry* entry_of(std::span<const PanelEntry> entries, std::u16string_view key)
{
    for (const PanelEntry& e : entries)
        if (e.control.key == key)
            return &e;
    return nullptr;
}

// Restores the process-wide language and catalogue a test changes.
class InterfaceLanguage : public ::testing::Test {
protected:
    void TearDown() override
    {
        text_language_set(Language::Russian);
        text_catalogue_clear();
        panel_entries_clear();
    }
};

} // namespace

TEST(LanguageChoice, LocaleVariablesRankAsTheCLibraryRanksThem)
{
    struct Case {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        Language expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "ru_RU.UTF-8", Language::Russian},
        {nullptr, nullptr, "en_GB.UTF-8", Language::English},
        {nullptr, nullptr, nullptr, Language::English},          // no locale at all
        {"", "", "", Language::English},                         // empty values count as unset
        {nullptr, "ru_UA.UTF-8", "en_US.UTF-8", Language::Russian},
        {"de_DE.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", Language::English},  // LC_ALL wins
        {"", "", "ru", Language::Russian},
        {nullptr, nullptr, "C.UTF-8", Language::English},
        {nullptr, nullptr, "rw_RW", Language::English},  // only "ru" is Russian
    };
    for (const Case& c : cases)
        EXPECT_EQ(language_from_locale(c.lc_all, c.lc_messages, c.lang), c.expected)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
            << (c.lang ? c.lang : "-");
    EXPECT_EQ(language_from_code("en"), Language::English);
    EXPECT_EQ(language_from_code("ru"), Language::Russian);
    EXPECT_EQ(language_from_code(""), Language::Russian);
    EXPECT_EQ(language_code(Language::English), "en");
}

TEST_F(InterfaceLanguage, TranslationAppliesOnlyInEnglishAndFallsBackToRussian)
{
    const int taken = text_catalogue_load("; a comment\n"
                                          "&TreeSamples    Samples   # the root\n"
                                          "&StandardNotFoundGeometry Not found\\nCheck it\r\n"
                                          "&NoSuchKey      Ignored\n"
                                          "&TreeStandards\n"        // no text: stays Russian
                                          "@TreeSamples    Panel line, not a text\n");
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(text("TreeSamples"), "Образцы");  // still Russian
    text_language_set(Language::English);
    EXPECT_EQ(text("TreeSamples"), "Samples");
    EXPECT_EQ(text("StandardNotFoundGeometry"), "Not found\nCheck it");
    EXPECT_EQ(text("TreeStandards"), "Эталоны");
    EXPECT_EQ(text("NoSuchKey"), "");
    const std::vector<std::string_view> missing = text_keys_untranslated();
    EXPECT_NE(std::find(missing.begin(), missing.end(), "TreeStandards"), missing.end());
    EXPECT_EQ(std::find(missing.begin(), missing.end(), "TreeSamples"), missing.end());
}

TEST(LanguageFileEncoding, StatedEncodingLine)
{
    EXPECT_TRUE(language_file_is_utf8("; comment\n; encoding: UTF-8\n@File File\n"));
    EXPECT_TRUE(language_file_is_utf8(";Encoding:utf8\r\n"));
    EXPECT_FALSE(language_file_is_utf8("@File File\n"));
    EXPECT_FALSE(language_file_is_utf8("; encoding: CP1251\n"));
    EXPECT_FALSE(language_file_is_utf8("@File encoding: UTF-8\n"));  // a caption, not a statement
}

TEST_F(InterfaceLanguage, UtfEightFileGivesUtfEightCaptionsAndCodePageFileStaysCodePage)
{
    const fs::path dir = fs::temp_directory_path() / ("tintrack-lang-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        std::ofstream(dir / "u.lng", std::ios::binary) << "; encoding: UTF-8\n@DevMeas  Измерить  $F5\n";
        std::ofstream(dir / "c.lng", std::ios::binary) << "@DevMeas  \xC8\xE7\xEC\xE5\xF0\xE8\xF2\xFC  $F5\n";
    }
    for (const char* name : {"u.lng", "c.lng"}) {
        language_load((dir / name).string());
        ASSERT_EQ(panel_entries().size(), 1u) << name;
        EXPECT_EQ(panel_entries()[0].caption, u"Измерить") << name;
        EXPECT_EQ(panel_entries()[0].control.shortcut, 0x74) << name;
    }
    fs::remove_all(dir);
}

// The shipped files: Russian and English name the same panel controls, with the same shortcuts,
// and English gives every text of the catalogue.
TEST_F(InterfaceLanguage, ShippedEnglishFileIsCompleteAndMatchesTheRussianPanel)
{
    const std::string bin = TINTRACK_BIN_DIR;
    language_load(bin + "/default.lng");
    const std::vector<PanelEntry> russian(panel_entries().begin(), panel_entries().end());
    language_load(bin + "/english.lng");
    const std::vector<PanelEntry> english(panel_entries().begin(), panel_entries().end());

    EXPECT_TRUE(language_file_is_utf8(read_file(bin + "/english.lng")));
    EXPECT_FALSE(language_file_is_utf8(read_file(bin + "/default.lng")));
    // default.lng stays code page 1251: every byte converts and comes back unchanged.
    const std::string cp = read_file(bin + "/default.lng");
    EXPECT_EQ(utf16_to_cp1251(cp1251_to_utf16(cp)), cp);

    ASSERT_EQ(russian.size(), english.size());
    for (size_t i = 0; i < russian.size(); ++i) {
        const std::string key = utf16_to_utf8(russian[i].control.key);
        EXPECT_EQ(russian[i].control.key, english[i].control.key) << i;
        EXPECT_EQ(russian[i].control.shortcut, english[i].control.shortcut) << key;
        EXPECT_EQ(russian[i].caption.empty(), english[i].caption.empty()) << key;
        // No Cyrillic caption is left in the English panel.
        for (char16_t c : english[i].caption)
            EXPECT_FALSE(c >= 0x400 && c <= 0x4FF) << key;
    }
    ASSERT_NE(entry_of(english, u"@SetLang"), nullptr);
    EXPECT_EQ(entry_of(english, u"@DevMeas")->caption, u"Measure");

    const std::vector<std::string_view> missing = text_keys_untranslated();
    EXPECT_TRUE(missing.empty()) << "first untranslated: " << (missing.empty() ? "" : missing[0]);
    text_language_set(Language::English);
    const std::vector<std::string_view> captions = value_captions_untranslated();
    EXPECT_TRUE(captions.empty()) << "first untranslated value: " << (captions.empty() ? "" : captions[0]);
    // Value captions follow the language; a caption of a value set still wins.
    ValueEntry& row = value_catalogue()[value_row_by_key("SWL_Wavelength")];
    EXPECT_EQ(value_caption(row), u"SWL λ, nm");
    text_language_set(Language::Russian);
    EXPECT_EQ(value_caption(row), u"SWL λ, нм");
}

TEST_F(InterfaceLanguage, TabCaptionsFollowTheLanguageWhileTheStoredNameStays)
{
    text_catalogue_load("&TabMeasurements Measurements\n");
    EXPECT_EQ(view_caption(ViewKind::Measurements), u"Измерения");
    text_language_set(Language::English);
    EXPECT_EQ(view_caption(ViewKind::Measurements), u"Measurements");
    EXPECT_EQ(view_caption(ViewKind::Recipes), u"Рецептуры");  // not given: Russian
    EXPECT_EQ(view_caption(ViewKind::Qc), u"QC");
    EXPECT_EQ(view_name(ViewKind::Measurements), u"Измерения");  // what "View mode" stores
}
