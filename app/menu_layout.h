// The window's menu bar as a table: which commands each menu holds, in which order, between which
// separators. Captions and shortcuts are not repeated here: a panel command shows the caption and
// shortcut the language file gives its panel control, a tree command the text of the tree's
// context menu, and the rest a text of the catalogue.
#pragma once

#include "app/command_ids.h"
#include "app/language_file.h"

#include <span>
#include <string>
#include <string_view>

enum class MenuSource {
    Separator,
    Panel,      // a control of the panel: its caption and shortcut
    Catalogue,  // a command without a panel control: the catalogue text `text_key`
    TreeItem,   // acts on the tree's current item, as that item's context menu does
    Views,      // one entry per view of the tab row
};

struct MenuEntry {
    MenuSource source = MenuSource::Separator;
    CommandId id = CommandId::FileNew;
    // The catalogue text of a Catalogue entry, and of a TreeItem entry the current item has not.
    std::string_view text_key;
    // A shortcut code the language file cannot write (two modifiers): used when no panel
    // control has the command's own.
    int fixed_shortcut = 0;
    // A TreeItem entry stands for whichever of these commands the current item's menu holds
    // ("Delete" is a different command for a sample, a standard, a spectrum, a recipe).
    std::span<const CommandId> tree_commands;
};

struct MenuDefinition {
    std::string_view title_key;  // the catalogue text of the menu's title
    std::span<const MenuEntry> entries;
};

// The menus from left to right.
std::span<const MenuDefinition> menu_layout();

// The panel control of command `id` in `panel` (the loaded language file), or nullptr when the
// panel does not show it.
const PanelEntry* menu_panel_entry(std::span<const PanelEntry> panel, CommandId id);

// The caption of an entry: the panel control's caption, or the catalogue text. Empty for a panel
// command the language file leaves out (the menu leaves it out too).
std::u16string menu_caption(const MenuEntry& entry, std::span<const PanelEntry> panel);

// The shortcut code an entry shows: the panel control's, else the fixed one; 0 for none.
int menu_shortcut(const MenuEntry& entry, std::span<const PanelEntry> panel);
