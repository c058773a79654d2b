// Deleting from the window asks first, naming what goes, and Ctrl+Z (or EditUndo) puts the last
// deletions back into the tree with the document marked modified.
#include "../process_state.h"

#include "app/command_ids.h"
#include "app/main_window_qt.h"
#include "app/tree_adapter_qt.h"
#include "base/encoding.h"
#include "base/settings.h"
#include "base/settings_store.h"
#include "collections/collections.h"
#include "measure/grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string name_of(const NodeHeader& h)
{
    return utf16_to_utf8(name_view(h.name));
}

class UndoCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        std::filesystem::remove(settings_store_path(), ec);
        window_ = std::make_unique<MainWindow>(nullptr, nullptr, MainWindowOptions{.driver_folder = TINTRACK_BIN_DIR});
    }
    void TearDown() override { window_.reset(); }

    Measurement* add(MeasurementKind kind, std::string_view name, Measurement* linked = nullptr)
    {
        MeasurementPtr t = measurement_new(kind);
        set_name(t->header.name, utf8_to_utf16(name));
        set_grid(*t, {.first = 400, .last = 700, .step = 10});
        Measurement* m = lists().create_measurement(t.get(), kind, linked);
        for (int k = 0; k < 2; ++k) {
            SpectrumRecord* s = lists().add_spectrum(*m, -1, nullptr);
            for (int i = 0; i < 31; ++i)
                s->values[i] = 0.2 + 0.1 * k + 0.005 * i;
            s->point_count = 31;
        }
        return m;
    }
    Measurement* find(NodeRange<Measurement> list, std::string_view name) const
    {
        for (Measurement* m : list)
            if (name_of(m->header) == name)
                return m;
        return nullptr;
    }
    // The names of the items under `node`'s item, in the tree's order.
    static std::vector<std::string> item_children(const NodeHeader& node)
    {
        std::vector<std::string> out;
        QTreeWidgetItem* item = TreeAdapter::item_of(node);
        for (int i = 0; item && i < item->childCount(); ++i)
            out.push_back(item->child(i)->text(0).toStdString());
        return out;
    }
    HostCall last_box() const
    {
        const auto b = host_->calls(HostCall::Kind::MessageBox);
        return b.empty() ? HostCall{} : b.back();
    }
    int boxes() const { return static_cast<int>(host_->calls(HostCall::Kind::MessageBox).size()); }
    void command(CommandId id) { window_->on_command(command_int(id)); }
    void delete_node(CommandId id, const NodeHeader& node)
    {
        window_->set_context_node(&node);
        command(id);
    }
    bool modified_title() const { return window_->windowTitle().endsWith(QStringLiteral(" *")); }

    // The window's document's lists.
    Collections& lists() const { return window_->document().collections(); }

    ScopedColourState colour_{true};
    ScopedSettings settings_;
    ScopedValueCatalogue catalogue_;
    ScopedRecordingHost host_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(UndoCommands, DeletingAsksNamingWhatGoesAndCtrlZPutsItBack)
{
    Collections& c = lists();
    settings().nested_samples = 1;
    Measurement* standard = add(MeasurementKind::Standard, "Std");
    add(MeasurementKind::Sample, "S1", standard);
    add(MeasurementKind::Sample, "S2", standard);
    add(MeasurementKind::Sample, "Loose");
    c.clear_modified();
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    const std::vector<std::string> under_standard = item_children(standard->header);
    ASSERT_EQ(under_standard, (std::vector<std::string>{"1", "2", "S1", "S2"}));

    // No: nothing goes. The question names the standard and its linked samples, which stay.
    host_->push_answer(MessageAnswer::No);
    delete_node(CommandId::DeleteStandard, standard->header);
    EXPECT_EQ(c.standards().front(), standard);
    const HostCall asked = last_box();
    EXPECT_NE(asked.text.find("Удалить эталон «Std»?"), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find("(2)"), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find("Ctrl+Z"), std::string::npos) << asked.text;
    EXPECT_EQ(asked.check, "Больше не спрашивать");
    EXPECT_FALSE(modified_title());

    // Yes: it goes, its samples move to the top level.
    host_->push_answer(MessageAnswer::Yes);
    delete_node(CommandId::DeleteStandard, standard->header);
    EXPECT_TRUE(c.standards().empty());
    EXPECT_EQ(item_children(c.samples_root()), (std::vector<std::string>{"Loose", "S1", "S2"}));
    EXPECT_TRUE(modified_title());

    // Saved meanwhile, then Ctrl+Z: back with its spectra and its samples under it, and the
    // document is modified again.
    c.clear_modified();
    QTest::keyClick(window_->tree(), Qt::Key_Z, Qt::ControlModifier);
    Measurement* back = find(c.standards(), "Std");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->spectra[1]->values[30], 0.2 + 0.1 * 1 + 0.005 * 30);
    EXPECT_EQ(item_children(back->header), under_standard);
    EXPECT_EQ(item_children(c.samples_root()), std::vector<std::string>{"Loose"});
    EXPECT_EQ(find(c.samples(), "S2")->linked_standard, back);
    EXPECT_TRUE(modified_title());

    // Nothing more to undo: the status bar says so and nothing changes.
    QTest::keyClick(window_->tree(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(host_->status(0), "Нечего отменять");
    EXPECT_EQ(item_children(c.standards_root()), std::vector<std::string>{"Std"});
}

TEST_F(UndoCommands, DontAskAgainStopsTheQuestionAndEachDeletionIsUndoneInTurn)
{
    Collections& c = lists();
    Measurement* sample = add(MeasurementKind::Sample, "Smp");
    add(MeasurementKind::Sample, "Other");

    // Deleting a spectrum names it and its measurement; "Don't ask again" with Yes is kept.
    host_->push_answer(MessageAnswer::Yes);
    host_->push_check(true);
    delete_node(CommandId::DeleteSpectrum, sample->spectra[0]->header);
    EXPECT_NE(last_box().text.find("Удалить спектр «1» измерения «Smp»?"), std::string::npos) << last_box().text;
    EXPECT_EQ(settings().confirm_delete, 0);
    EXPECT_EQ(item_children(sample->header), std::vector<std::string>{"2"});

    const int asked = boxes();
    delete_node(CommandId::DeleteSample, sample->header);
    EXPECT_EQ(boxes(), asked);
    EXPECT_EQ(item_children(c.samples_root()), std::vector<std::string>{"Other"});

    command(CommandId::EditUndo);
    Measurement* back = find(c.samples(), "Smp");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(item_children(c.samples_root()), (std::vector<std::string>{"Smp", "Other"}));
    EXPECT_EQ(item_children(back->header), std::vector<std::string>{"2"});
    command(CommandId::EditUndo);
    EXPECT_EQ(item_children(back->header), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(back->spectra[0]->values[0], 0.2);
}

TEST_F(UndoCommands, ANewDocumentCannotBringBackWhatTheOldOneLost)
{
    Collections& c = lists();
    Measurement* sample = add(MeasurementKind::Sample, "Smp");
    host_->push_answer(MessageAnswer::Yes);
    delete_node(CommandId::DeleteSample, sample->header);
    host_->push_answer(MessageAnswer::Ok);  // the unsaved changes go
    command(CommandId::FileNew);
    command(CommandId::EditUndo);
    EXPECT_TRUE(c.samples().empty());
    EXPECT_EQ(host_->status(0), "Нечего отменять");
    EXPECT_FALSE(modified_title());
}

} // namespace
