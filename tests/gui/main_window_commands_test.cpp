// The main window's commands driven by command ids, key presses and a recording control panel:
// the file commands with the unsaved-changes question, the tree's commands, finding by name, the
// settings switches and the tab row, the tolerances dialog, dropped files, the start-up file and
// a walk-through with the simulated instrument.
#include "../cxf_fixture.h"
#include "../process_state.h"

#include "app/command_ids.h"
#include "app/command_panel.h"
#include "app/file_chooser.h"
#include "app/file_rules.h"
#include "app/main_window_qt.h"
#include "app/setting_switches.h"
#include "app/tab_row_qt.h"
#include "app/tree_adapter_qt.h"
#include "views/ab_view_qt.h"
#include "base/fixed_text.h"
#include "base/paths.h"
#include "colour/colour_conditions.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "base/settings_store.h"
#include "device/connection.h"
#include "script/script.h"
#include "values/value_set.h"
#include "values/values_report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <cctype>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;

// The panel as a table of controls by id.
class RecordingPanel : public CommandPanel {
public:
    // One control's state. A list control uses items and the selected index; other controls use
    // text, checked and enabled.
    struct Control {
        std::vector<std::u16string> items;
        int selected = -1;
        bool checked = false;
        bool enabled = true;
        std::u16string text;
    };
    // For a list control this returns the selected entry's text, or an empty text when the index
    // is out of range; -1, the value meaning nothing chosen, gives empty. A control with no items
    // returns its plain text.
    std::u16string text(int id) const override
    {
        const Control& c = at(id);
        if (!c.items.empty())
            return c.selected >= 0 && c.selected < static_cast<int>(c.items.size()) ? c.items[c.selected] : u"";
        return c.text;
    }
    // Reads go through at(), so asking about an id never set does not add it to the table.
    int selected(int id) const override { return at(id).selected; }
    bool checked(int id) const override { return at(id).checked; }
    // Setters write through operator[], which creates the control on its first write. The window
    // fills lists this way, and the tests then read them from controls.
    void set_items(int id, std::span<const std::u16string> items, int selected) override
    {
        controls[id].items.assign(items.begin(), items.end());
        controls[id].selected = selected;
    }
    void set_checked(int id, bool checked) override { controls[id].checked = checked; }
    void set_text(int id, std::u16string_view text) override { controls[id].text = text; }
    void set_enabled(int id, bool enabled) override { controls[id].enabled = enabled; }

    // Chooses the entry with this text; false when the list has none.
    bool choose(CommandId id, std::u16string_view entry)
    {
        Control& c = controls[command_int(id)];
        for (size_t i = 0; i < c.items.size(); ++i)
            if (c.items[i].find(entry) != std::u16string::npos) {
                c.selected = static_cast<int>(i);
                return true;
            }
        return false;
    }
    // Public so tests can set checked or enabled directly before sending the matching command.
    std::map<int, Control> controls;

private:
    // Unknown ids get one shared default-built Control, with no items, selected -1 and nothing
    // checked.
    const Control& at(int id) const
    {
        static const Control none;
        const auto it = controls.find(id);
        return it == controls.end() ? none : it->second;
    }
};

// File dialogs answered from a queue; an empty queue cancels.
class ScriptedChooser : public FileChooser {
public:
    // Records the filters, preselection and folder of every call and counts the calls. It then
    // hands out the next queued path, or returns nullopt, which the window treats as a cancel,
    // when the queue is empty.
    std::optional<std::string> open_file(std::span<const FileFilter> filters, int preselected,
                                         const std::string& folder) override
    {
        ++opened;
        last_filters.assign(filters.begin(), filters.end());
        last_preselected = preselected;
        last_folder = folder;
        if (opens.empty())
            return std::nullopt;
        std::string p = opens.front();
        opens.pop_front();
        return p;
    }
    // Like open_file, but it records the proposed name instead of a folder and counts nothing.
    // Each queued choice pairs a path with the number of the filter picked.
    std::optional<SaveChoice> save_file(std::span<const FileFilter> filters, int preselected,
                                        const std::string& proposed) override
    {
        last_filters.assign(filters.begin(), filters.end());
        last_preselected = preselected;
        last_proposed = proposed;
        if (saves.empty())
            return std::nullopt;
        SaveChoice c = saves.front();
        saves.pop_front();
        return c;
    }
    std::deque<std::string> opens;
    std::deque<SaveChoice> saves;
    int opened = 0;
    std::vector<FileFilter> last_filters;
    int last_preselected = -1;
    std::string last_folder, last_proposed;
};

// Polls until done() holds or ms milliseconds pass, 10 s by default. Each round runs the tasks
// posted to the recording host and processes Qt events for up to 5 ms, so results from the
// instrument connection reach the window. The last check after the timeout still counts a
// condition that became true in the final round.
bool wait_for(RecordingHost& h, const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        h.run_posted();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done())
            return true;
    }
    return done();
}

