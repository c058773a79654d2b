// The menu bar's table: every entry names a command the window knows, with a caption in Russian
// and English from the shipped language files, each command once; and the keys the menus name.
#include "app/control_catalogue.h"
#include "app/language_file.h"
#include "app/menu_layout.h"
#include "base/text_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class MenuLayout : public ::testing::Test {
protected:
    void TearDown() override
    {
        text_language_set(Language::Russian);
        text_catalogue_clear();
        panel_entries_clear();
    }
    // Loads a shipped language file as the program does at start.
    static void load(Language language)
    {
        text_language_set(language);
        language_load(std::string(TINTRACK_BIN_DIR) + "/" + language_file_name(language));
    }
};

TEST_F(MenuLayout, EveryEntryHasACaptionInBothLanguagesAndEachCommandIsListedOnce)
{
    struct Titles {
        Language language;
        std::vector<std::string> titles;
    } cases[] = {
        {Language::Russian, {"Файл", "Правка", "Вид", "Прибор", "Сценарии", "Справка"}},
        {Language::English, {"File", "Edit", "View", "Instrument", "Scripts", "Help"}},
    };
    for (const Titles& c : cases) {
        load(c.language);
        SCOPED_TRACE(language_file_name(c.language));
        std::vector<std::string> titles;
        std::set<int> seen;
        for (const MenuDefinition& menu : menu_layout()) {
            titles.emplace_back(text(menu.title_key));
            EXPECT_TRUE(c.language == Language::Russian || !text_translation(menu.title_key).empty())
                << menu.title_key;
            for (const MenuEntry& e : menu.entries) {
                if (e.source == MenuSource::Separator || e.source == MenuSource::Views)
                    continue;
                const int id = command_int(e.id);
                EXPECT_TRUE(seen.insert(id).second) << id << " listed twice";
                EXPECT_FALSE(menu_caption(e, panel_entries()).empty()) << id;
                if (e.source == MenuSource::Panel) {
                    // A command of the panel is one of its buttons, which the shipped file shows.
                    const CatalogueEntry* control = nullptr;
                    for (const CatalogueEntry& ce : control_catalogue())
                        if (ce.id == id)
                            control = &ce;
                    ASSERT_NE(control, nullptr) << id;
                    EXPECT_EQ(control->control_class, ControlClass::OmniButton) << id;
                    EXPECT_NE(menu_panel_entry(panel_entries(), e.id), nullptr) << id;
                } else {
                    EXPECT_TRUE(c.language == Language::Russian || !text_translation(e.text_key).empty())
                        << e.text_key;
                    for (CommandId alternative : e.tree_commands)
                        EXPECT_TRUE(alternative == e.id || seen.insert(command_int(alternative)).second)
                            << command_int(alternative) << " listed twice";
                }
            }
        }
        EXPECT_EQ(titles, c.titles);
    }
}

// The first menu entries of File and Edit with their keys, in both languages: Save is the panel's
// Ctrl+S, Save as and Undo carry keys the language file cannot give a control (two modifiers).
TEST_F(MenuLayout, SaveSaveAsAndUndoKeys)
{
    struct Case {
        Language language;
        CommandId id;
        std::u16string caption;
        int shortcut;
    } cases[] = {
        {Language::Russian, CommandId::FileSave, u"Сохранить", kShortcutCtrl | 'S'},
        {Language::Russian, CommandId::FileSaveAll, u"Сохранить как...", kShortcutCtrl | kShortcutShift | 'S'},
        {Language::Russian, CommandId::EditUndo, u"Отменить", kShortcutCtrl | 'Z'},
        {Language::Russian, CommandId::Help, u"Справка", 0x70},
        {Language::English, CommandId::FileSave, u"Save", kShortcutCtrl | 'S'},
        {Language::English, CommandId::FileSaveAll, u"Save as...", kShortcutCtrl | kShortcutShift | 'S'},
        {Language::English, CommandId::EditUndo, u"Undo", kShortcutCtrl | 'Z'},
        {Language::English, CommandId::About, u"About...", 0},
    };
    for (const Case& c : cases) {
        load(c.language);
        const MenuEntry* found = nullptr;
        for (const MenuDefinition& menu : menu_layout())
            for (const MenuEntry& e : menu.entries)
                if (e.source != MenuSource::Separator && e.source != MenuSource::Views && e.id == c.id)
                    found = &e;
        ASSERT_NE(found, nullptr) << command_int(c.id);
        EXPECT_EQ(menu_caption(*found, panel_entries()), c.caption) << command_int(c.id);
        EXPECT_EQ(menu_shortcut(*found, panel_entries()), c.shortcut) << command_int(c.id);
    }
    // Undo is the Edit menu's first entry.
    ASSERT_GE(menu_layout().size(), 2u);
    EXPECT_EQ(menu_layout()[1].entries.front().id, CommandId::EditUndo);
}

// A panel command the language file leaves out is left out of the menu too.
TEST_F(MenuLayout, PanelCommandWithoutControlHasNoCaption)
{
    const std::vector<PanelEntry> panel = language_parse("@FlOpen Open... $Ctrl+o\n");
    const MenuEntry open{MenuSource::Panel, CommandId::FileOpen, {}, 0, {}};
    const MenuEntry add{MenuSource::Panel, CommandId::FileAdd, {}, 0, {}};
    EXPECT_EQ(menu_caption(open, panel), u"Open...");
    EXPECT_EQ(menu_shortcut(open, panel), kShortcutCtrl | 'O');
    EXPECT_TRUE(menu_caption(add, panel).empty());
}

} // namespace
