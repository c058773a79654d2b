// The main window's commands: one dispatch from a command id to the subsystems.
#include "app/main_window_qt.h"

#include "app/command_panel.h"
#include "app/dialogs_qt.h"
#include "app/document_service.h"
#include "app/device_dialogs_qt.h"
#include "app/file_dialogs_qt.h"
#include "app/file_rules.h"
#include "app/library_window_qt.h"
#include "app/main_dialogs_qt.h"
#include "app/pairs_dialog_qt.h"
#include "app/result_box.h"
#include "app/script_host_qt.h"
#include "app/setting_switches.h"
#include "app/tab_row_qt.h"
#include "app/tree_adapter_qt.h"
#include "app/tree_menu.h"
#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/host_services.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/paths.h"
#include "base/product.h"
#include "base/settings.h"
#include "base/text_catalogue.h"
#include "collections/collections.h"
#include "collections/document.h"
#include "collections/undo_stack.h"
#include "colour/colour_conditions.h"
#include "colour/colour_selections.h"
#include "colour/fluorescence.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/weighting.h"
#include "device/connection.h"
#include "exchange/exchange_files.h"
#include "readings/readings.h"
#include "recipe/colorant_db.h"
#include "script/script.h"
#include "script/script_list.h"
#include "values/results_table.h"
#include "values/value_set.h"
#include "values/values_report.h"
#include "views/palette_editor_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#ifndef TINTRACK_COMMIT
// A build without the commit text shows "unknown" in the About box.
#define TINTRACK_COMMIT "unknown"
#endif