class MainWindowCommands : public ::testing::Test {
protected:
    // Each test gets a fresh folder, used as both read and write path, a new window, and the
    // scripted chooser and recording panel plugged in.
    void SetUp() override
    {
        std::error_code ec;
        // Removing the stored settings file means no settings stored by an earlier run reach the
        // window.
        fs::remove(settings_store_path(), ec);
        folder_ = fs::temp_directory_path() / ("tintrack-mw-" + std::to_string(::getpid()));
        fs::remove_all(folder_, ec);
        fs::create_directories(folder_);
        copy_text(settings().read_path, std::string_view(folder_.string()));
        copy_text(settings().write_path, std::string_view(folder_.string()));
        window_ = std::make_unique<MainWindow>(nullptr, nullptr, MainWindowOptions{.driver_folder = TINTRACK_BIN_DIR});
        // The chooser and panel are members declared before window_, so they outlive the window
        // that keeps pointers to them.
        window_->set_file_chooser(&chooser_);
        window_->set_panel(nullptr, &panel_);
    }
    void TearDown() override
    {
        window_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // Creates a measurement of the given kind straight in the window's document, optionally linked
    // to a standard. Its single spectrum has 31 points from 400 to 700 nm, each being level plus
    // 0.005 per step; it is added through the lists so the tree sees it. The lists are then marked
    // modified, so a test starting with add() has unsaved changes.
    Measurement* add(MeasurementKind kind, std::string_view name, double level, Measurement* linked = nullptr)
    {
        MeasurementPtr t = measurement_new(kind);
        set_name(t->header.name, u16(name));
        set_grid(*t, {.first = 400, .last = 700, .step = 10});
        Measurement* m = lists().create_measurement(t.get(), kind, linked);
        SpectrumRecord* s = lists().add_spectrum(*m, -1, nullptr);
        for (int i = 0; i < 31; ++i)
            s->values[i] = level + 0.005 * i;
        s->point_count = 31;
        lists().mark_modified();
        return m;
    }
    static std::vector<std::string> names(NodeRange<Measurement> list)
    {
        std::vector<std::string> out;
        for (Measurement* m : list)
            out.push_back(name_of(m->header));
        return out;
    }
    // Counts every message box recorded so far; tests compare it before and after a command to
    // show the command asked nothing.
    int boxes() const { return static_cast<int>(host_->calls(HostCall::Kind::MessageBox).size()); }
    // Text of the most recent message box, or empty when none was shown.
    std::string last_box() const
    {
        const auto b = host_->calls(HostCall::Kind::MessageBox);
        return b.empty() ? std::string() : b.back().text;
    }
    void command(CommandId id) { window_->on_command(command_int(id)); }
    // A file holding the standards `names`, written by the program itself.
    std::string standards_file(const char* file, std::initializer_list<const char*> list)
    {
        // Every measurement in the lists at this point is saved, not only the ones named here,
        // through a queued save choice with filter 1 and Save All. The lists are then cleared so
        // the test starts empty with the file on disk.
        for (const char* n : list)
            add(MeasurementKind::Standard, n, 0.3);
        const std::string path = (folder_ / file).string();
        chooser_.saves.push_back({path, 1});
        command(CommandId::FileSaveAll);
        lists().clear_all();
        return path;
    }

    // The window's document's lists.
    Collections& lists() const { return window_->document().collections(); }

    ScopedColourState colour_{true};
    ScopedSettings settings_;
    ScopedValueCatalogue catalogue_;
    ScopedRecordingHost host_;
    fs::path folder_;
    RecordingPanel panel_;
    ScriptedChooser chooser_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowCommands, OpenAskedWhenModifiedAndAddNeverAsks)
{
    const std::string path = standards_file("lot.cxf", {"Red", "Blue"});
    ASSERT_TRUE(fs::exists(path));
    add(MeasurementKind::Sample, "Kept", 0.5);
    ASSERT_TRUE(lists().modified());

    // Cancel: no dialog, nothing changes.
    host_->push_answer(MessageAnswer::Cancel);
    chooser_.opens.push_back(path);
    // On Cancel the path queued above is not taken, because the question comes before the dialog;
    // the Open below uses that same queued path.
    command(CommandId::FileOpen);
    EXPECT_EQ(last_box(), "Изменения не сохранены, продолжать?");
    EXPECT_EQ(chooser_.opened, 0);
    EXPECT_EQ(names(lists().samples()), std::vector<std::string>{"Kept"});

    // OK: the open dialog in the read path with the program's filters, then the lists are replaced.
    host_->push_answer(MessageAnswer::Ok);
    command(CommandId::FileOpen);
    EXPECT_EQ(chooser_.opened, 1);
    ASSERT_EQ(chooser_.last_filters.size(), open_filters().size());
    EXPECT_EQ(chooser_.last_filters[0].pattern, "*.cxf;*.exp;*.qtx;*.recipe;*.ti3;*.cgats;*.txt");
    EXPECT_EQ(chooser_.last_preselected, 0);
    EXPECT_EQ(chooser_.last_folder, folder_.string());
    EXPECT_TRUE(lists().samples().empty());
    // The file was written with "Red" added before "Blue", yet the lists come back sorted by name.
    EXPECT_EQ(names(lists().standards()), (std::vector<std::string>{"Blue", "Red"}));
    // The tree shows them in the sorted order too.
    QTreeWidgetItem* root = TreeAdapter::item_of(lists().standards_root());
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Blue"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Red"));
    EXPECT_FALSE(lists().modified());
    // After an open the title carries the file name and no trailing " *", since nothing is
    // modified.
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("lot.cxf - Tintrack"));

    // Add asks nothing, even with changes, and keeps what is there.
    add(MeasurementKind::Sample, "Extra", 0.4);
    const int asked = boxes();
    chooser_.opens.push_back(path);
    command(CommandId::FileAdd);
    EXPECT_EQ(boxes(), asked);
    // The file holds only standards, so the samples are exactly what was there before the Add.
    EXPECT_EQ(names(lists().samples()), std::vector<std::string>{"Extra"});
    EXPECT_EQ(names(lists().standards()).size(), 2u);  // same names: no duplicates
    // Add leaves the document modified, so the title keeps its " *".
    EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral(" *")));
}

TEST_F(MainWindowCommands, NewAsksAndBacksUpBeforeClearing)
{
    add(MeasurementKind::Sample, "S", 0.5);
    // Cancel leaves the samples, proving New asks before it clears anything.
    host_->push_answer(MessageAnswer::Cancel);
    command(CommandId::FileNew);
    EXPECT_FALSE(lists().samples().empty());

    host_->push_answer(MessageAnswer::Ok);
    command(CommandId::FileNew);
    EXPECT_TRUE(lists().samples().empty());
    // With no file name the title is the program name alone.
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Tintrack"));
    // The final backup of the modified samples was written first.
    EXPECT_TRUE(fs::exists(fs::path(data_folder()) / "backup"));
}

