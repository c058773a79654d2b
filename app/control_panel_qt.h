// The control panel: one Qt control per entry of the panel list (captions, order and shortcuts
// from the language file), the main window's CommandPanel, and the view of the device group's
// model. A control the operator uses emits command(id); drop-downs filled by the device model
// carry its entries.
#pragma once

#include "app/command_panel.h"
#include "app/language_file.h"
#include "device/device_panel.h"

#include <QWidget>

#include <span>
#include <vector>

class Connection;
class QScrollArea;

class ControlPanel : public QWidget, public CommandPanel, public DevicePanelObserver {
    Q_OBJECT
public:
    // One control per entry, in list order, in the panel font of the settings.
    explicit ControlPanel(std::span<const PanelEntry> entries, QWidget* parent = nullptr);
    ~ControlPanel() override;

    // Shows the device group as `device` holds it and follows it from now on (the connection
    // announces changes through on_control_changed). nullptr: the device controls stay as built.
    void bind_device(const Connection* device);

    // CommandPanel: by command id; with several controls of one id, reads take the first and
    // writes go to all.
    std::u16string text(int id) const override;
    int selected(int id) const override;
    bool checked(int id) const override;
    void set_items(int id, std::span<const std::u16string> items, int selected) override;
    void set_checked(int id, bool checked) override;
    void set_text(int id, std::u16string_view text) override;
    void set_enabled(int id, bool enabled) override;
    bool enabled(int id) const override;

    // DevicePanelObserver.
    void on_control_changed(DeviceControl control, const ControlState& state) override;

    // The progress bar's value, 0..100.
    void set_progress(int id, int value) override;
    // The first control of command id `id`, or nullptr.
    QWidget* control(int id) const;
    // What the keyboard hook does with a key code: the first entry with that shortcut clicks its
    // control (check boxes, lists) or sends its command. False when no enabled entry claims it.
    bool handle_shortcut(int code);
    // The width the panel asks for: the widest caption plus room for the controls' frames.
    int preferred_width() const { return preferred_width_; }

signals:
    // A control was used (a button pressed, a box ticked, a list entry chosen, a field left).
    void command(int id);
    // A drop-down is about to show its list (the port list is refreshed then).
    void list_opening(int id);

private:
    struct Item {
        PanelEntry entry;
        QWidget* widget;
    };
    QWidget* make_control(const PanelEntry& e, int char_height);
    std::vector<QWidget*> widgets(int id) const;

    std::vector<Item> items_;
    QScrollArea* scroll_ = nullptr;
    int preferred_width_ = 0;
};
