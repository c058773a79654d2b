// The panel's "Ask before deleting" box and the "Don't ask again" check of the question before a
// deletion both store the setting "Confirm delete": each one shows what the other did.
#include "../process_state.h"

#include "app/command_ids.h"
#include "app/control_panel_qt.h"
#include "app/language_file.h"
#include "app/main_window_qt.h"
#include "base/encoding.h"
#include "base/settings.h"
#include "base/settings_store.h"
#include "base/text_catalogue.h"
#include "collections/collections.h"
#include "measure/grid.h"

#include <gtest/gtest.h>

#include <QCheckBox>

#include <filesystem>
#include <string>

namespace {

class AskDeleteSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        std::filesystem::remove(settings_store_path(), ec);
        // The window as the program builds it, with the Russian panel.
        language_load(std::string(TINTRACK_BIN_DIR) + "/default.lng");
        window_ = std::make_unique<MainWindow>(nullptr, nullptr, MainWindowOptions{.driver_folder = TINTRACK_BIN_DIR});
        panel_ = new ControlPanel(panel_entries());
        window_->set_panel(panel_, panel_);
        QObject::connect(panel_, &ControlPanel::command, window_.get(), &MainWindow::on_command);
    }
    void TearDown() override
    {
        window_.reset();
        panel_entries_clear();
        text_catalogue_clear();
    }

    Measurement* add_sample(std::string_view name)
    {
        MeasurementPtr t = measurement_new(MeasurementKind::Sample);
        set_name(t->header.name, utf8_to_utf16(name));
        set_grid(*t, {.first = 400, .last = 700, .step = 10});
        Measurement* m = lists().create_measurement(t.get(), MeasurementKind::Sample, nullptr);
        SpectrumRecord* s = lists().add_spectrum(*m, -1, nullptr);
        for (int i = 0; i < 31; ++i)
            s->values[i] = 0.3 + 0.005 * i;
        s->point_count = 31;
        return m;
    }
    int questions() const { return static_cast<int>(host_->calls(HostCall::Kind::MessageBox).size()); }
    void delete_sample(const Measurement& m)
    {
        window_->set_context_node(&m.header);
        window_->on_command(command_int(CommandId::DeleteSample));
    }

    // The window's document's lists.
    Collections& lists() const { return window_->document().collections(); }

    ScopedColourState colour_{true};
    ScopedSettings settings_;
    ScopedValueCatalogue catalogue_;
    ScopedRecordingHost host_;
    std::unique_ptr<MainWindow> window_;
    ControlPanel* panel_ = nullptr;
};

TEST_F(AskDeleteSwitch, DontAskAgainUnticksTheBoxAndTickingItAsksAgain)
{
    const int id = command_int(CommandId::AskDeleteSwitch);
    auto* box = qobject_cast<QCheckBox*>(panel_->control(id));
    ASSERT_NE(box, nullptr) << "no check box for the setting in the panel";
    EXPECT_EQ(box->text().toStdString(), "Спрашивать перед удалением");
    EXPECT_TRUE(box->isChecked());

    // Answered Yes with "Don't ask again": the setting and the box are both off.
    const Measurement* first = add_sample("First");
    host_->push_answer(MessageAnswer::Yes);
    host_->push_check(true);
    delete_sample(*first);
    EXPECT_EQ(settings().confirm_delete, 0);
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(lists().samples().empty());

    // No question now.
    const int asked = questions();
    delete_sample(*add_sample("Second"));
    EXPECT_EQ(questions(), asked);
    EXPECT_TRUE(lists().samples().empty());

    // The operator ticks the box: the next deletion asks, and No keeps the sample.
    box->click();
    EXPECT_EQ(settings().confirm_delete, 1);
    const Measurement* third = add_sample("Third");
    host_->push_answer(MessageAnswer::No);
    delete_sample(*third);
    EXPECT_EQ(questions(), asked + 1);
    EXPECT_FALSE(lists().samples().empty());
    EXPECT_TRUE(box->isChecked());
}

} // namespace
