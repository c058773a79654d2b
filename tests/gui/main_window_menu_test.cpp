// The main window's menu bar and the Save command, driven as an operator does: menu entries
// triggered, keys pressed through the panel's keyboard hook, the file dialogs answered by a
// recording chooser; Help without a viewer and the About box.
#include "../cxf_fixture.h"
#include "../exp_builder.h"
#include "../process_state.h"

#include "app/command_ids.h"
#include "app/control_panel_qt.h"
#include "app/file_chooser.h"
#include "app/keyboard_hook_qt.h"
#include "app/language_file.h"
#include "app/main_window_qt.h"
#include "app/tab_row_qt.h"
#include "app/tree_adapter_qt.h"
#include "base/fixed_text.h"
#include "base/paths.h"
#include "base/settings_store.h"
#include "base/text_catalogue.h"
#include "collections/collections.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// File dialogs that count how often they were asked; an empty queue cancels.
class CountingChooser : public FileChooser {
public:
    std::optional<std::string> open_file(std::span<const FileFilter>, int, const std::string&) override
    {
        ++opened;
        return std::nullopt;
    }
    std::optional<SaveChoice> save_file(std::span<const FileFilter>, int, const std::string&) override
    {
        ++asked_save;
        if (saves.empty())
            return std::nullopt;
        SaveChoice c = saves.front();
        saves.pop_front();
        return c;
    }
    std::deque<SaveChoice> saves;
    int opened = 0;
    int asked_save = 0;
};

class MainWindowMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        fs::remove(settings_store_path(), ec);
        folder_ = fs::temp_directory_path() / ("tintrack-menu-" + std::to_string(::getpid()));
        fs::remove_all(folder_, ec);
        fs::create_directories(folder_);
        copy_text(settings().read_path, std::string_view(folder_.string()));
        copy_text(settings().write_path, std::string_view(folder_.string()));
        // The window as the program builds it: the Russian panel with its keyboard hook.
        language_load(std::string(TINTRACK_BIN_DIR) + "/default.lng");
        window_ = std::make_unique<MainWindow>(nullptr, nullptr, MainWindowOptions{.driver_folder = TINTRACK_BIN_DIR});
        panel_ = new ControlPanel(panel_entries());
        window_->set_panel(panel_, panel_);
        QObject::connect(panel_, &ControlPanel::command, window_.get(), &MainWindow::on_command);
        hook_ = std::make_unique<KeyboardHook>(*panel_);
        hook_->install();
        window_->set_file_chooser(&chooser_);
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void TearDown() override
    {
        hook_.reset();
        window_.reset();
        panel_entries_clear();
        text_catalogue_clear();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    Measurement* add(MeasurementKind kind, std::string_view name, Measurement* linked = nullptr)
    {
        MeasurementPtr t = measurement_new(kind);
        set_name(t->header.name, u16(name));
        set_grid(*t, {.first = 400, .last = 700, .step = 10});
        Measurement* m = lists().create_measurement(t.get(), kind, linked);
        SpectrumRecord* s = lists().add_spectrum(*m, -1, nullptr);
        for (int i = 0; i < 31; ++i)
            s->values[i] = 0.3 + 0.005 * i;
        s->point_count = 31;
        lists().mark_modified();
        return m;
    }
    // A CxF file of the program holding one standard, written through Save as with `filter`.
    std::string cxf_file(const char* file, const char* standard, int filter)
    {
        add(MeasurementKind::Standard, standard);
        const std::string path = (folder_ / file).string();
        chooser_.saves.push_back({path, filter});
        window_->on_command(command_int(CommandId::FileSaveAll));
        lists().clear_all();
        return path;
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers) { QTest::keyClick(window_.get(), k, modifiers); }
    QStringList menu_titles() const
    {
        QStringList out;
        for (QAction* a : window_->menuBar()->actions())
            out << a->text();
        return out;
    }
    std::string last_box() const
    {
        const auto b = host_.boxes();
        return b.empty() ? std::string() : b.back().text;
    }

    // The window's document's lists.
    Collections& lists() const { return window_->document().collections(); }

    ScopedColourState colour_{true};
    ScopedSettings settings_;
    ScopedValueCatalogue catalogue_;
    ScopedRecordingHost host_;
    fs::path folder_;
    CountingChooser chooser_;
    std::unique_ptr<MainWindow> window_;
    ControlPanel* panel_ = nullptr;  // owned by the window's tool window
    std::unique_ptr<KeyboardHook> hook_;
};