TEST_F(MainWindowCommands, SaveEachWayWithExtensionRulesAndOverwriteQuestion)
{
    Measurement* std1 = add(MeasurementKind::Standard, "Std", 0.3);
    add(MeasurementKind::Sample, "Smp", 0.4, std1);

    // Standards only, with the first filter and no extension typed: ".cxf" appended.
    chooser_.saves.push_back({(folder_ / "standards").string(), 1});
    command(CommandId::FileSaveStandards);
    // The document has no name yet, so the proposed name is "Untitled" in the write path.
    EXPECT_EQ(chooser_.last_proposed, (folder_ / "Untitled").string());
    ASSERT_EQ(chooser_.last_filters.size(), save_filters().size());
    // The third filter is the CSV export; filter 3 in later tests refers to it.
    EXPECT_EQ(chooser_.last_filters[2].name, "CSV file (for ColorECSpert)");
    const std::string std_text = read_file(folder_ / "standards.cxf");
    EXPECT_NE(std_text.find("Std"), std::string::npos);
    EXPECT_EQ(std_text.find("Smp"), std::string::npos);
    // A part saved leaves the samples unsaved: the document keeps its unsaved mark and its name,
    // so closing still asks.
    EXPECT_TRUE(lists().modified());
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Tintrack *"));

    // Samples only.
    chooser_.saves.push_back({(folder_ / "samples").string(), 2});
    command(CommandId::FileSaveSamples);
    EXPECT_EQ(chooser_.last_proposed, (folder_ / "Untitled").string());
    const std::string smp_text = read_file(folder_ / "samples.cxf");
    EXPECT_NE(smp_text.find("Smp"), std::string::npos);
    EXPECT_NE(smp_text.find("CxF3"), std::string::npos);  // the second filter: CxF 3

    // A typed ".cxf" with the QTX filter writes CxF.
    chooser_.saves.push_back({(folder_ / "all.cxf").string(), 4});
    command(CommandId::FileSaveAll);
    const std::string all_text = read_file(folder_ / "all.cxf");
    EXPECT_NE(all_text.find("Std"), std::string::npos);
    EXPECT_NE(all_text.find("Smp"), std::string::npos);

    // One node from its context menu.
    window_->set_context_node(&std1->header);
    chooser_.saves.push_back({(folder_ / "one").string(), 1});
    command(CommandId::FileSaveNode);
    EXPECT_EQ(read_file(folder_ / "one.cxf").find("Smp"), std::string::npos);

    // An existing file with "Owerwrite ack": No leaves it, Yes replaces it.
    add(MeasurementKind::Sample, "Later", 0.6);
    const std::string before = read_file(folder_ / "one.cxf");
    // With No the file stays byte for byte as before and the document stays modified.
    host_->push_answer(MessageAnswer::No);
    chooser_.saves.push_back({(folder_ / "one.cxf").string(), 1});
    command(CommandId::FileSaveAll);
    EXPECT_NE(last_box().find("уже существует"), std::string::npos);
    EXPECT_EQ(read_file(folder_ / "one.cxf"), before);
    EXPECT_TRUE(lists().modified());
    host_->push_answer(MessageAnswer::Yes);
    chooser_.saves.push_back({(folder_ / "one.cxf").string(), 1});
    command(CommandId::FileSaveAll);
    EXPECT_NE(read_file(folder_ / "one.cxf").find("Later"), std::string::npos);

    // Without the setting nothing is asked.
    settings().owerwrite_ack = 0;
    const int asked = boxes();
    chooser_.saves.push_back({(folder_ / "one.cxf").string(), 1});
    command(CommandId::FileSaveAll);
    EXPECT_EQ(boxes(), asked);
}

TEST_F(MainWindowCommands, SaveResultsWritesTheValuesReportAsText)
{
    Measurement* standard = add(MeasurementKind::Standard, "Std", 0.3);
    Measurement* sample = add(MeasurementKind::Sample, "Smp", 0.4, standard);
    // The standard and the sample are both selected, so the report has a sample to compare against
    // the standard.
    lists().select_spectrum(standard->spectra[0], {});
    lists().select_spectrum(sample->spectra[0], {});
    chooser_.saves.push_back({(folder_ / "results").string(), 1});
    command(CommandId::FileSaveResults);
    ASSERT_EQ(chooser_.last_filters.size(), 1u);
    EXPECT_EQ(chooser_.last_filters[0].pattern, "*.txt");
    const std::string text = read_file(folder_ / "results.txt");
    // The file must equal the report text built from the same lists and conditions, so the command
    // writes the report unchanged.
    EXPECT_EQ(text, values_report_text(current_report_input(lists(), window_->document().conditions())));
    EXPECT_NE(text.find("Smp"), std::string::npos);
}

