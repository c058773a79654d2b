// The main window's view of the control panel, without Qt: a command handler reads the state of
// the panel's controls by command identifier and sets their lists, checks, texts and enabled
// states. The Qt panel implements it; tests use a plain recording panel.
#pragma once

#include <span>
#include <string>
#include <string_view>

class CommandPanel {
public:
    virtual ~CommandPanel() = default;
    // The text of an edit field or of a drop-down's selected entry ("" when none).
    virtual std::u16string text(int id) const = 0;
    // The selected entry of a drop-down (-1 for none).
    virtual int selected(int id) const = 0;
    // The state of a check box.
    virtual bool checked(int id) const = 0;
    // Fills a drop-down and selects `selected` (-1: nothing).
    virtual void set_items(int id, std::span<const std::u16string> items, int selected) = 0;
    virtual void set_checked(int id, bool checked) = 0;
    virtual void set_text(int id, std::u16string_view text) = 0;
    virtual void set_enabled(int id, bool enabled) = 0;
    // Whether the control of `id` can be used now (a panel without it: true); the menu bar greys
    // its entry as the panel greys the control.
    virtual bool enabled(int id) const { (void)id; return true; }
    // Sets a progress bar to `percent` (0..100); a panel without one ignores it.
    virtual void set_progress(int id, int percent) { (void)id, (void)percent; }
};
