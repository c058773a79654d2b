// The main window: the control panel on the left (a vertical tool window filled through
// set_panel), the tree of standards and samples with its search field, a splitter, the row of
// view tabs over the active view, and a status bar. Every command of the panel, the tree's context
// menus and the shortcuts arrives in on_command. The window owns its document (what the tree and
// the views show, what File opens into and saves), the instrument connection and the path of
// readings into the document, and runs the exit steps in their order when it closes.
//
// Creating it stamps the "Timestamp" setting, initialises the observers and illuminants and
// restores "Main Place"; closing it saves the value set, stops the instrument, backs up the
// samples and saves the settings and then the placement.
#pragma once

#include "app/command_ids.h"
#include "collections/document.h"
#include "device/device_panel.h"
#include "display/view_table.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CommandPanel;
class Connection;
class FileChooser;
class QDockWidget;
class QLabel;
class QAction;
class QLineEdit;
class QMenu;
class QSplitter;
class QtDeviceDialogs;
class QtHost;
class Readings;
class TabRow;
class TreeAdapter;
struct MenuEntry;
struct NodeHeader;
struct SpectrumRecord;
struct WindowPlacement;

struct MainWindowOptions {
    std::string driver_folder;  // where the "*.drv" files are; empty: the program folder
};

class KeyboardHook;
class LibraryWindow;
class QtScriptHost;
class Script;

struct FileFilter;

class MainWindow : public QMainWindow, private DevicePanelObserver {
    Q_OBJECT
public:
    // `host`, when given, shows its message boxes over this window and its texts in its status bar.
    explicit MainWindow(QtHost* host = nullptr, QWidget* parent = nullptr, MainWindowOptions options = {});
    ~MainWindow() override;

    // Places the panel's widget in the tool window on the left and reads and sets its controls
    // through `panel` from now on; the panel's lists and checks are filled from the current state.
    void set_panel(QWidget* widget, CommandPanel* panel);
    // The keyboard hook that file and font dialogs pause (the value selector's "Save as..." too).
    void set_keyboard_hook(KeyboardHook* hook) { keyboard_hook_ = hook; }
    // Replaces the file dialogs (tests answer them); nullptr restores the Qt dialogs.
    void set_file_chooser(FileChooser* chooser);

    // After creation: opens the file named on the command line (as Add, logged "Loading '%s'"),
    // starts the automatic connection and logs "Ready ...".
    void start_run(const std::string& start_file);

    // Opens `path` into the document: read whole first, then the lists are cleared (after the
    // final backup) unless `add`, and what was read joins them. The reader's result: 0, or -1 (the
    // operator was told why) with the lists, the document's file and modified flag unchanged.
    int open_path(const std::string& path, bool add);

    // Shows the window maximised or normal, as the restored placement says.
    void show_as_placed();
    // The window's placement record: normal rectangle and show command.
    WindowPlacement placement() const;
    // True when a stored "Main Place" was accepted at creation.
    bool placement_restored() const { return placement_restored_; }

    // The parts, for tests and for whoever wires further windows.
    // The window's document: it follows the program's colour conditions.
    Document& document() { return document_; }
    const Document& document() const { return document_; }
    TreeAdapter* tree() const { return tree_; }
    TabRow* tab_row() const { return tabs_; }
    QLineEdit* search_field() const { return search_; }
    Connection& connection() { return *connection_; }
    Readings& readings() { return *readings_; }
    QtDeviceDialogs& device_dialogs() { return *device_dialogs_; }
    Script& script() { return *script_; }
    // The last file opened or saved ("" at start).
    const std::string& document_name() const { return document_.file(); }
    // The node the last context menu was opened on (nullptr: none, or a root).
    const NodeHeader* context_node() const { return context_node_; }
    // Opens the context menu of `node` at `global` (nullptr: the roots' menu).
    void show_tree_menu(const NodeHeader* node, QPoint global);
    // Sets the node the menu commands act on, as opening its menu does.
    void set_context_node(const NodeHeader* node) { context_node_ = node; }

    // The menu bar's entry of command `id` (the first; nullptr when the menus have none). Tree
    // entries carry their current command after update_menus.
    QAction* menu_action(CommandId id) const;
    // Greys the menu entries as the panel greys its controls and points the Edit menu's tree
    // entries at the tree's current item; runs before a menu opens.
    void update_menus();
    // How Help opens the manual; returns false when no viewer could. Tests replace it; nullptr
    // restores the desktop's viewer.
    void set_manual_opener(std::function<bool(const std::string& path)> opener);
    // The manual F1 opens: the interface language's ("Tintrack.en.html"), else "Tintrack.html".
    std::string manual_path() const;