TEST_F(MainWindowCommands, SaveResultsTableWritesTheSelectedSamplesAsCsv)
{
    Measurement* standard = add(MeasurementKind::Standard, "Std", 0.3);
    Measurement* sample = add(MeasurementKind::Sample, "Smp, \"A\"", 0.4, standard);
    add(MeasurementKind::Sample, "Unselected", 0.5, standard);
    lists().select_spectrum(standard->spectra[0], {});
    lists().select_spectrum(sample->spectra[0], {});
    chooser_.saves.push_back({(folder_ / "table").string(), 1});
    command(CommandId::FileSaveResultsTable);
    ASSERT_EQ(chooser_.last_filters.size(), 1u);
    EXPECT_EQ(chooser_.last_filters[0].pattern, "*.csv");
    const std::string csv = read_file(folder_ / "table.csv");
    // The file starts with the UTF-8 byte order mark followed by the header row.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFИмя,Эталон,Дата,", 0), 0u) << csv;
    // The selected sample only (the standard is no row), its name quoted with the quotes doubled.
    EXPECT_NE(csv.find("\r\n\"Smp, \"\"A\"\"\",Std,"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("Unselected"), std::string::npos) << csv;

    // The status bar counts the selected samples against the current standard.
    lists().set_current_standard(standard->spectra[0]);
    window_->tree()->itemClicked(TreeAdapter::item_of(sample->spectra[0]->header), 0);
    const std::string status = host_->status(3);
    EXPECT_EQ(status.rfind("Образцов: 1, ", 0), 0u) << status;
    EXPECT_NE(status.find("ΔE среднее"), std::string::npos) << status;
}

TEST_F(MainWindowCommands, SaveReportAsPdfWritesTheCurrentStandardsReport)
{
    Measurement* standard = add(MeasurementKind::Standard, "Std", 0.3);
    Measurement* sample = add(MeasurementKind::Sample, "Smp", 0.4, standard);
    lists().select_spectrum(standard->spectra[0], {});
    lists().select_spectrum(sample->spectra[0], {});
    chooser_.saves.push_back({(folder_ / "report").string(), 0});
    command(CommandId::FileSaveReportPdf);
    ASSERT_EQ(chooser_.last_filters.size(), 1u);
    EXPECT_EQ(chooser_.last_filters[0].pattern, "*.pdf");
    const std::string pdf = read_file(folder_ / "report.pdf");
    // The file must begin with the PDF header and contain the end-of-file marker.
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

TEST_F(MainWindowCommands, SaveInAFormatWithoutWriterIsReportedNotPretended)
{
    add(MeasurementKind::Sample, "Smp", 0.4);
    // Filter 3 is the CSV export, and no extension is typed.
    chooser_.saves.push_back({(folder_ / "for_ecs").string(), 3});
    command(CommandId::FileSaveAll);
    if (fs::exists(folder_ / "for_ecs.csv")) {
        // A CSV writer is part of this build: the file is written where the filter says, an
        // export that saves nothing the program could open again.
        EXPECT_TRUE(lists().modified());
    } else {
        // Without a writer, a box names the file with the filter's extension added, and the
        // document stays modified.
        EXPECT_NE(last_box().find("for_ecs.csv"), std::string::npos);
        EXPECT_TRUE(lists().modified());
    }
}

// Saving in a format the program opens again names the document and clears the unsaved mark; an
// export the program cannot open (CSV) does neither.
TEST_F(MainWindowCommands, OnlyAFileTheProgramOpensNamesTheDocument)
{
    Measurement* standard = add(MeasurementKind::Standard, "Std", 0.3);
    add(MeasurementKind::Sample, "Smp", 0.4, standard);
    chooser_.saves.push_back({(folder_ / "doc").string(), 1});
    command(CommandId::FileSaveAll);
    // A save in a format the program opens gives the title the file's name, with the extension the
    // filter added.
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("doc.cxf - Tintrack"));

    add(MeasurementKind::Sample, "Later", 0.5);
    // The CSV export keeps the name doc.cxf and adds " *" to the title.
    chooser_.saves.push_back({(folder_ / "for_ecs").string(), 3});
    command(CommandId::FileSaveAll);
    ASSERT_TRUE(fs::exists(folder_ / "for_ecs.csv"));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("doc.cxf - Tintrack *"));
    EXPECT_TRUE(lists().modified());

    // Filter 4 saves QTX. The proposed name is the document's name without extension, and the
    // document is then renamed to lot.qtx and left unmodified.
    chooser_.saves.push_back({(folder_ / "lot").string(), 4});
    command(CommandId::FileSaveAll);
    EXPECT_EQ(chooser_.last_proposed, (folder_ / "doc").string());
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("lot.qtx - Tintrack"));
    EXPECT_FALSE(lists().modified());
}

TEST_F(MainWindowCommands, TreeCommandsLinkMoveCopyDelete)
{
    Collections& c = lists();
    Measurement* standard = add(MeasurementKind::Standard, "Std", 0.3);
    Measurement* sample = add(MeasurementKind::Sample, "Smp", 0.4);
    TreeAdapter* tree = window_->tree();

    // Clicks in the tree choose the current standard and sample.
    tree->itemClicked(TreeAdapter::item_of(standard->spectra[0]->header), 0);
    tree->itemClicked(TreeAdapter::item_of(sample->spectra[0]->header), 0);
    ASSERT_EQ(c.current_standard(), standard->spectra[0]);
    ASSERT_EQ(c.current_sample(), sample->spectra[0]);

    // The command toggles: the first send links the current sample to the current standard, the
    // second unlinks it.
    command(CommandId::LinkToStandard);
    EXPECT_EQ(sample->linked_standard, standard);
    command(CommandId::LinkToStandard);
    EXPECT_EQ(sample->linked_standard, nullptr);

    // Copy the standard to the samples: a linked copy.
    window_->set_context_node(&standard->header);
    command(CommandId::CopyToSamples);
    ASSERT_EQ(names(c.samples()), (std::vector<std::string>{"Smp", "Std"}));
    // The samples are sorted, so the second one, "Std", is the copy.
    Measurement* copy = *++c.samples().begin();
    EXPECT_EQ(copy->linked_standard, standard);

    // Move the selected sample to the standards.
    tree->itemClicked(TreeAdapter::item_of(sample->spectra[0]->header), 0);
    command(CommandId::MoveToStandards);
    EXPECT_EQ(names(c.standards()), (std::vector<std::string>{"Smp", "Std"}));
    EXPECT_EQ(names(c.samples()), std::vector<std::string>{"Std"});

    // Delete: the tree loses the item with the node.
    const int roots_children = TreeAdapter::item_of(c.standards_root())->childCount();
    // "Smp" sorts first among the standards, so it is the one deleted and "Std" remains.
    window_->set_context_node(&c.standards().front()->header);
    host_->push_answer(MessageAnswer::Yes);  // the question before the deletion
    command(CommandId::DeleteStandard);
    EXPECT_EQ(names(c.standards()), std::vector<std::string>{"Std"});
    EXPECT_EQ(TreeAdapter::item_of(c.standards_root())->childCount(), roots_children - 1);
    // The context node is cleared so it never points at the deleted node.
    EXPECT_EQ(window_->context_node(), nullptr);
}

TEST_F(MainWindowCommands, TreeFollowsRenameNestingAndBold)
{
    Collections& c = lists();
    // With nested samples on, a linked sample's tree item sits under its standard's item.
    settings().nested_samples = 1;
    Measurement* standard = add(MeasurementKind::Standard, "Std", 0.3);
    Measurement* sample = add(MeasurementKind::Sample, "Smp", 0.4, standard);
    QTreeWidgetItem* std_item = TreeAdapter::item_of(standard->header);
    EXPECT_EQ(TreeAdapter::item_of(sample->header)->parent(), std_item);

    // In-place rename reaches the collections; an empty name is refused and the old one returns.
    QTreeWidgetItem* item = TreeAdapter::item_of(sample->header);
    // Editing the item text in place renames the measurement in the collections.
    item->setText(0, QStringLiteral("Renamed"));
    EXPECT_EQ(name_of(sample->header), "Renamed");
    // An empty name is refused, and the item shows the last accepted name again.
    item->setText(0, QString());
    EXPECT_EQ(item->text(0), QStringLiteral("Renamed"));

    // Deleting the standard un-nests its sample.
    window_->set_context_node(&standard->header);
    host_->push_answer(MessageAnswer::Yes);
    command(CommandId::DeleteStandard);
    // Once its standard is deleted, the sample moves back under the samples root.
    EXPECT_EQ(TreeAdapter::item_of(sample->header)->parent(), TreeAdapter::item_of(c.samples_root()));

    // The current standard is bold.
    Measurement* other = add(MeasurementKind::Standard, "Other", 0.2);
    window_->tree()->itemClicked(TreeAdapter::item_of(other->spectra[0]->header), 0);
    EXPECT_TRUE(TreeAdapter::item_of(other->spectra[0]->header)->font(0).bold());
}