TEST_F(MainWindowMenu, MenusRunThePanelsCommandsAndEachKeyRunsItOnce)
{
    EXPECT_EQ(menu_titles(), (QStringList{"Файл", "Правка", "Вид", "Прибор", "Сценарии", "Справка"}));

    // The entry has the panel's caption and names its key; triggering it runs the command.
    QAction* open = window_->menu_action(CommandId::FileOpen);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("Открыть...\tCtrl+O"));
    open->trigger();
    EXPECT_EQ(chooser_.opened, 1);

    // Keys run their command once: the panel's key (the menu only names it) and the menu's own.
    key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(chooser_.opened, 2);
    key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(chooser_.asked_save, 1);
    key(Qt::Key_S, Qt::ControlModifier);  // Save of a new document asks as Save as does
    EXPECT_EQ(chooser_.asked_save, 2);

    // Entries grey as the panel's controls do.
    window_->update_menus();
    ASSERT_NE(window_->menu_action(CommandId::DeviceDisconnect), nullptr);
    EXPECT_FALSE(window_->menu_action(CommandId::DeviceDisconnect)->isEnabled());
    EXPECT_TRUE(window_->menu_action(CommandId::DeviceConnect)->isEnabled());
    panel_->set_enabled(command_int(CommandId::DeviceDisconnect), true);
    window_->update_menus();
    EXPECT_TRUE(window_->menu_action(CommandId::DeviceDisconnect)->isEnabled());

    // Undo leads the Edit menu with Ctrl+Z, grey while nothing handles it.
    QAction* undo = window_->menu_action(CommandId::EditUndo);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("Отменить"));
    EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QMenu* edit = window_->menuBar()->actions().at(1)->menu();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->actions().front(), undo);
}

TEST_F(MainWindowMenu, ViewMenuSwitchesTheViewsAndEditActsOnTheCurrentItem)
{
    QMenu* view = window_->menuBar()->actions().at(2)->menu();
    ASSERT_NE(view, nullptr);
    emit view->aboutToShow();
    const std::vector<ViewKind>& listed = window_->tab_row()->listed();
    ASSERT_EQ(view->actions().size(), static_cast<qsizetype>(listed.size()));
    ASSERT_GE(listed.size(), 2u);
    const ViewKind other = window_->tab_row()->active() == listed[0] ? listed[1] : listed[0];
    view->actions().at(other == listed[0] ? 0 : 1)->trigger();
    EXPECT_EQ(window_->tab_row()->active(), other);

    // Edit → Copy copies the current spectrum, as its context menu's Copy does; with no item
    // the tree entries are grey.
    Measurement* standard = add(MeasurementKind::Standard, "Std");
    window_->tree()->setCurrentItem(nullptr);
    window_->update_menus();
    ASSERT_NE(window_->menu_action(CommandId::CopySpectrum), nullptr);
    EXPECT_FALSE(window_->menu_action(CommandId::CopySpectrum)->isEnabled());
    QGuiApplication::clipboard()->clear();
    window_->tree()->setCurrentItem(TreeAdapter::item_of(standard->spectra[0]->header));
    window_->update_menus();
    EXPECT_TRUE(window_->menu_action(CommandId::CopySpectrum)->isEnabled());
    window_->menu_action(CommandId::CopySpectrum)->trigger();
    EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
    // Delete of a spectrum is that item's own command, with its context menu's caption.
    QAction* remove = window_->menu_action(CommandId::DeleteSpectrum);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("Удалить"));
}