    // The "Script input" dialog, for the script interpreter's Input statement.
    bool script_input(std::string& value);

public slots:
    // Does command `id` (a CommandId), reading the panel's controls where the command needs them.
    void on_command(int id);

signals:
    // After the window has been painted for the first time.
    void first_shown();
    // A file or font dialog opens (true) or closes (false): keyboard shortcuts pause meanwhile.
    void system_dialog(bool open);
    // The active view was asked to repaint (the tree, an illuminant, an observer or a setting changed).
    void views_refreshed();

private slots:
    // The spectrum graph's colour under the cursor, for the status bar's swatch.
    void show_cursor_colour(quint32 rgb);

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // composition
    void build_tree_area();
    void build_menus();
    void fill_view_menu(QMenu* menu);
    void restore_placement();
    void save_at_exit();
    // Asks the automatic connection to end before the exit; false (and the window waits, saying
    // so in the status bar, and closes by itself) while its thread is still inside `connect`.
    bool instrument_released();
    void update_title();
    void show_swatch(std::optional<uint32_t> colour);
    void follow_spectrum_view();
    void refresh_views();
    void show_colour_selection();
    void on_control_changed(DeviceControl control, const ControlState& state) override;
    void sync_panel();
    void fill_colour_lists();
    void fill_value_sets();
    void fill_scripts();

    // file commands
    bool continue_unsaved();
    void open_command(bool add);
    void save_command(NodeHeader* what);
    void save_document_command();
    std::optional<std::string> choose_export_path(const FileFilter& filter, std::string_view extension);
    void save_results_command();
    void save_results_table_command();
    void save_report_pdf_command();
    void print_report_command();
    bool confirm_overwrite(const std::string& path);

    // tree and settings commands
    bool tree_command(CommandId id);
    bool settings_command(CommandId id);
    bool device_command(CommandId id);
    void choose_illuminant();
    void choose_observer();
    void choose_value_set();
    void choose_font();
    void set_uv_scale();
    void fluorescence(SpectrumRecord* s);
    void about();
    void help();
    void find_by_name();

    // windows built elsewhere: each names the window it opens
    void open_cmc_window();           // "dEcmcDialog": the CMC coefficients
    void open_values_selector();      // the values selector of the value sets
    void open_palette_editor();       // the palette editor of the graphs
    void open_colorants_dialog();     // "ColorantsDialog" (Колоранты)
    void open_library_window();       // "LibraryWindow": the library of standards
    void open_recipe_dialog(bool add);  // "RecipeDialog" (Рецептура), for a new or the clicked recipe
    void open_spectrum_properties();  // "Spectrum preferences"
    void open_measurement_properties();  // "Measurement preferences"
    void run_script();                // the script interpreter: run the chosen script
    void cancel_script();             // the script interpreter: cancel the running script
    void not_available(const char* window);

    MainWindowOptions options_;
    // Before everything that refers to it, so that it goes after them.
    Document document_;
    QtHost* host_ = nullptr;
    CommandPanel* panel_ = nullptr;
    KeyboardHook* keyboard_hook_ = nullptr;
    QDockWidget* panel_dock_ = nullptr;
    FileChooser* chooser_ = nullptr;
    std::unique_ptr<FileChooser> qt_chooser_;
    std::unique_ptr<QtDeviceDialogs> device_dialogs_;
    std::unique_ptr<Readings> readings_;
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<QtScriptHost> script_host_;
    std::unique_ptr<Script> script_;
    TreeAdapter* tree_ = nullptr;
    LibraryWindow* library_window_ = nullptr;  // made on first use, then hidden and shown again
    QLineEdit* search_ = nullptr;
    QSplitter* splitter_ = nullptr;
    TabRow* tabs_ = nullptr;
    QLabel* swatch_ = nullptr;
    const NodeHeader* context_node_ = nullptr;
    struct MenuActionEntry {
        QAction* action = nullptr;
        const MenuEntry* entry = nullptr;  // of the menu layout table
    };
    std::vector<MenuActionEntry> menu_actions_;
    std::function<bool(const std::string& path)> manual_opener_;
    std::string value_set_file_;  // the value set in use: a file name of the data folder
    int show_command_ = 1;
    bool placement_restored_ = false;
    bool saved_ = false;
    bool waiting_for_instrument_ = false;
    bool painted_ = false;
};