TEST_F(MainWindowCommands, FindByNameSelectsOrSaysNotFound)
{
    add(MeasurementKind::Standard, "Alpha 1", 0.3);
    Measurement* beta = add(MeasurementKind::Standard, "Beta 2", 0.4);
    QLineEdit* search = window_->search_field();
    // Lower-case "beta" finds "Beta 2", and Return starts the search; the match becomes the tree's
    // current item.
    QTest::keyClicks(search, QStringLiteral("beta"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(lists().last_match(), beta);
    EXPECT_EQ(window_->tree()->currentItem(), TreeAdapter::item_of(beta->spectra[0]->header));

    search->clear();
    QTest::keyClicks(search, QStringLiteral("gamma"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(last_box(), "Эталон не найден\r\nПроверьте имя эталона");
}

// Answers the next modal dialog: fills its fields and presses a button.
void answer_dialog(std::vector<QString> fields, const char* button)
{
    QTimer::singleShot(0, [fields, button] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        for (size_t i = 0; i < fields.size(); ++i) {
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("field%1").arg(i));
            ASSERT_NE(edit, nullptr);
            edit->setText(fields[i]);
        }
        d->findChild<QPushButton*>(button)->click();
    });
}

TEST_F(MainWindowCommands, ToleranceDialogStoresNumbersAndCancelKeepsThem)
{
    // A comma as decimal mark is accepted ("1,5" gives 1.5) alongside a point ("0.25").
    answer_dialog({"1,5", "2", "0.25"}, "ok");
    command(CommandId::Tolerances);
    EXPECT_DOUBLE_EQ(settings().tolerance_eab, 1.5);
    EXPECT_DOUBLE_EQ(settings().tolerance_ecmc, 2.0);
    EXPECT_DOUBLE_EQ(settings().tolerance_wi, 0.25);

    // Cancel leaves the 1.5 stored by the OK above.
    answer_dialog({"9", "9", "9"}, "cancel");
    command(CommandId::Tolerances);
    EXPECT_DOUBLE_EQ(settings().tolerance_eab, 1.5);

    // A field that is no number is refused with a message; the dialog stays until cancelled.
    QTimer::singleShot(0, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        d->findChild<QLineEdit*>("field1")->setText("abc");
        d->findChild<QPushButton*>("ok")->click();
        EXPECT_TRUE(d->isVisible());
        d->findChild<QPushButton*>("cancel")->click();
    });
    command(CommandId::Tolerances);
    EXPECT_NE(last_box().find("Ecmc"), std::string::npos);
    EXPECT_DOUBLE_EQ(settings().tolerance_ecmc, 2.0);
}

TEST_F(MainWindowCommands, MetamerismDialogChoosesTheSecondIlluminant)
{
    // The second illuminant starts as CIE_A, and the first is shown in a line edit that holds
    // CIE_D65.
    ASSERT_STREQ(colour_selections().mi_illuminant->name, "CIE_A");
    QTimer::singleShot(0, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->findChild<QLineEdit*>("illuminant1")->text(), QStringLiteral("CIE_D65"));
        auto* second = d->findChild<QComboBox*>("illuminant2");
        EXPECT_EQ(second->currentText(), QStringLiteral("CIE_A"));
        second->setCurrentIndex(second->findText(QStringLiteral("CIE_C")));
        d->findChild<QPushButton*>("ok")->click();
    });
    command(CommandId::MetamerismIlluminants);
    // Both the live colour selection and the stored setting follow the choice.
    EXPECT_STREQ(colour_selections().mi_illuminant->name, "CIE_C");
    EXPECT_STREQ(settings().mi_illuminant, "CIE_C");
}

TEST_F(MainWindowCommands, CorrectionValuesOfASpectrum)
{
    Measurement* m = add(MeasurementKind::Sample, "S", 0.4);
    // Cleared first, so the modified check below shows that the correction dialog set it.
    lists().clear_modified();
    window_->set_context_node(&m->spectra[0]->header);
    // Corrections go to the context node's spectrum; "-0,25" is read with a comma as decimal mark.
    answer_dialog({"1.5", "-0,25", "2"}, "ok");
    command(CommandId::CorrectionValues);
    EXPECT_DOUBLE_EQ(m->spectra[0]->correction[0], 1.5);
    EXPECT_DOUBLE_EQ(m->spectra[0]->correction[1], -0.25);
    EXPECT_DOUBLE_EQ(m->spectra[0]->correction[2], 2.0);
    EXPECT_TRUE(lists().modified());
}

TEST_F(MainWindowCommands, ValueSetSwitchSavesTheCurrentSetAndLoadsTheChosen)
{
    const fs::path data(data_folder());
    fs::create_directories(data);
    write_file(data / "short.val", "dEcmc  Only this\n");
    // An empty start file means only the start-up filling runs, which lists the value sets in the
    // data folder.
    window_->start_run("");  // the value-set list is filled as at start
    ASSERT_TRUE(panel_.choose(CommandId::ValueSet, u"short.val"));
    // Switching first writes the current set to default.val, then loads short.val, whose text
    // begins with "dEcmc".
    command(CommandId::ValueSet);
    EXPECT_TRUE(fs::exists(data / "default.val"));
    EXPECT_EQ(value_set_text().substr(0, 5), "dEcmc");
    // Removed here because TearDown only removes folder_.
    fs::remove(data / "short.val");
    fs::remove(data / "default.val");
}