TEST_F(MainWindowMenu, SaveWritesTheDocumentToItsOwnFileWithoutAsking)
{
    const std::string doc = cxf_file("doc.cxf", "Red", 2);  // CxF 3
    const std::string other = cxf_file("other.cxf", "Blue", 1);
    ASSERT_EQ(window_->open_path(doc, false), 0);
    add(MeasurementKind::Sample, "Later");
    const int asked = chooser_.asked_save;
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(chooser_.asked_save, asked);
    std::string text = read_file(doc);
    EXPECT_NE(text.find("Later"), std::string::npos);
    EXPECT_NE(text.find("CxF3"), std::string::npos);  // saved in the version it was read in
    EXPECT_FALSE(lists().modified());
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("doc.cxf - Tintrack"));

    // A file added to the document joins it; Save still writes the document's own file.
    const std::string other_before = read_file(other);
    ASSERT_EQ(window_->open_path(other, true), 0);
    window_->menu_action(CommandId::FileSave)->trigger();
    EXPECT_EQ(chooser_.asked_save, asked);
    EXPECT_NE(read_file(doc).find("Blue"), std::string::npos);
    EXPECT_EQ(read_file(other), other_before);

    // Save as asks, and its file is the document's from then on (here a CxF 2 file).
    chooser_.saves.push_back({(folder_ / "copy").string(), 1});
    key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(chooser_.asked_save, asked + 1);
    add(MeasurementKind::Sample, "Latest");
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(chooser_.asked_save, asked + 1);
    text = read_file(folder_ / "copy.cxf");
    EXPECT_NE(text.find("Latest"), std::string::npos);
    EXPECT_EQ(text.find("CxF3"), std::string::npos);
    EXPECT_EQ(read_file(doc).find("Latest"), std::string::npos);

    // Saving a part (the standards) elsewhere leaves the document its own file: Save still writes
    // the whole document there without asking.
    chooser_.saves.push_back({(folder_ / "part").string(), 1});
    add(MeasurementKind::Sample, "After part");
    window_->on_command(command_int(CommandId::FileSaveStandards));
    EXPECT_EQ(read_file(folder_ / "part.cxf").find("After part"), std::string::npos);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(chooser_.asked_save, asked + 2);
    EXPECT_NE(read_file(folder_ / "copy.cxf").find("After part"), std::string::npos);
}

TEST_F(MainWindowMenu, SaveOfADocumentReadFromAFormatNotWrittenAsks)
{
    exp_build::Blueprint b;
    std::vector<float> spectrum(40, 20.0f);
    b.records = {exp_build::record("Lot 7", spectrum, "R-IEL", "W1/100")};
    const exp_build::Bytes bytes = exp_build::file(b);
    const fs::path exp = folder_ / "lot.exp";
    write_file(exp, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ASSERT_EQ(window_->open_path(exp.string(), false), 0);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("lot.exp - Tintrack"));
    const auto before = fs::last_write_time(exp);
    chooser_.saves.push_back({(folder_ / "lot").string(), 1});
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(chooser_.asked_save, 1);
    EXPECT_EQ(fs::last_write_time(exp), before);
    EXPECT_NE(read_file(folder_ / "lot.cxf").find("Lot 7"), std::string::npos);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("lot.cxf - Tintrack"));
}

TEST_F(MainWindowMenu, HelpNamesTheManualWhenNoViewerOpensItAndAboutNamesTheVersion)
{
    std::string asked;
    window_->set_manual_opener([&](const std::string& path) {
        asked = path;
        return false;
    });
    key(Qt::Key_F1, Qt::NoModifier);
    const std::string manual = window_->manual_path();
    if (fs::exists(manual)) {
        EXPECT_EQ(asked, manual);
        EXPECT_EQ(last_box(), std::string(text("HelpNoViewer")) + "\n" + manual);
    } else {
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(last_box(), std::string(text("HelpNotFound")) + "\n" + manual);
    }
    EXPECT_EQ(fs::path(manual).filename(), "Tintrack.html");  // Russian
    // The English interface opens the English manual shipped beside the Russian one.
    text_language_set(Language::English);
    asked.clear();
    key(Qt::Key_F1, Qt::NoModifier);
    text_language_set(Language::Russian);
    EXPECT_EQ(fs::path(asked).filename(), "Tintrack.en.html");

    QString about;
    QTimer::singleShot(0, [&about] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            about = box->windowTitle() + u'\n' + box->text();
            box->accept();
        }
    });
    window_->menu_action(CommandId::About)->trigger();
    EXPECT_TRUE(about.startsWith(QStringLiteral("О программе Tintrack\n"))) << about.toStdString();
    EXPECT_TRUE(about.contains(QRegularExpression(QStringLiteral("\nВерсия \\d+\\.\\d+")))) << about.toStdString();
}

} // namespace
