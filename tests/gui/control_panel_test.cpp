// The control panel built from a language file: a click and a shortcut send the right command,
// check boxes toggle under their key, disabled controls ignore theirs, the hook can be removed,
// and the device group follows the connection's model.
#include "app/control_panel_qt.h"
#include "app/keyboard_hook_qt.h"
#include "app/language_file.h"
#include "base/encoding.h"
#include "base/fixed_text.h"
#include "colour/colour_conditions.h"
#include "device/connection.h"
#include "../process_state.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace {

// Windows-1251 bytes of "Измерить".
constexpr const char* kPanelText =
    "; a small panel\n"
    "@Device \xc8\xe7\xec\xe5\xf0\xe8\xf2\xfc\n"
    "@DevConn Connect $F7\n"
    "@DevMeas \xc8\xe7\xec\xe5\xf0\xe8\xf2\xfc $F5\n"
    "@SetBeep Beep $Ctrl+b\n"
    "@FlOpen Open $Ctrl+o\n"
    "@SetIll Illuminant\n"
    "@DevAvg Average\n"
    "@DevOnlP Period\n"
    "@FlNew New $F7\n";

class ControlPanelTest : public ::testing::Test {
protected:
    std::vector<PanelEntry> entries = language_parse(kPanelText);
    ControlPanel panel{entries};
    KeyboardHook hook{panel};
    QSignalSpy commands{&panel, &ControlPanel::command};

    void SetUp() override
    {
        panel.resize(240, 400);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        hook.install();
    }

    std::vector<int> sent()
    {
        std::vector<int> ids;
        for (const QList<QVariant>& args : commands)
            ids.push_back(args.at(0).toInt());
        commands.clear();
        return ids;
    }
};

TEST_F(ControlPanelTest, ControlsFollowTheFileWithTheirCaptions)
{
    auto* measure = panel.findChild<QPushButton*>("DevMeas");
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(measure->text(), QStringLiteral("Измерить"));
    EXPECT_FALSE(measure->isEnabled());  // the catalogue creates it disabled
    EXPECT_EQ(measure->toolTip(), QStringLiteral("Измерить (F5)"));
    EXPECT_EQ(panel.findChild<QPushButton*>("DevDisc"), nullptr);  // not named: not shown
    EXPECT_NE(panel.findChild<QComboBox*>("SetIll"), nullptr);
    EXPECT_GE(panel.minimumWidth(), panel.preferred_width());
}

TEST_F(ControlPanelTest, ClickAndShortcutSendTheCommand)
{
    QTest::mouseClick(panel.findChild<QPushButton*>("FlOpen"), Qt::LeftButton);
    EXPECT_EQ(sent(), std::vector<int>{1001});

    // Disabled: the key passes unclaimed; enabled: F5 measures.
    QTest::keyClick(&panel, Qt::Key_F5);
    EXPECT_TRUE(sent().empty());
    panel.set_enabled(1207, true);
    QTest::keyClick(&panel, Qt::Key_F5);
    EXPECT_EQ(sent(), std::vector<int>{1207});

    // A shortcut two entries claim belongs to the first.
    QTest::keyClick(&panel, Qt::Key_F7);
    EXPECT_EQ(sent(), std::vector<int>{1203});

    // Typing in a field: the shortcut is taken and the letter never reaches the field.
    auto* field = panel.findChild<QLineEdit*>("DevAvg");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(sent(), std::vector<int>{1001});
    EXPECT_TRUE(field->text().isEmpty());
    QTest::keyClick(field, Qt::Key_O, Qt::ShiftModifier | Qt::ControlModifier);  // another code
    EXPECT_TRUE(sent().empty());
}

TEST_F(ControlPanelTest, ModalWindowKeepsItsKeys)
{
    panel.set_enabled(1207, true);
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClick(&dialog, Qt::Key_F5);
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(sent().empty());
    QTest::keyClick(&panel, Qt::Key_F5);
    EXPECT_EQ(sent(), std::vector<int>{1207});
}

TEST_F(ControlPanelTest, CheckBoxShortcutTogglesLikeAClick)
{
    EXPECT_FALSE(panel.checked(1333));
    QTest::keyClick(&panel, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(panel.checked(1333));
    EXPECT_EQ(sent(), std::vector<int>{1333});
    auto* box = panel.findChild<QCheckBox*>("SetBeep");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));  // on the box itself
    EXPECT_FALSE(panel.checked(1333));
    EXPECT_EQ(sent(), std::vector<int>{1333});
    // Setting the state from the program sends nothing.
    panel.set_checked(1333, true);
    EXPECT_TRUE(panel.checked(1333));
    EXPECT_TRUE(sent().empty());
}