// The scripts beside the program are listed and the choice kept; Run starts the chosen one (here
// it opens the wavelength window and waits), Cancel ends it.
TEST_F(MainWindowCommands, ScriptListKeepsTheChoiceAndRunsAndCancelsIt)
{
    const std::u16string chosen = u"minimum_reflectance.scr";
    // The first send fills the script list from the scripts beside the program.
    command(CommandId::ScriptSelect);
    const auto& list = panel_.controls[command_int(CommandId::ScriptSelect)];
    ASSERT_NE(std::find(list.items.begin(), list.items.end(), chosen), list.items.end());
    ASSERT_TRUE(panel_.choose(CommandId::ScriptSelect, chosen));
    // Sent after choose() so the window stores the chosen script name.
    command(CommandId::ScriptSelect);
    EXPECT_STREQ(settings().script_name, "minimum_reflectance.scr");
    ASSERT_GE(list.selected, 0);
    EXPECT_EQ(list.items[static_cast<size_t>(list.selected)], chosen);

    command(CommandId::ScriptRun);
    // The script runs asynchronously; within 3 s it must reach the point where it waits for a
    // wavelength.
    ASSERT_TRUE(wait_for(host_.host(), [&] { return window_->script().waiting_for_wavelength(); }, 3000));
    ASSERT_TRUE(window_->script().running());
    EXPECT_TRUE(window_->script().waiting_for_wavelength());
    auto* wl = window_->findChild<QDialog*>("WLInput");
    ASSERT_NE(wl, nullptr);
    EXPECT_TRUE(wl->isVisible());
    // Run stays disabled while a script is running.
    EXPECT_FALSE(panel_.controls[command_int(CommandId::ScriptRun)].enabled);

    // Cancel ends the script, hides the wavelength window and enables Run again.
    command(CommandId::ScriptCancel);
    EXPECT_FALSE(window_->script().running());
    EXPECT_FALSE(wl->isVisible());
    EXPECT_TRUE(panel_.controls[command_int(CommandId::ScriptRun)].enabled);
}

TEST_F(MainWindowCommands, SettingsSwitchesStoreTheirSettingAndShapeTheTabRow)
{
    for (const SettingSwitch& sw : setting_switches()) {
        const int id = command_int(sw.id);
        // Each switch is set to the opposite of its current setting, so sending its command must
        // flip the setting through the member pointer.
        panel_.controls[id].checked = settings().*sw.value == 0;
        const int32_t wanted = panel_.controls[id].checked ? 1 : 0;
        window_->on_command(id);
        EXPECT_EQ(settings().*sw.value, wanted) << id;
    }
    // Terminal and Show tabs are now both toggled from their defaults: Log listed, no tab row.
    TabRow* row = window_->tab_row();
    EXPECT_EQ(settings().terminal, 1);
    EXPECT_EQ(settings().show_tabs, 0);
    // With tabs off there is no tab bar, though the row still lists its views, Log last because
    // the terminal is on.
    EXPECT_EQ(row->tabs(), nullptr);
    EXPECT_EQ(row->listed().back(), ViewKind::Log);

    panel_.controls[command_int(CommandId::ShowTabsSwitch)].checked = true;
    command(CommandId::ShowTabsSwitch);
    ASSERT_NE(row->tabs(), nullptr);
    // Nine tabs with Log; index 8, the last, is Log, and the view's name is stored as the view
    // mode.
    EXPECT_EQ(row->tabs()->count(), 9);
    row->tabs()->setCurrentIndex(8);
    EXPECT_EQ(row->active(), ViewKind::Log);
    EXPECT_STREQ(settings().view_mode, "Log");

    // Terminal off: the Log tab goes and the view moves to the first one.
    panel_.controls[command_int(CommandId::TerminalSwitch)].checked = false;
    // With the terminal off the Log tab goes, leaving eight, and the active view falls back to
    // Spectrum.
    command(CommandId::TerminalSwitch);
    EXPECT_EQ(row->tabs()->count(), 8);
    EXPECT_EQ(row->active(), ViewKind::Spectrum);

    // Show tabs off keeps the view it is on.
    row->tabs()->setCurrentIndex(5);
    panel_.controls[command_int(CommandId::ShowTabsSwitch)].checked = false;
    command(CommandId::ShowTabsSwitch);
    EXPECT_EQ(row->tabs(), nullptr);
    EXPECT_EQ(row->active(), ViewKind::Qc);
}

TEST_F(MainWindowCommands, IlluminantObserverAndSearchCriterionFromThePanel)
{
    // Choosing an entry stores its name in the settings and switches the live colour selection.
    ASSERT_TRUE(panel_.choose(CommandId::Illuminant, u"CIE_A"));
    command(CommandId::Illuminant);
    EXPECT_STREQ(settings().illuminant_name, "CIE_A");
    EXPECT_STREQ(colour_selections().illuminant->name, "CIE_A");

    ASSERT_TRUE(panel_.choose(CommandId::Observer, u"CIE1931"));
    command(CommandId::Observer);
    EXPECT_STREQ(settings().observer_name, "CIE1931");
    EXPECT_STREQ(colour_selections().observer->name, "CIE1931");

    // Six search criteria are offered; "VCI" is stored as 3.
    ASSERT_EQ(panel_.controls[command_int(CommandId::SearchCriterion)].items.size(), 6u);
    ASSERT_TRUE(panel_.choose(CommandId::SearchCriterion, u"VCI"));
    command(CommandId::SearchCriterion);
    EXPECT_EQ(settings().search_type, 3);

    // The weighting list offers the plain sum and the two E308 tables; a choice is the setting.
    ASSERT_EQ(panel_.controls[command_int(CommandId::Weighting)].items.size(), 3u);
    ASSERT_TRUE(panel_.choose(CommandId::Weighting, u"ASTM E308, таблица 6"));
    command(CommandId::Weighting);
    EXPECT_EQ(settings().weighting, 2);
    EXPECT_EQ(current_colour_conditions().weighting, Weighting::E308Table6);
}

