#include "app/keyboard_hook_qt.h"

#include "app/control_catalogue.h"
#include "app/control_panel_qt.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// The virtual-key code of a Qt key; keypad keys by the keypad flag.
int virtual_key(int key, bool keypad)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 96 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: case Qt::Key_Comma: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Pause: return 19;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Help: return 47;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    default: return 0;
    }
}

} // namespace

int shortcut_code(int key, Qt::KeyboardModifiers modifiers)
{
    const int vk = virtual_key(key, modifiers.testFlag(Qt::KeypadModifier));
    if (vk == 0)
        return 0;
    int code = vk;
    if (modifiers.testFlag(Qt::ShiftModifier))
        code |= kShortcutShift;
    if (modifiers.testFlag(Qt::ControlModifier))
        code |= kShortcutCtrl;
    if (modifiers.testFlag(Qt::AltModifier))
        code |= kShortcutAlt;
    return code;
}

KeyboardHook::KeyboardHook(ControlPanel& panel, QObject* parent) : QObject(parent), panel_(panel) {}

KeyboardHook::~KeyboardHook()
{
    remove();
}

void KeyboardHook::install()
{
    if (installed_ || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    installed_ = true;
}

void KeyboardHook::remove()
{
    if (!installed_)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    installed_ = false;
}

bool KeyboardHook::eventFilter(QObject* watched, QEvent* event)
{
    // A key press reaches the window first and then the focused widget: claiming it at the first
    // sight consumes it, so a shortcut fires once. Releases pass.
    // While a modal window is open the main window is disabled, and so are its shortcuts: keys
    // belong to that window.
    if (event->type() == QEvent::KeyPress && !QApplication::activeModalWidget()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int code = shortcut_code(key->key(), key->modifiers());
        if (code != 0 && panel_.handle_shortcut(code))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

KeyboardHookPause::KeyboardHookPause(KeyboardHook* hook)
    : hook_(hook), was_installed_(hook && hook->installed())
{
    if (hook_)
        hook_->remove();
}

KeyboardHookPause::~KeyboardHookPause()
{
    if (hook_ && was_installed_)
        hook_->install();
}