TEST_F(ControlPanelTest, RemovedHookLetsKeysPass)
{
    panel.set_enabled(1207, true);
    {
        KeyboardHookPause pause(&hook);
        EXPECT_FALSE(hook.installed());
        QTest::keyClick(&panel, Qt::Key_F5);
        EXPECT_TRUE(sent().empty());
    }
    EXPECT_TRUE(hook.installed());
    QTest::keyClick(&panel, Qt::Key_F5);
    EXPECT_EQ(sent(), std::vector<int>{1207});
}

TEST_F(ControlPanelTest, CommandPanelAndDeviceModel)
{
    const std::u16string items[] = {u"CIE_A", u"CIE_D65"};
    panel.set_items(1300, items, 1);
    EXPECT_EQ(panel.selected(1300), 1);
    EXPECT_EQ(panel.text(1300), u"CIE_D65");
    auto* list = panel.findChild<QComboBox*>("SetIll");
    list->setCurrentIndex(0);
    emit list->activated(0);
    EXPECT_EQ(sent(), std::vector<int>{1300});

    panel.set_text(1211, u"3");
    EXPECT_EQ(panel.text(1211), u"3");
    EXPECT_TRUE(sent().empty());

    ControlState measure;
    measure.enabled = true;
    panel.on_control_changed(DeviceControl::Measure, measure);
    EXPECT_TRUE(panel.control(1207)->isEnabled());
    ControlState period;
    period.text = "15";
    period.value = 15;
    panel.on_control_changed(DeviceControl::Period, period);
    EXPECT_EQ(panel.text(1250), u"15");
    // Controls the file does not name are simply not there.
    panel.on_control_changed(DeviceControl::Disconnect, measure);
    EXPECT_EQ(panel.control(1204), nullptr);
}

// The panel of the shipped language file: a control for every command of the catalogue.
TEST(ShippedPanel, HasEveryControl)
{
    language_load(std::string(TINTRACK_BIN_DIR) + "/default.lng");
    ControlPanel panel(panel_entries());
    for (const CatalogueEntry& c : control_catalogue()) {
        if (c.id >= 0) {
            EXPECT_NE(panel.control(c.id), nullptr) << c.id;
        }
    }
    EXPECT_EQ(panel.findChild<QPushButton*>("DevMeas")->text(), QStringLiteral("Измерить"));
    if (const char* dir = std::getenv("TINTRACK_SCREENSHOTS"); dir && *dir) {
        panel.resize(panel.preferred_width(), 1400);
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
        panel.grab().save(QString::fromUtf8(dir) + "/control_panel.png");
    }
    panel_entries_clear();
}

// The device group bound to a real connection with the simulated instrument: the lists the
// connection fills show in the panel, and connecting enables measuring there.
TEST(ShippedPanel, DeviceGroupFollowsTheConnection)
{
    ScopedSettings settings_guard;
    ScopedRecordingHost host;
    copy_text(settings().device_name, "simulator.drv");
    language_load(std::string(TINTRACK_BIN_DIR) + "/default.lng");
    ControlPanel panel(panel_entries());
    {
        ConnectionOptions o;
        o.driver_folder = TINTRACK_BIN_DIR;
        o.device_folder = ::testing::TempDir();
        o.observer = &panel;
        o.conditions = current_colour_conditions;
        Connection c(*host, o);
        c.start();
        panel.bind_device(&c);
        EXPECT_EQ(panel.text(1201), u"9600");
        ASSERT_GE(panel.selected(1202), 0);
        EXPECT_EQ(panel.text(1202), utf8_to_utf16(c.drivers()[static_cast<size_t>(panel.selected(1202))].display_name));
        EXPECT_FALSE(panel.control(1207)->isEnabled());
        c.connect_command();
        host->run_posted();
        ASSERT_TRUE(c.connected());
        EXPECT_TRUE(panel.control(1207)->isEnabled());
        EXPECT_TRUE(panel.control(1204)->isEnabled());
        EXPECT_FALSE(panel.control(1203)->isEnabled());
    }
    panel_entries_clear();
}

TEST(ShortcutCode, KeysAndModifiers)
{
    EXPECT_EQ(shortcut_code(Qt::Key_F5, Qt::NoModifier), 0x74);
    EXPECT_EQ(shortcut_code(Qt::Key_S, Qt::ControlModifier), 0x253);
    EXPECT_EQ(shortcut_code(Qt::Key_7, Qt::KeypadModifier | Qt::ShiftModifier), 0x167);
    EXPECT_EQ(shortcut_code(Qt::Key_7, Qt::NoModifier), '7');
    EXPECT_EQ(shortcut_code(Qt::Key_Delete, Qt::AltModifier), 0x42E);
    EXPECT_EQ(shortcut_code(Qt::Key_Shift, Qt::ShiftModifier), 0);
}

} // namespace