TEST_F(MainWindowCommands, DroppedFilesAreAddedAndTheStartFileIsLoggedBeforeReady)
{
    const std::string path = standards_file("dropped.cxf", {"Dropped"});
    add(MeasurementKind::Sample, "Here", 0.5);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    // The file holds only the standard "Dropped", so dropping it adds that standard and keeps the
    // sample "Here".
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(fs::exists(path));
    // Delivered as the window system would, past the drag manager that offscreen Qt has not.
    static_cast<QObject*>(window_.get())->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(names(lists().standards()), std::vector<std::string>{"Dropped"});
    EXPECT_EQ(names(lists().samples()), std::vector<std::string>{"Here"});

    lists().clear_all();
    ScopedLogCapture log;
    // Starting with a file logs its loading line before the ready line, loads the file and names
    // the document after it.
    window_->start_run(path);
    const size_t loading = log.text().find("Loading '" + path + "'\n");
    ASSERT_NE(loading, std::string::npos) << log.text();
    EXPECT_GT(log.text().find("Ready ...\n"), loading);
    EXPECT_EQ(names(lists().standards()), std::vector<std::string>{"Dropped"});
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("dropped.cxf - Tintrack"));
}

TEST_F(MainWindowCommands, UnknownFileTypeIsRefusedBeforeClearing)
{
    add(MeasurementKind::Sample, "Kept", 0.5);
    // Cleared so opening asks no unsaved-changes question, and the only box is the refusal naming
    // the file.
    lists().clear_modified();
    write_file(folder_ / "notes.txt", "x");
    chooser_.opens.push_back((folder_ / "notes.txt").string());
    command(CommandId::FileOpen);
    EXPECT_NE(last_box().find("notes.txt"), std::string::npos);
    EXPECT_EQ(names(lists().samples()), std::vector<std::string>{"Kept"});
}

TEST_F(MainWindowCommands, WalkThroughWithTheSimulatedInstrument)
{
    RecordingHost& h = host_.host();
    // Beeping is switched off for the instrument's replies.
    settings().beep = 0;
    // Choose the simulator in the driver list.
    ASSERT_TRUE(panel_.choose(CommandId::DeviceType, u"imulat")) << "no simulator driver listed";
    command(CommandId::DeviceType);
    ASSERT_NE(window_->connection().driver(), nullptr);

    command(CommandId::DeviceConnect);
    // Connecting is asynchronous, so the test polls until the connection reports it is up.
    ASSERT_TRUE(wait_for(h, [&] { return window_->connection().connected(); }));
    EXPECT_TRUE(panel_.controls[command_int(CommandId::DeviceMeasure)].enabled);

    command(CommandId::DeviceCalibrate);
    // Calibration ends with a box; the wait looks for that text among all boxes shown so far.
    ASSERT_TRUE(wait_for(h, [&] {
        for (const HostCall& c : h.calls(HostCall::Kind::MessageBox))
            if (c.text == "Калибровка завершена.")
                return true;
        return false;
    })) << last_box();

    // A standard: the standards root is made active with a click.
    Collections& c = lists();
    // Clicking the standards root makes it the active root, so the next reading becomes a
    // standard.
    window_->tree()->itemClicked(TreeAdapter::item_of(c.standards_root()), 0);
    command(CommandId::DeviceMeasure);
    // A reading is finished once it is listed and no measurement is in progress any more.
    ASSERT_TRUE(wait_for(h, [&] { return !c.standards().empty() && c.in_progress() == nullptr; }));
    Measurement* standard = c.standards().front();

    // A sample: any other click makes the samples root active again.
    ASSERT_EQ(standard->spectrum_count(), 1);
    // Clicking the samples root makes the samples root active again.
    window_->tree()->itemClicked(TreeAdapter::item_of(c.samples_root()), 0);
    command(CommandId::DeviceMeasure);
    ASSERT_TRUE(wait_for(h, [&] { return !c.samples().empty() && c.in_progress() == nullptr; }));
    Measurement* sample = c.samples().front();
    EXPECT_EQ(TreeAdapter::item_of(sample->header)->parent(), TreeAdapter::item_of(c.samples_root()));
    EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral(" *")));

    // The values of the sample against the standard.
    window_->tree()->itemClicked(TreeAdapter::item_of(sample->spectra[0]->header), 0);
    c.set_current_standard(standard->spectra[0]);
    int produced = 0;
    // produced counts the samples the report was built for, here exactly one.
    const std::string report = values_report_text(current_report_input(lists(), window_->document().conditions()), &produced);
    EXPECT_EQ(produced, 1);
    EXPECT_NE(report.find("Standard:\t" + name_of(standard->header)), std::string::npos) << report;
    const size_t de = report.find("Eab*:\t\t");
    ASSERT_NE(de, std::string::npos) << report;
    // "Eab*:\t\t" is seven characters, so report[de + 7] is the first character of the value,
    // which must be a digit.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(report[de + 7]))) << report.substr(de, 40);

    command(CommandId::DeviceDisconnect);
    EXPECT_TRUE(wait_for(h, [&] { return !window_->connection().connected(); }));
}

TEST_F(MainWindowCommands, MeasureAsStandardThenAsASampleOfIt)
{
    RecordingHost& h = host_.host();
    settings().beep = 0;
    Collections& c = lists();
    // The panel offers the two kinds, the setting's one chosen.
    ASSERT_EQ(panel_.controls[command_int(CommandId::MeasureAs)].items.size(), 2u);
    EXPECT_EQ(panel_.selected(command_int(CommandId::MeasureAs)), 0);
    ASSERT_TRUE(panel_.choose(CommandId::DeviceType, u"imulat")) << "no simulator driver listed";
    command(CommandId::DeviceType);
    command(CommandId::DeviceConnect);
    ASSERT_TRUE(wait_for(h, [&] { return window_->connection().connected(); }));

    // "Standard" is remembered and files the reading as a standard, whatever item was clicked last.
    ASSERT_TRUE(panel_.choose(CommandId::MeasureAs, u"Эталон"));
    // The standard choice is stored as 1 and makes the standards root active at once.
    command(CommandId::MeasureAs);
    EXPECT_EQ(settings().measure_as, 1);
    EXPECT_EQ(&c.active_root(), &c.standards_root());
    // The click on the samples root afterwards does not change where the reading goes.
    window_->tree()->itemClicked(TreeAdapter::item_of(c.samples_root()), 0);
    command(CommandId::DeviceMeasure);
    ASSERT_TRUE(wait_for(h, [&] { return !c.standards().empty() && c.in_progress() == nullptr; }));
    Measurement* standard = c.standards().front();
    EXPECT_TRUE(c.samples().empty());
    c.set_current_standard(standard->spectra[0]);

    // "Sample of the current standard": the next reading is a sample linked to that standard.
    ASSERT_TRUE(panel_.choose(CommandId::MeasureAs, u"Образец"));
    // The sample choice is stored as 0, and the next reading is linked to the current standard set
    // above.
    command(CommandId::MeasureAs);
    EXPECT_EQ(settings().measure_as, 0);
    EXPECT_EQ(&c.active_root(), &c.samples_root());
    command(CommandId::DeviceMeasure);
    ASSERT_TRUE(wait_for(h, [&] { return !c.samples().empty() && c.in_progress() == nullptr; }));
    EXPECT_EQ(names(c.standards()).size(), 1u);
    EXPECT_EQ(c.samples().front()->linked_standard, standard);
    command(CommandId::DeviceDisconnect);
    EXPECT_TRUE(wait_for(h, [&] { return !window_->connection().connected(); }));
}