namespace {

// Catalogue key of the question asked before unsaved changes are dropped.
constexpr const char* kUnsavedQuestion = "UnsavedContinue";

// No panel gives an empty text, which callers take as nothing chosen.
std::string panel_text(const CommandPanel* panel, int id)
{
    return panel ? utf16_to_utf8(panel->text(id)) : std::string();
}

template <typename Record>
Record* node_as(const NodeHeader* node, MeasurementKind kind)
{
    // The node is viewed as Record only when its kind matches; null or another kind gives nullptr.
    return node && node->kind == kind ? reinterpret_cast<Record*>(const_cast<NodeHeader*>(node)) : nullptr;
}

Measurement* measurement_of(const NodeHeader* node)
{
    // Only Sample and Standard nodes are measurements; spectra, recipes and list heads give
    // nullptr.
    if (!node || (node->kind != MeasurementKind::Sample && node->kind != MeasurementKind::Standard))
        return nullptr;
    return reinterpret_cast<Measurement*>(const_cast<NodeHeader*>(node));
}

// `pattern` with "%1" and "%2" replaced.
std::string fill(std::string_view pattern, std::string_view first, std::string_view second = {})
{
    // Only the first occurrence of each mark is replaced, %1 before %2; "Delete %1?" with "A"
    // gives "Delete A?", and a pattern without marks comes back unchanged.
    std::string out(pattern);
    for (const auto& [mark, value] : {std::pair{std::string_view("%1"), first}, std::pair{std::string_view("%2"), second}})
        if (const size_t at = out.find(mark); at != std::string::npos)
            out.replace(at, mark.size(), value);
    return out;
}

// Asks before a standard, sample or spectrum goes, naming it; answered Yes with "Don't ask
// again" checked, the question is not asked any more. True when the deletion may go ahead.
bool confirm_deletion(const Collections& c, const NodeHeader& node)
{
    Settings& s = settings();
    // With the question turned off every deletion goes ahead without asking.
    if (!s.confirm_delete)
        return true;
    auto name = [](const NodeHeader& h) { return utf16_to_utf8(name_view(h.name)); };
    std::string question;
    switch (node.kind) {
    case MeasurementKind::Standard: {
        // Samples are counted as linked when their standard's header is this very node; any count
        // above zero picks the question that also gives the number.
        int linked = 0;
        for (const Measurement* m : c.samples())
            linked += m->linked_standard && &m->linked_standard->header == &node;
        question = linked > 0 ? fill(text("UndoAskDeleteStandardSamples"), name(node), std::to_string(linked))
                              : fill(text("UndoAskDeleteStandard"), name(node));
        break;
    }
    case MeasurementKind::Sample:
        question = fill(text("UndoAskDeleteSample"), name(node));
        break;
    case MeasurementKind::Spectrum:
        // A spectrum's question also names its owner, or an empty name when it has none.
        question = fill(text("UndoAskDeleteSpectrum"), name(node), node.owner ? name(node.owner->header) : "");
        break;
    // Other kinds, such as recipes and the colorants database, are deleted without a question.
    default:
        return true;
    }
    question += "\n";
    question += text("UndoAskHint");
    bool dont_ask = false;
    // Any answer but Yes cancels the deletion, whatever the box says.
    if (host().question_with_check(question, kProductName, text("UndoDontAskAgain"), dont_ask) != MessageAnswer::Yes)
        return false;
    // Storing 0 turns the question off for every later deletion; tree_command then unticks the
    // panel's switch.
    if (dont_ask)
        s.confirm_delete = 0;
    return true;
}

std::string join_path(const std::string& folder, const std::string& name)
{
    // A slash is added only when needed: "data" and "x" give "data/x", "data/" and "x" give
    // "data/x", and an empty folder gives just "x".
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

void MainWindow::on_command(int id)
{
    const auto command = static_cast<CommandId>(id);
    // Each of the three handlers claims its ids by returning true; an id none of them claims goes
    // to the switch below.
    if (tree_command(command) || settings_command(command) || device_command(command))
        return;
    switch (command) {
    case CommandId::FileNew:
        // Cancel at the unsaved question leaves the document as it is.
        if (!continue_unsaved())
            return;
        readings_->clear_all();  // the final backup of the samples, then every measurement goes
        // An empty file with filter 0 leaves the document without a file of its own, so Save then
        // asks like Save as.
        document_.set_file({}, 0);
        update_title();
        tree_->expandAll();
        refresh_views();
        return;
    case CommandId::FileOpen:
        open_command(false);
        return;
    case CommandId::FileAdd:
        open_command(true);
        return;
    case CommandId::FileSaveStandards:
        // The root is passed as the part to save; the const_cast is needed because save_command
        // takes a mutable header.
        save_command(const_cast<NodeHeader*>(&document_.collections().standards_root()));
        return;
    case CommandId::FileSaveSamples:
        save_command(const_cast<NodeHeader*>(&document_.collections().samples_root()));
        return;
    case CommandId::FileSave:
        save_document_command();
        return;
    case CommandId::FileSaveAll:
        // nullptr asks for the whole document.
        save_command(nullptr);
        return;
    case CommandId::FileSaveResults:
        save_results_command();
        return;
    case CommandId::FileSaveResultsTable:
        save_results_table_command();
        return;
    case CommandId::FileSaveReportPdf:
        save_report_pdf_command();
        return;
    case CommandId::FilePrintReport:
        print_report_command();
        return;
    case CommandId::FileLibrary:
        open_library_window();
        return;
    case CommandId::ScriptSelect:
        // The choice is kept before the list is read again from the program folder.
        if (const std::string chosen = panel_text(panel_, id); !chosen.empty())
            choose_script(chosen);
        // The list is read again after the choice, so scripts added to the folder appear.
        fill_scripts();
        return;
    case CommandId::ScriptRun:
        run_script();
        return;
    case CommandId::ScriptCancel:
        cancel_script();
        return;
    case CommandId::About:
        about();
        return;
    case CommandId::Help:
        help();
        return;
    default:
        // An unknown id is only logged; nothing else changes.
        log_printf("main: command %d is not known\n", id);
        return;
    }
}

// ---- file commands ---------------------------------------------------------------------------

bool MainWindow::continue_unsaved()
{
    if (!document_.collections().modified())
        return true;
    // OK continues; Cancel or closing the box stops the caller.
    return host().message_box(text(kUnsavedQuestion), kProductName, MessageIcon::Question, MessageButtons::OkCancel) ==
           MessageAnswer::Ok;
}

int MainWindow::open_path(const std::string& path, bool add)
{
    // A file that no reader takes or that cannot be read leaves the lists, the document's file
    // and its modified flag as they were, and the operator is told why. Opened, the lists are
    // cleared after the final backup of the samples.
    ExchangeNotice notice;
    // clear_all is handed to document_open instead of being called here, so the lists are cleared
    // only by an open that took the file.
    const Result read = document_open(document_, path, add ? OpenMode::Add : OpenMode::Open,
                                      [this] { readings_->clear_all(); }, &notice);
    if (!read.ok()) {
        // -1 tells the caller the file was not opened; the message has been shown already.
        show_result(read);
        return -1;
    }
    show_notice(notice);
    // The file's folder is remembered as the start folder of the next Open dialog.
    copy_text(settings().read_path, std::string_view(folder_of(path)));
    tree_->expandAll();
    update_title();
    refresh_views();
    return 0;
}

void MainWindow::open_command(bool add)
{
    if (!add && !continue_unsaved())
        return;
    // A chooser set from outside takes precedence; otherwise the Qt chooser is made once and
    // reused.
    FileChooser* chooser = chooser_;
    if (!chooser) {
        if (!qt_chooser_)
            qt_chooser_ = std::make_unique<QtFileChooser>(this);
        chooser = qt_chooser_.get();
    }
    // system_dialog(true) removes the keyboard hook while the dialog is open, and false puts it
    // back; the two calls bracket every chooser.
    emit system_dialog(true);
    const std::optional<std::string> path =
        chooser->open_file(open_filters(), kOpenFilterPreselected, std::string(text_view(settings().read_path)));
    emit system_dialog(false);
    if (path)
        open_path(*path, add);
}

bool MainWindow::confirm_overwrite(const std::string& path)
{
    std::error_code ec;
    // No question when the setting is off or the file does not exist; an error from exists counts
    // as not existing.
    if (!settings().owerwrite_ack || !std::filesystem::exists(path, ec))
        return true;
    return host().message_box(std::string(text("FileExistsReplace")) + "\n" + path, kProductName, MessageIcon::Question,
                              MessageButtons::YesNo) == MessageAnswer::Yes;
}

void MainWindow::save_command(NodeHeader* what)
{
    FileChooser* chooser = chooser_;
    if (!chooser) {
        if (!qt_chooser_)
            qt_chooser_ = std::make_unique<QtFileChooser>(this);
        chooser = qt_chooser_.get();
    }
    emit system_dialog(true);
    const std::optional<SaveChoice> choice =
        chooser->save_file(save_filters(), 0, proposed_save_name(document_.file(), text_view(settings().write_path)));
    emit system_dialog(false);
    if (!choice)
        return;
    // The typed name and the chosen filter give the path and the filter actually written.
    const SaveTarget target = save_target(choice->typed, choice->filter);
    // A format that is not written is refused by the save without a question about the file.
    if (exchange_writer(exchange_extension(target.path), target.filter) && !confirm_overwrite(target.path))
        return;
    // Saved whole in a format the program reads again, the file becomes the document's; an
    // export or a part leaves the document its file and its unsaved mark.
    ExchangeNotice notice;
    if (const Result saved = document_save(document_, target.path, target.filter, what, &notice); !saved.ok()) {
        show_result(saved);  // the operator must not take the file for saved
        return;
    }
    show_notice(notice);
    // The target's folder becomes the start folder of the next save dialog.
    copy_text(settings().write_path, std::string_view(folder_of(target.path)));
    update_title();
}

// Save: the whole document to its own file in its format, without a dialog (the writers replace
// the file through a temporary one). A document without such a file (new, or read from a format
// that is not written) asks as Save as does.
void MainWindow::save_document_command()
{
    if (document_.file().empty() || document_.file_filter() == 0) {
        save_command(nullptr);
        return;
    }
    const std::string file = document_.file();
    ExchangeNotice notice;
    if (const Result saved = document_save(document_, file, document_.file_filter(), nullptr, &notice); !saved.ok()) {
        show_result(saved);  // the operator must not take the file for saved
        return;
    }
    show_notice(notice);
    update_title();
}

// Asks for the file an export goes to, with the one filter it writes; the extension is added
// when missing, and an existing file is replaced only when the user confirms. Empty when cancelled.
std::optional<std::string> MainWindow::choose_export_path(const FileFilter& filter, std::string_view extension)
{
    FileChooser* chooser = chooser_;
    if (!chooser) {
        if (!qt_chooser_)
            qt_chooser_ = std::make_unique<QtFileChooser>(this);
        chooser = qt_chooser_.get();
    }
    emit system_dialog(true);
    // The dialog offers just the one filter of the export.
    const std::optional<SaveChoice> choice = chooser->save_file(
        std::span<const FileFilter>(&filter, 1), 0, proposed_save_name(document_.file(), text_view(settings().write_path)));
    emit system_dialog(false);
    if (!choice)
        return std::nullopt;
    std::string path = choice->typed;
    // The extension is added when the typed name lacks it, so "out" becomes "out.txt".
    if (exchange_extension(path) != extension)
        path += "." + std::string(extension);
    // The question comes after the extension is added, so it is asked about the file that will
    // really be written.
    if (!confirm_overwrite(path))
        return std::nullopt;
    return path;
}

void MainWindow::save_results_command()
{
    const std::optional<std::string> path = choose_export_path(results_filter(), "txt");
    // Cancelled dialogs do nothing; a false result from the export means the file was not written,
    // and the box names the path.
    if (path && !values_text_export(*path, current_report_input(document_.collections(), document_.conditions())))
        host().message_box(std::string(text("FileNotWritten")) + "\n" + *path, kProductName, MessageIcon::Error, MessageButtons::Ok);
}

void MainWindow::save_results_table_command()
{
    const std::optional<std::string> path = choose_export_path(results_table_filter(), "csv");
    if (!path)
        return;
    // The Result tests false on failure, and its message is shown under the path.
    if (const Result r = results_table_export(*path, results_table_samples(document_.collections()),
                                              current_value_context(document_.collections(), document_.conditions()));
        !r)
        host().message_box(std::string(text("FileNotWritten")) + "\n" + *path + "\n" + r.message(), kProductName,
                           MessageIcon::Error, MessageButtons::Ok);
}

// ---- tree -----------------------------------------------------------------------------------

void MainWindow::show_tree_menu(const NodeHeader* node, QPoint global)
{
    // context_node_ is set before the menu because the chosen command reaches tree_command, which
    // reads it; it stays set after the menu closes.
    context_node_ = node;
    const std::vector<MenuItem> items = tree_menu(document_.collections(), node);
    if (items.empty())
        return;  // an empty menu is not shown
    QMenu menu(this);
    for (const MenuItem& item : items) {
        // An item with id 0 stands for a separator.
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(QString::fromUtf16(item.text.data(), static_cast<qsizetype>(item.text.size())));
        a->setEnabled(item.enabled);
        // The command id rides on the action and goes to on_command when the action is chosen.
        a->setData(item.id);
    }
    if (QAction* chosen = menu.exec(global))
        on_command(chosen->data().toInt());
}

bool MainWindow::tree_command(CommandId id)
{
    Collections& c = document_.collections();
    // The node the last context menu was opened on; commands from elsewhere see whatever was kept.
    const NodeHeader* node = context_node_;
    // nullptr unless that node is a spectrum; the spectrum commands below test for that.
    SpectrumRecord* spectrum = node_as<SpectrumRecord>(node, MeasurementKind::Spectrum);
    switch (id) {
    // All five delete commands share one path: no node, a refused question or a failed delete
    // leaves context_node_ and the modified mark alone; a deletion clears context_node_ so a later
    // command cannot use the node that went.
    case CommandId::DeleteSample:
    case CommandId::DeleteStandard:
    case CommandId::DeleteSpectrum:
    case CommandId::DeleteRecipe:
    case CommandId::DeleteColorantsDatabase:
        // Measurements and spectra go after a question and can be put back (EditUndo).
        if (node && confirm_deletion(c, *node) && c.undo().delete_node(node)) {
            context_node_ = nullptr;
            c.mark_modified();
        }
        // "Don't ask again" in the question unticks the panel's box that turns it back on.
        if (panel_)
            panel_->set_checked(command_int(CommandId::AskDeleteSwitch), settings().confirm_delete != 0);
        break;
    case CommandId::MoveToStandards:
        c.undo().move_to_standards();
        break;
    case CommandId::LinkToStandard:
        c.undo().link_current();
        break;
    case CommandId::EditUndo:
        // Nothing left to undo shows a status text instead of a box.
        if (!c.undo().undo())
            host().status_text(0, text("UndoNothing"));
        break;
    case CommandId::FindStandard:
        // Ctrl held at the time of the command is passed to the standard search as its flag.
        if (spectrum)
            readings_->search_standard(spectrum, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
        break;
    case CommandId::CopyToSamples:
        // A node that is neither a sample nor a standard passes nullptr.
        c.copy_to_samples(measurement_of(node));
        break;
    case CommandId::CorrectionValues:
        if (spectrum && correction_dialog(this, *spectrum)) {
            // The owning measurement is marked modified as well as the collections.
            if (spectrum->header.owner)
                spectrum->header.owner->header.modified = 1;
            c.mark_modified();
        }
        break;
    case CommandId::CreateVirtualStandard:
        readings_->create_virtual_standard();
        break;
    case CommandId::UseAsStandard:
        c.use_as_standard(spectrum);
        break;
    case CommandId::Rename:
        // List heads cannot be renamed; the case returns without the refresh at the end.
        if (node && node->kind != MeasurementKind::ListHead)
            tree_->start_rename(*node);
        return true;
    case CommandId::CopySpectrum:
        if (spectrum) {
            const std::u16string text = c.clipboard_text(*spectrum);
            QGuiApplication::clipboard()->setText(
                QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
        }
        // Copying changes nothing in the document, so the refresh is skipped.
        return true;
    case CommandId::Fluorescence:
        fluorescence(spectrum);
        break;
    case CommandId::CreateColorantsDatabase:
        // Called for what it does: the colorants database node is made when there is none.
        colorant_db_get();
        break;
    case CommandId::NewColourOnlyStandard:
        if (show_new_colour_only_standard(this, c)) {
            update_title();
            refresh_views();
        }
        // The dialog path refreshes on its own when it made a standard, so the shared refresh is
        // skipped.
        return true;
    case CommandId::EditColorantsDatabase:
        open_colorants_dialog();
        return true;
    case CommandId::AddRecipe:
        open_recipe_dialog(true);
        return true;
    case CommandId::EditRecipe:
        open_recipe_dialog(false);
        return true;
    case CommandId::CopyRecipeToMeasurement:
        // The recipe goes into the measurement that owns the current sample spectrum, only when
        // the collections hold it; only a successful add marks the document modified.
        if (Recipe* r = node_as<Recipe>(node, MeasurementKind::Recipe); r && c.current_sample())
            if (Measurement* m = c.current_sample()->header.owner; m && c.holds(m) && c.add_recipe(*m, r))
                c.mark_modified();
        break;
    case CommandId::SpectrumProperties:
        open_spectrum_properties();
        return true;
    case CommandId::MeasurementProperties:
        open_measurement_properties();
        return true;
    case CommandId::FileSaveNode:
        if (Measurement* m = measurement_of(node))
            save_command(&m->header);
        return true;
    default:
        return false;
    }
    // Cases that break end here with the title update and view refresh; those that return handle
    // their own.
    update_title();
    refresh_views();
    return true;
}

void MainWindow::fluorescence(SpectrumRecord* s)
{
    // The fluorescent part needs the specimen's other reading: the same geometry with the UV
    // filter the other way.
    Measurement* m = s ? s->header.owner : nullptr;
    if (!m)
        return;
    SpectrumRecord* twin = nullptr;
    for (int i = 0; i < m->spectrum_count() && !twin; ++i) {
        SpectrumRecord* o = m->spectra[i];
        // The twin has the same geometry and the other filter state, where only filter value 1
        // counts as one state and any other value as the other: filters 1 and 0 pair up, 0 and 2
        // do not.
        if (o != s && o->geometry == s->geometry && (o->filter == 1) != (s->filter == 1))
            twin = o;
    }
    // A missing twin and a non-zero result from uv_split give the same message, and nothing is
    // marked modified.
    if (!twin || uv_split(s, twin) != 0) {
        host().message_box(text("NoOtherUvFilter"), kProductName, MessageIcon::Error,
                           MessageButtons::Ok);
        return;
    }
    m->header.modified = 1;
    document_.collections().mark_modified();
}

void MainWindow::find_by_name()
{
    // An empty search field does nothing.
    const QString text = search_->text();
    if (text.isEmpty())
        return;
    // QString holds UTF-16, so its units are copied straight into the std::u16string.
    if (!document_.collections().find_by_name(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                                                   static_cast<size_t>(text.size()))))
        host().message_box(::text("StandardNotFoundName"), kProductName, MessageIcon::Error, MessageButtons::Ok);
    // The views are refreshed after a miss as well.
    refresh_views();
}

// ---- settings ---------------------------------------------------------------------------------

bool MainWindow::settings_command(CommandId id)
{
    Settings& s = settings();
    // setting_switch maps a switch command to its setting; other ids give nullptr and go on to the
    // switch below.
    if (int32_t* value = setting_switch(s, command_int(id))) {
        // Without a panel the value stays as it was, yet the views are still refreshed.
        if (panel_)
            *value = panel_->checked(command_int(id)) ? 1 : 0;
        // Only these two switches change the tab row, which is rebuilt from both settings.
        if (id == CommandId::TerminalSwitch || id == CommandId::ShowTabsSwitch)
            tabs_->rebuild(s.terminal != 0, s.show_tabs != 0);
        refresh_views();
        return true;
    }
    switch (id) {
    case CommandId::Illuminant:
        choose_illuminant();
        return true;
    case CommandId::Observer:
        choose_observer();
        return true;
    case CommandId::Weighting:
        // Every colour value follows the new weighting, as it follows a new illuminant.
        if (panel_)
            s.weighting = static_cast<int32_t>(weighting_from_code(panel_->selected(command_int(id))));
        // The new weighting is shown with the other colour choices, and every view is worked out
        // again.
        show_colour_selection();
        refresh_views();
        return true;
    case CommandId::CmcCoefficients:
        open_cmc_window();
        return true;
    case CommandId::Tolerances:
        if (tolerances_dialog(this))
            refresh_views();
        return true;
    case CommandId::MetamerismIlluminants:
        if (metamerism_dialog(this))
            refresh_views();
        return true;
    case CommandId::ValuesSelector:
        open_values_selector();
        return true;
    case CommandId::SecondaryPairs:
        if (secondary_pairs_dialog(this))
            refresh_views();
        return true;
    case CommandId::MeasureAs: {
        // The choice is remembered; the matching root turns active (bold) so the tree says the same.
        s.measure_as = panel_ && panel_->selected(command_int(id)) == 1 ? 1 : 0;
        Collections& c = document_.collections();
        // Panel item 1 stores measure_as 1 and picks the standards root; any other item, or no
        // panel, picks the samples root.
        c.click(s.measure_as == 1 ? &c.standards_root() : &c.samples_root(), {});
        return true;
    }
    case CommandId::Language: {
        // The panel, the tree and every open window were built in the old language: the choice
        // is stored and takes effect at the next start.
        const Language chosen = panel_ && panel_->selected(command_int(id)) == 1 ? Language::English
                                                                                 : Language::Russian;
        // Panel item 1 is English and any other Russian; the setting is written and the restart
        // message shown only when the choice differs from the stored language.
        if (language_from_code(s.language) != chosen) {
            copy_text(s.language, language_code(chosen));
            host().message_box(text("LanguageAfterRestart"), kProductName, MessageIcon::Information,
                               MessageButtons::Ok);
        }
        return true;
    }
    // The selection is clamped to 0..5: 7 is stored as 5, and -1 for nothing chosen as 0.
    case CommandId::SearchCriterion:
        if (panel_)
            s.search_type = std::clamp(panel_->selected(command_int(id)), 0, 5);
        return true;
    case CommandId::ValueSet:
        choose_value_set();
        return true;
    case CommandId::Font:
        choose_font();
        return true;
    case CommandId::Palette:
        open_palette_editor();
        return true;
    default:
        return false;
    }
}

void MainWindow::choose_illuminant()
{
    const std::string name = panel_text(panel_, command_int(CommandId::Illuminant));
    // An unknown name leaves the setting and the selection as they were.
    const Illuminant* ill = illuminant_by_name(name.c_str());
    if (!ill)
        return;
    copy_text(settings().illuminant_name, std::string_view(ill->name));
    colour_selections().illuminant = ill;
    show_colour_selection();
    refresh_views();
}

void MainWindow::choose_observer()
{
    const std::string name = panel_text(panel_, command_int(CommandId::Observer));
    if (!observer_by_name(name.c_str()))
        return;
    copy_text(settings().observer_name, std::string_view(name));
    // The name is stored first because observer_select_by_setting picks the observer from the
    // setting.
    observer_select_by_setting();
    show_colour_selection();
    refresh_views();
}

void MainWindow::choose_value_set()
{
    const std::string chosen = panel_text(panel_, command_int(CommandId::ValueSet));
    // Empty, the file already in use, or a name with '/' is ignored; without a slash the choice
    // stays a plain file name in the data folder.
    if (chosen.empty() || chosen == value_set_file_ || chosen.find('/') != std::string::npos)
        return;
    // The set in use is kept in its file before the chosen one replaces it.
    value_set_save(join_path(data_folder(), value_set_file_));
    // On failure the list is filled again and value_set_file_ still names the set that was in use.
    if (!value_set_choose(join_path(data_folder(), chosen), program_folder())) {
        host().message_box(std::string(text("FileNotRead")) + "\n" + chosen, kProductName, MessageIcon::Error, MessageButtons::Ok);
        fill_value_sets();
        return;
    }
    value_set_file_ = chosen;
    refresh_views();
}

void MainWindow::choose_font()
{
    Settings& s = settings();
    // The current font is built from the settings so the dialog opens on it.
    QFont current(QString::fromUtf8(std::string(text_view(s.font_name)).c_str()), s.font_size);
    // The weight is clamped to 1..1000, the range QFont takes.
    current.setWeight(static_cast<QFont::Weight>(std::clamp(s.font_weight, 1, 1000)));
    current.setItalic(s.font_italic != 0);
    bool ok = false;
    emit system_dialog(true);
    const QFont chosen = QFontDialog::getFont(&ok, current, this);
    emit system_dialog(false);
    if (!ok)
        return;
    // "Font name" holds at most 128 bytes where it is set.
    std::string family = chosen.family().toStdString().substr(0, 127);
    copy_text(s.font_name, std::string_view(family));
    // A font set in pixels reports pointSize -1; the old size is then kept.
    s.font_size = chosen.pointSize() > 0 ? chosen.pointSize() : s.font_size;
    s.font_weight = chosen.weight();
    s.font_italic = chosen.italic() ? 1 : 0;
    // The tree takes the font at once; the other views follow the settings on refresh.
    tree_->setFont(chosen);
    refresh_views();
}

void MainWindow::about()
{
    const QString product = QString::fromUtf8(kProductName.data(), static_cast<qsizetype>(kProductName.size()));
    // Four lines: product, version, build date and time from the compiler's macros, and the commit
    // text.
    const QString text = product + u'\n' +
                         QString::fromUtf8(::text("AboutVersion")) + u' ' + QStringLiteral(TINTRACK_VERSION_TEXT) + u'\n' +
                         QString::fromUtf8(::text("AboutCompiled")) + u' ' + QStringLiteral(__DATE__ " " __TIME__) + u'\n' +
                         QString::fromUtf8(::text("AboutCommit")) + u' ' + QStringLiteral(TINTRACK_COMMIT);
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(::text("AboutTitle")) + u' ' + product, text,
                    QMessageBox::Ok, this);
    box.setObjectName("about");
    box.exec();
}

std::string MainWindow::manual_path() const
{
    // The manual of the interface language beside the program, else the Russian one.
    if (text_language() == Language::English) {
        // An English interface first looks for the English manual beside the program.
        const std::string english = join_path(program_folder(), "Tintrack.en.html");
        std::error_code ec;
        // An error while checking counts as missing, and the Russian manual is used.
        if (std::filesystem::exists(english, ec))
            return english;
    }
    return join_path(program_folder(), "Tintrack.html");
}

// An opener set here replaces the desktop's viewer when help opens the manual.
void MainWindow::set_manual_opener(std::function<bool(const std::string& path)> opener)
{
    manual_opener_ = std::move(opener);
}

void MainWindow::help()
{
    // The manual beside the program (installed with it), opened by the desktop's viewer.
    const std::string manual = manual_path();
    std::error_code ec;
    if (!std::filesystem::exists(manual, ec)) {
        log_printf("main: the manual '%s' is missing\n", manual.c_str());
        host().message_box(std::string(text("HelpNotFound")) + "\n" + manual, kProductName, MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    // A set opener decides on its own; otherwise the desktop's default viewer for the local file
    // is asked.
    const bool opened = manual_opener_ ? manual_opener_(manual)
                                       : QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(manual)));
    if (!opened) {
        // The manual is there but nothing shows it: the operator can open it by its path.
        log_printf("main: no viewer opened the manual '%s'\n", manual.c_str());
        host().message_box(std::string(text("HelpNoViewer")) + "\n" + manual, kProductName, MessageIcon::Warning,
                           MessageButtons::Ok);
    }
}

// ---- instrument -------------------------------------------------------------------------------

bool MainWindow::device_command(CommandId id)
{
    // Every device command acts on the one connection object.
    Connection& dev = *connection_;
    const int i = command_int(id);
    // -1 without a panel; the selection cases then do nothing but still claim the id.
    const int selected = panel_ ? panel_->selected(i) : -1;
    switch (id) {
    case CommandId::DeviceType:
        if (selected >= 0)
            dev.select_driver(selected);
        return true;
    case CommandId::DevicePort:
        if (selected >= 0)
            dev.choose_port(selected);
        return true;
    case CommandId::DeviceRate:
        if (selected >= 0)
            dev.choose_rate(selected);
        return true;
    case CommandId::DeviceAddress:
        // Text commands pass the panel's text as it is; an empty text is passed on too.
        dev.set_address(panel_text(panel_, i));
        return true;
    case CommandId::DeviceGeometry:
        if (selected >= 0)
            dev.choose_condition(ConditionList::Geometry, selected);
        return true;
    case CommandId::DeviceMode:
        if (selected >= 0)
            dev.choose_condition(ConditionList::Mode, selected);
        return true;
    case CommandId::DeviceFilter:
        if (selected >= 0)
            dev.choose_condition(ConditionList::Filter, selected);
        return true;
    case CommandId::DeviceAperture:
        if (selected >= 0)
            dev.choose_condition(ConditionList::Aperture, selected);
        return true;
    case CommandId::DeviceFilterPosition:
        dev.set_filter_position(panel_text(panel_, i));
        return true;
    case CommandId::DeviceUvScale:
        set_uv_scale();
        return true;
    case CommandId::DeviceConnect:
        dev.connect_command();
        return true;
    case CommandId::DeviceDisconnect:
        dev.disconnect_command();
        return true;
    case CommandId::DeviceForceCalibration:
        // Checkbox commands read false when there is no panel.
        dev.set_force_calibration(panel_ && panel_->checked(i));
        return true;
    case CommandId::DeviceCalibrate:
        dev.calibrate();
        return true;
    case CommandId::DeviceMeasure:
        dev.measure();
        return true;
    case CommandId::DeviceAuto:
        dev.set_auto(panel_ && panel_->checked(i));
        return true;
    case CommandId::DevicePeriod:
        dev.set_period(panel_text(panel_, i));
        return true;
    case CommandId::DeviceAverage:
        dev.set_average(panel_text(panel_, i));
        return true;
    default:
        return false;
    }
}

void MainWindow::set_uv_scale()
{
    double scale = 0;
    // Text that is no number, or a negative one, puts the current factor back in the field with
    // two decimals, so 1.5 shows as "1.50".
    if (!parse_typed_number(panel_text(panel_, command_int(CommandId::DeviceUvScale)), scale) || scale < 0) {
        panel_->set_text(command_int(CommandId::DeviceUvScale), utf8_to_utf16(format_fixed(settings().uv_scale, 2)));
        return;
    }
    // Every record with a fluorescent part takes the new factor; then the setting holds it.
    const double old = settings().uv_scale;
    Collections& c = document_.collections();
    // Standards and samples are both walked; each spectrum is rescaled from the old factor, which
    // is why the setting is replaced only after the loop.
    for (const auto& list : {c.standards(), c.samples()})
        for (Measurement* m : list)
            for (int i = 0; i < m->spectrum_count(); ++i)
                uv_rescale(m->spectra[i], old, scale);
    settings().uv_scale = scale;
    refresh_views();
}

// ---- windows built elsewhere --------------------------------------------------------------------

void MainWindow::not_available(const char* window)
{
    // The log names the window, and the status line tells the user it is not available.
    log_printf("main: the %s window is not part of this build\n", window);
    host().status_text(0, std::string(window) + ": " + std::string(text("NotInThisBuild")));
}

void MainWindow::open_cmc_window()
{
    show_cmc_parameters(this, panel_, [this] { refresh_views(); });
}

void MainWindow::open_values_selector()
{
    show_value_selector(this, [this] { refresh_views(); }, keyboard_hook_);
}

void MainWindow::open_palette_editor()
{
    ::open_palette_editor(this, [this] { refresh_views(); });
}
void MainWindow::open_library_window()
{
    // Made once with the main window as parent and kept; later calls show and raise the same
    // window, so its location and list survive closing it.
    if (!library_window_)
        library_window_ = new LibraryWindow(this, document_, [this] { refresh_views(); });
    library_window_->show();
    library_window_->raise();
    library_window_->activateWindow();
}

void MainWindow::open_colorants_dialog()
{
    // colorant_db gives null without a database, and then nothing opens.
    if (ColorantDatabase* db = colorant_db()) {
        show_colorants_dialog(this, *db);
        refresh_views();
    }
}

// Add: a new recipe in the clicked measurement (a spectrum's or recipe's owner); edit: the
// clicked recipe. The add item is greyed without a colorants database.
void MainWindow::open_recipe_dialog(bool add)
{
    Collections& c = document_.collections();
    Recipe* recipe = nullptr;
    if (add) {
        Measurement* m = measurement_of(context_node_);
        if (!m && context_node_ && context_node_->kind == MeasurementKind::Spectrum)
            m = context_node_->owner;  // a spectrum's recipe belongs to its measurement
        // Refused when the measurement is not held by the collections or no colorants database
        // exists.
        if (!m || !c.holds(m) || !colorant_db())
            return;
        // The recipe is added, and the document marked modified, before the dialog opens;
        // cancelling the dialog leaves the new recipe in place.
        recipe = c.add_recipe(*m, nullptr);
        if (!recipe)
            return;
        c.mark_modified();
    } else {
        recipe = node_as<Recipe>(context_node_, MeasurementKind::Recipe);
    }
    // Editing a node that is not a recipe does nothing.
    if (!recipe)
        return;
    if (show_recipe_dialog(this, *recipe))
        c.mark_modified();
    update_title();
    refresh_views();
}

void MainWindow::open_spectrum_properties()
{
    // Only a dialog that reports a change marks the document modified and refreshes.
    if (SpectrumRecord* s = node_as<SpectrumRecord>(context_node_, MeasurementKind::Spectrum);
        s && show_spectrum_properties(this, document_.collections(), *s)) {
        document_.collections().mark_modified();
        update_title();
        refresh_views();
    }
}

void MainWindow::open_measurement_properties()
{
    if (Measurement* m = measurement_of(context_node_);
        m && show_measurement_properties(this, document_.collections(), *m)) {
        document_.collections().mark_modified();
        update_title();
        refresh_views();
    }
}

void MainWindow::run_script()
{
    // The panel's current choice is taken first, so Run starts the script shown there.
    if (const std::string chosen = panel_text(panel_, command_int(CommandId::ScriptSelect)); !chosen.empty())
        choose_script(chosen);
    // A script that does not start (running already, unreadable: logged) changes nothing.
    static_cast<void>(script_->run());
}

void MainWindow::cancel_script()
{
    // Stops the script that is running, if one is.
    script_->cancel();
}

bool MainWindow::script_input(std::string& value)
{
    // No prompt is passed, so the dialog asks with its default text.
    return script_input_dialog(this, value);
}
