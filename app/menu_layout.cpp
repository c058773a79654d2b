#include "app/menu_layout.h"

#include "base/encoding.h"
#include "base/text_catalogue.h"

#include <array>

namespace {

using Id = CommandId;

constexpr MenuEntry separator() { return {}; }
constexpr MenuEntry panel(Id id, int fixed_shortcut = 0)
{
    return {MenuSource::Panel, id, {}, fixed_shortcut, {}};
}
constexpr MenuEntry catalogue(Id id, std::string_view key, int fixed_shortcut = 0)
{
    return {MenuSource::Catalogue, id, key, fixed_shortcut, {}};
}
// Stands for the views of the tab row, one checkable entry each; its command id is not used.
constexpr MenuEntry views()
{
    return {MenuSource::Views, Id::FileNew, {}, 0, {}};
}
constexpr MenuEntry tree(std::span<const Id> ids, std::string_view key)
{
    return {MenuSource::TreeItem, ids.front(), key, 0, ids};
}

constexpr int kCtrlShiftS = kShortcutCtrl | kShortcutShift | 'S';
constexpr int kCtrlZ = kShortcutCtrl | 'Z';

constexpr std::array kRenameIds{Id::Rename};
constexpr std::array kPropertiesIds{Id::MeasurementProperties, Id::SpectrumProperties};
constexpr std::array kCopyIds{Id::CopySpectrum};
constexpr std::array kDeleteIds{Id::DeleteSample, Id::DeleteStandard, Id::DeleteSpectrum, Id::DeleteRecipe,
                                Id::DeleteColorantsDatabase};

constexpr std::array kFile{
    panel(Id::FileNew),
    panel(Id::FileOpen),
    panel(Id::FileAdd),
    separator(),
    panel(Id::FileSave),
    panel(Id::FileSaveAll, kCtrlShiftS),
    panel(Id::FileSaveStandards),
    panel(Id::FileSaveSamples),
    separator(),
    panel(Id::FileSaveResults),
    panel(Id::FileSaveResultsTable),
    panel(Id::FileSaveReportPdf),
    panel(Id::FilePrintReport),
    separator(),
    catalogue(Id::FileLibrary, "MenuBarLibrary"),
};

constexpr std::array kEdit{
    catalogue(Id::EditUndo, "MenuBarUndo", kCtrlZ),
    separator(),
    tree(kCopyIds, "MenuCopy"),
    tree(kRenameIds, "MenuRename"),
    tree(kPropertiesIds, "MenuProperties"),
    separator(),
    tree(kDeleteIds, "MenuDelete"),
};

constexpr std::array kView{views()};

constexpr std::array kInstrument{
    panel(Id::DeviceConnect),
    panel(Id::DeviceDisconnect),
    separator(),
    panel(Id::DeviceCalibrate),
    panel(Id::DeviceMeasure),
};

constexpr std::array kScripts{
    panel(Id::ScriptRun),
    panel(Id::ScriptCancel),
};

constexpr std::array kHelp{
    panel(Id::Help),
    panel(Id::About),
};

constexpr std::array kMenus{
    MenuDefinition{"MenuBarFile", kFile},
    MenuDefinition{"MenuBarEdit", kEdit},
    MenuDefinition{"MenuBarView", kView},
    MenuDefinition{"MenuBarInstrument", kInstrument},
    MenuDefinition{"MenuBarScripts", kScripts},
    MenuDefinition{"MenuBarHelp", kHelp},
};

} // namespace

std::span<const MenuDefinition> menu_layout()
{
    return kMenus;
}

const PanelEntry* menu_panel_entry(std::span<const PanelEntry> panel, CommandId id)
{
    for (const PanelEntry& e : panel)
        if (e.control.id == command_int(id))
            return &e;
    return nullptr;
}

std::u16string menu_caption(const MenuEntry& entry, std::span<const PanelEntry> panel)
{
    switch (entry.source) {
    case MenuSource::Panel:
        if (const PanelEntry* e = menu_panel_entry(panel, entry.id))
            return e->caption;
        return {};
    case MenuSource::Catalogue:
    case MenuSource::TreeItem:
        return utf8_to_utf16(text(entry.text_key));
    case MenuSource::Separator:
    case MenuSource::Views:
        break;
    }
    return {};
}

int menu_shortcut(const MenuEntry& entry, std::span<const PanelEntry> panel)
{
    if (entry.source == MenuSource::Panel)
        if (const PanelEntry* e = menu_panel_entry(panel, entry.id); e && e->control.shortcut != 0)
            return e->control.shortcut;
    return entry.fixed_shortcut;
}
