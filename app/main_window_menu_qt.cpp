// The main window's menu bar, built from the menu layout table: panel commands with the panel's
// captions, the Edit menu's entries acting on the tree's current item, and the views.
#include "app/main_window_qt.h"

#include "app/command_panel.h"
#include "app/control_catalogue.h"
#include "app/language_file.h"
#include "app/menu_layout.h"
#include "app/tab_row_qt.h"
#include "app/tree_adapter_qt.h"
#include "app/tree_menu.h"
#include "base/text_catalogue.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace {

QString qt_text(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The key sequence of a shortcut code (virtual-key code plus the Shift, Ctrl and Alt flags); an
// empty sequence for a key Qt does not name the same way.
QKeySequence key_sequence(int code)
{
    const int vk = code & 0xFF;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    if (vk >= 'A' && vk <= 'Z')
        key = Qt::Key_A + (vk - 'A');
    else if (vk >= '0' && vk <= '9')
        key = Qt::Key_0 + (vk - '0');
    else if (vk >= 96 && vk <= 105)
        key = Qt::Key_0 + (vk - 96), modifiers |= Qt::KeypadModifier;
    else if (vk >= 0x70 && vk <= 0x87)
        key = Qt::Key_F1 + (vk - 0x70);
    else {
        constexpr std::pair<int, int> keys[] = {
            {8, Qt::Key_Backspace}, {9, Qt::Key_Tab},       {13, Qt::Key_Return}, {27, Qt::Key_Escape},
            {32, Qt::Key_Space},    {33, Qt::Key_PageUp},   {34, Qt::Key_PageDown}, {35, Qt::Key_End},
            {36, Qt::Key_Home},     {37, Qt::Key_Left},     {38, Qt::Key_Up},     {39, Qt::Key_Right},
            {40, Qt::Key_Down},     {45, Qt::Key_Insert},   {46, Qt::Key_Delete},
        };
        for (const auto& [v, k] : keys)
            if (v == vk)
                key = k;
    }
    if (key == 0)
        return {};
    if (code & kShortcutShift)
        modifiers |= Qt::ShiftModifier;
    if (code & kShortcutCtrl)
        modifiers |= Qt::ControlModifier;
    if (code & kShortcutAlt)
        modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

} // namespace

void MainWindow::build_menus()
{
    // Built again when the panel is placed: the old menus go with their entries.
    const QList<QMenu*> old = menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    menuBar()->clear();
    qDeleteAll(old);
    menu_actions_.clear();
    const std::span<const PanelEntry> panel = panel_entries();
    for (const MenuDefinition& def : menu_layout()) {
        QMenu* menu = menuBar()->addMenu(qt_text(text16(def.title_key)));
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::update_menus);
        for (const MenuEntry& entry : def.entries) {
            switch (entry.source) {
            case MenuSource::Separator:
                menu->addSeparator();
                continue;
            case MenuSource::Views:
                connect(menu, &QMenu::aboutToShow, this, [this, menu] { fill_view_menu(menu); });
                fill_view_menu(menu);
                continue;
            case MenuSource::Panel:
            case MenuSource::Catalogue:
            case MenuSource::TreeItem:
                break;
            }
            const std::u16string caption = menu_caption(entry, panel);
            if (caption.empty())
                continue;  // the language file leaves the control out of the panel
            QAction* action = menu->addAction(qt_text(caption));
            action->setData(command_int(entry.id));
            const PanelEntry* control = entry.source == MenuSource::Panel ? menu_panel_entry(panel, entry.id) : nullptr;
            if (control && control->control.shortcut != 0) {
                // The panel control's key is the keyboard hook's: the menu only names it, so the
                // key runs the command once.
                if (const QKeySequence keys = key_sequence(control->control.shortcut); !keys.isEmpty())
                    action->setText(action->text() + u'\t' + keys.toString(QKeySequence::NativeText));
            } else if (entry.fixed_shortcut != 0 && panel_find_shortcut(panel, entry.fixed_shortcut) < 0) {
                // A key the language file cannot give a panel control (two modifiers), or one no
                // control has taken, is the entry's own.
                action->setShortcut(key_sequence(entry.fixed_shortcut));
            }
            const bool tree_entry = entry.source == MenuSource::TreeItem;
            connect(action, &QAction::triggered, this, [this, action, tree_entry] {
                if (tree_entry) {
                    // The entry acts on the current item as its context menu would.
                    const QTreeWidgetItem* item = tree_->currentItem();
                    set_context_node(item ? TreeAdapter::node_of(item) : nullptr);
                    update_menus();
                    if (!action->isEnabled())
                        return;
                }
                on_command(action->data().toInt());
            });
            menu_actions_.push_back({action, &entry});
        }
    }
    update_menus();
}

void MainWindow::fill_view_menu(QMenu* menu)
{
    // The view entries follow the tab row, which changes with the "Terminal" setting.
    qDeleteAll(menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    for (QAction* a : menu->actions())
        if (a->property("view").isValid())
            delete a;
    auto* group = new QActionGroup(menu);
    for (ViewKind kind : tabs_->listed()) {
        QAction* a = menu->addAction(qt_text(view_caption(kind)));
        a->setProperty("view", static_cast<int>(kind));
        a->setCheckable(true);
        a->setChecked(tabs_->active() == kind);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, kind] { tabs_->activate(kind); });
    }
}

void MainWindow::update_menus()
{
    const QTreeWidgetItem* item = tree_->currentItem();
    const NodeHeader* node = item ? TreeAdapter::node_of(item) : nullptr;
    const std::vector<MenuItem> tree_items = node ? tree_menu(document_.collections(), node) : std::vector<MenuItem>{};
    for (const MenuActionEntry& m : menu_actions_) {
        const MenuEntry& entry = *m.entry;
        switch (entry.source) {
        case MenuSource::Panel:
            m.action->setEnabled(!panel_ || panel_->enabled(command_int(entry.id)));
            break;
        case MenuSource::Catalogue:
            // Undo stays available (its key with it); with nothing to undo it says so.
            m.action->setEnabled(true);
            break;
        case MenuSource::TreeItem: {
            // The current item's own command and caption ("Delete" of a spectrum is DeleteSpectrum).
            const auto found = std::find_if(tree_items.begin(), tree_items.end(), [&](const MenuItem& i) {
                return std::find(entry.tree_commands.begin(), entry.tree_commands.end(),
                                 static_cast<CommandId>(i.id)) != entry.tree_commands.end();
            });
            if (found != tree_items.end()) {
                m.action->setData(found->id);
                m.action->setText(qt_text(found->text));
                m.action->setEnabled(found->enabled);
            } else {
                m.action->setData(command_int(entry.id));
                m.action->setText(qt_text(text16(entry.text_key)));
                m.action->setEnabled(false);
            }
            break;
        }
        case MenuSource::Separator:
        case MenuSource::Views:
            break;
        }
    }
}

QAction* MainWindow::menu_action(CommandId id) const
{
    for (const MenuActionEntry& m : menu_actions_)
        if (m.action->data().toInt() == command_int(id))
            return m.action;
    return nullptr;
}