TEST_F(MainWindowCommands, AbZoomSwitchFitsTheDiagramToTheToleranceOrTheFixedFrame)
{
    Measurement* standard = add(MeasurementKind::Standard, "Std", 0.3);
    Measurement* sample = add(MeasurementKind::Sample, "Smp", 0.31, standard);
    Collections& c = lists();
    c.set_current_standard(standard->spectra[0]);
    c.set_current_sample(sample->spectra[0]);
    // The size gives the view real dimensions, so its layout has a scale to read.
    window_->resize(1000, 700);
    window_->tab_row()->activate(ViewKind::CieLab);
    auto* view = dynamic_cast<AbView*>(window_->tab_row()->active_widget());
    ASSERT_NE(view, nullptr);
    // Grabbing the view makes it lay out and paint, so the range read afterwards is current.
    const auto range = [&] {
        view->grab();
        return view->layout().scale.range;
    };
    // On by default: the frame is the fitted one, far inside the fixed ±141.
    EXPECT_EQ(settings().ab_zoom, 1);
    const double fitted = range();
    EXPECT_LT(fitted, 20.0);
    // The wheel zooms out from the fitted frame as far as the fixed one, and no further.
    for (int i = 0; i < 80; ++i) {
        QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
    }
    EXPECT_DOUBLE_EQ(range(), kAbHalfRange);
    // zoom holds the log10 of the fitted range over the current one; fitted 14.1 against 141 gives
    // -1.
    EXPECT_NEAR(view->zoom(), -std::log10(kAbHalfRange / fitted), 1e-9);
    panel_.controls[command_int(CommandId::AbZoomSwitch)].checked = false;
    command(CommandId::AbZoomSwitch);
    EXPECT_EQ(settings().ab_zoom, 0);
    // With the switch off the frame is the fixed range, whatever the zoom.
    EXPECT_DOUBLE_EQ(range(), kAbHalfRange);
    panel_.controls[command_int(CommandId::AbZoomSwitch)].checked = true;
    command(CommandId::AbZoomSwitch);
    EXPECT_LT(range(), 20.0);
}

TEST_F(MainWindowCommands, SecondaryPairsDialogEditsTheSettingAndCancelKeepsIt)
{
    QTimer::singleShot(0, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        auto* ill0 = d->findChild<QComboBox*>("illuminant0");
        auto* obs0 = d->findChild<QComboBox*>("observer0");
        auto* ill1 = d->findChild<QComboBox*>("illuminant1");
        ASSERT_TRUE(ill0 && obs0 && ill1);
        // With no pair set the first illuminant shows entry 0 for none, and its observer stays
        // disabled until an illuminant is chosen.
        EXPECT_EQ(ill0->currentIndex(), 0) << "no pair set: none";
        EXPECT_FALSE(obs0->isEnabled());
        ill0->setCurrentIndex(ill0->findText(QStringLiteral("CIE_A")));
        EXPECT_TRUE(obs0->isEnabled());
        obs0->setCurrentIndex(obs0->findText(QStringLiteral("CIE1931")));
        ill1->setCurrentIndex(ill1->findText(QStringLiteral("CIE_F11")));
        d->findChild<QPushButton*>("ok")->click();
    });
    command(CommandId::SecondaryPairs);
    // The second pair gets CIE1964 with its observer left untouched; pairs are joined with commas
    // and each is illuminant/observer.
    EXPECT_STREQ(settings().secondary_pairs, "CIE_A/CIE1931,CIE_F11/CIE1964");

    // Opened again it shows the pairs set; Cancel changes nothing.
    QTimer::singleShot(0, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->findChild<QComboBox*>("illuminant1")->currentText(), QStringLiteral("CIE_F11"));
        d->findChild<QComboBox*>("illuminant0")->setCurrentIndex(0);
        // Escape closes the dialog as a cancel, so resetting the first pair to none is discarded.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    command(CommandId::SecondaryPairs);
    EXPECT_STREQ(settings().secondary_pairs, "CIE_A/CIE1931,CIE_F11/CIE1964");
}

} // namespace

// The Language list shows the stored language; a different choice is stored for the next start
// and said so once, choosing the same one again says nothing.
TEST_F(MainWindowCommands, LanguageChoiceIsStoredForTheNextStart)
{
    ASSERT_EQ(panel_.controls[command_int(CommandId::Language)].items.size(), 2u);
    // Two languages are offered, and the stored one, entry 0, is selected at start.
    EXPECT_EQ(panel_.selected(command_int(CommandId::Language)), 0);
    const int before = boxes();
    ASSERT_TRUE(panel_.choose(CommandId::Language, u"English"));
    command(CommandId::Language);
    EXPECT_STREQ(settings().language, "en");
    EXPECT_EQ(boxes(), before + 1);
    EXPECT_EQ(last_box(), "Язык интерфейса сменится при следующем запуске программы");
    // Sent again with English still selected, the choice matches the stored language, so no new
    // box appears.
    command(CommandId::Language);
    EXPECT_EQ(boxes(), before + 1);
    ASSERT_TRUE(panel_.choose(CommandId::Language, u"Русский"));
    // Choosing Russian stores "ru" for the next start.
    command(CommandId::Language);
    EXPECT_STREQ(settings().language, "ru");
}
