// The keyboard hook: an application-wide event filter that turns key presses into the panel's
// shortcuts. Removed while file and font dialogs are open, so typing there stays typing; keys
// pressed while any modal window is open pass to that window.
#pragma once

#include <QObject>

class ControlPanel;

class KeyboardHook : public QObject {
    Q_OBJECT
public:
    explicit KeyboardHook(ControlPanel& panel, QObject* parent = nullptr);
    ~KeyboardHook() override;

    // Starts (stops) seeing every key press of the application; both may be called again.
    void install();
    void remove();
    bool installed() const { return installed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ControlPanel& panel_;
    bool installed_ = false;
};

// While it lives the hook is removed (a file or font dialog is open), then put back as it was.
class KeyboardHookPause {
public:
    explicit KeyboardHookPause(KeyboardHook* hook);
    ~KeyboardHookPause();
    KeyboardHookPause(const KeyboardHookPause&) = delete;
    KeyboardHookPause& operator=(const KeyboardHookPause&) = delete;

private:
    KeyboardHook* hook_;
    bool was_installed_;
};

// The shortcut code of a key press: the Windows virtual-key code of Qt key `key` (0 when the key
// has none that shortcuts can name) plus 0x100 Shift, 0x200 Ctrl, 0x400 Alt.
int shortcut_code(int key, Qt::KeyboardModifiers modifiers);
