/*
 * Builds the Qt control panel from a list of panel entries: one widget per entry, stacked in a
 * scroll area, each tagged with its command identifier. The panel serves reads and writes by
 * identifier. User actions leave as the `command(id)` signal, plus `list_opening(id)` just before
 * a drop-down opens. Setters block the widgets' signals so that changes made from code do not
 * return as commands. Several widgets may share an identifier: setters act on all of them, getters
 * read the first. Device state is mirrored into controls through `bind_device` and
 * `on_control_changed`, and `handle_shortcut` turns key codes into clicks or commands.
 */
#include "app/control_panel_qt.h"
#include "app/utf16_text_qt.h"

#include "base/encoding.h"
#include "base/settings.h"
#include "device/connection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// The drop-down that says when its list is about to show.
class PanelComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> on_popup;
    // The callback runs before the list opens, so a handler can refill the items and the popup
    // shows the new ones.
    void showPopup() override
    {
        if (on_popup)
            on_popup();
        QComboBox::showPopup();
    }
};

// The button images: the program's image numbers drawn with the style's standard icons.
QIcon button_icon(int image)
{
    // Maps the catalogue's image numbers onto the style's standard icons. 221 and 222 share one
    // icon, and any other number gets an empty icon.
    QStyle::StandardPixmap p;
    switch (image) {
    case 212: p = QStyle::SP_FileIcon; break;
    case 213: p = QStyle::SP_DialogOpenButton; break;
    case 214: p = QStyle::SP_DialogSaveButton; break;
    case 205: p = QStyle::SP_DialogApplyButton; break;
    case 206: p = QStyle::SP_DialogCancelButton; break;
    case 207: p = QStyle::SP_BrowserReload; break;
    case 208: p = QStyle::SP_MediaPlay; break;
    case 217: p = QStyle::SP_MediaSeekForward; break;
    case 218: p = QStyle::SP_MediaStop; break;
    case 221: case 222: p = QStyle::SP_FileDialogDetailedView; break;
    case 232: p = QStyle::SP_DesktopIcon; break;
    case 240: p = QStyle::SP_DialogHelpButton; break;
    case 241: p = QStyle::SP_MessageBoxInformation; break;
    default: return {};
    }
    return QApplication::style()->standardIcon(p);
}

// The panel font of the settings: face, pixel height, weight (the same 100..900 scale) and slant.
QFont panel_font()
{
    const Settings& s = settings();
    // The name is read up to the first NUL or to the end of the fixed array, whichever comes
    // first, so a name filling the whole buffer is still bounded.
    QFont f(QString::fromLocal8Bit(s.font_name, static_cast<qsizetype>(strnlen(s.font_name, sizeof s.font_name))));
    // A size of 0 or less keeps the default size.
    if (s.font_size > 0)
        f.setPixelSize(s.font_size);
    // Out-of-range weights are pulled into 100..900; a stored 0, for example, becomes 100.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(s.font_weight, 100, 900)));
    f.setItalic(s.font_italic != 0);
    return f;
}

// Joins the caption and the shortcut token. For example, caption "Help" with shortcut 0x70 gives
// "Help (F1)"; an empty caption gives only the key.
QString tooltip(const PanelEntry& e)
{
    QString t = to_qstring(e.caption);
    if (e.control.shortcut != 0) {
        const QString key = QString::fromStdString(shortcut_to_token(e.control.shortcut));
        t = t.isEmpty() ? key : t + " (" + key + ")";
    }
    return t;
}

} // namespace

ControlPanel::ControlPanel(std::span<const PanelEntry> entries, QWidget* parent) : QWidget(parent)
{
    setObjectName("ControlPanel");
    auto* inner = new QWidget;
    inner->setFont(panel_font());
    const QFontMetrics metrics(inner->font());
    const int char_height = metrics.height();
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    int widest = 0;
    for (const PanelEntry& e : entries) {
        QWidget* w = make_control(e, char_height);
        layout->addWidget(w);
        // `items_` keeps each entry with its widget in panel order. The identifier lookups and
        // `handle_shortcut` scan it in that order.
        items_.push_back({e, w});
        // Every caption is measured, including those shown only as list or field placeholders.
        widest = std::max(widest, metrics.horizontalAdvance(to_qstring(e.caption)));
    }
    layout->addStretch(1);

    scroll_ = new QScrollArea(this);
    scroll_->setWidget(inner);
    // The inner widget follows the viewport's width, and the horizontal bar is off, so only
    // vertical scrolling happens.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);

    // Room for the widest caption with its button or box frame, plus the scroll bar.
    preferred_width_ = ::panel_width(widest, char_height) + layout->contentsMargins().left() +
                       layout->contentsMargins().right() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The inner widget's minimum leaves out the margins and the scroll bar, which the panel's own
    // minimum width adds.
    inner->setMinimumWidth(::panel_width(widest, char_height));
    setMinimumWidth(preferred_width_);
}

ControlPanel::~ControlPanel() = default;

QWidget* ControlPanel::make_control(const PanelEntry& e, int char_height)
{
    const CatalogueEntry& c = e.control;
    const int height = panel_control_height(c.height, char_height);
    QWidget* w = nullptr;
    switch (c.control_class) {
    case ControlClass::Static: {
        // A static of nominal height 2 or less is drawn as a separator line rather than a label.
        if (c.height <= 2) {
            auto* line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            line->setFixedHeight(std::max(2, height));
            w = line;
            break;
        }
        auto* label = new QLabel(to_qstring(e.caption));
        // A label is treated as a group header only when its style equals the header style
        // exactly.
        if (c.style == kStyleGroupHeader) {
            label->setAlignment(Qt::AlignCenter);
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        if (c.ex_style & kExStyleStaticEdge)
            label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        label->setFixedHeight(height);
        w = label;
        break;
    }
    case ControlClass::OmniButton: {
        auto* button = new QPushButton(button_icon(c.image), to_qstring(e.caption));
        button->setFixedHeight(height);
        // A click does not move keyboard focus onto the button.
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QPushButton::clicked, this, [this, id = c.id] { emit command(id); });
        w = button;
        break;
    }
    case ControlClass::ComboBox: {
        auto* combo = new PanelComboBox;
        // For example, a height of 200 with `char_height` 16 gives 200 / 20 = 10 visible items.
        // The minimum is 4, and `std::max(1, …)` keeps the divisor nonzero.
        combo->setMaxVisibleItems(std::max(4, height / std::max(1, char_height + 4)));
        // Lists and fields have no label of their own: the caption shows while they are empty.
        combo->setPlaceholderText(to_qstring(e.caption));
        combo->on_popup = [this, id = c.id] { emit list_opening(id); };
        // `activated` fires only for a user's choice, not for `setCurrentIndex`, so filling a list
        // sends no command.
        connect(combo, &QComboBox::activated, this, [this, id = c.id] { emit command(id); });
        w = combo;
        break;
    }
    case ControlClass::Edit: {
        auto* edit = new QLineEdit;
        edit->setPlaceholderText(to_qstring(e.caption));
        edit->setFixedHeight(height);
        if (c.style == kStyleNumberEdit)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        connect(edit, &QLineEdit::editingFinished, this, [this, id = c.id] { emit command(id); });
        w = edit;
        break;
    }
    case ControlClass::Button: {
        auto* box = new QCheckBox(to_qstring(e.caption));
        box->setFixedHeight(height);
        // `clicked` fires for user clicks and `click()`, not for `setChecked`, so `set_checked`
        // sends no command.
        connect(box, &QCheckBox::clicked, this, [this, id = c.id] { emit command(id); });
        w = box;
        break;
    }
    case ControlClass::Progress: {
        auto* bar = new QProgressBar;
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setFixedHeight(height);
        w = bar;
        break;
    }
    }
    if (c.control_class != ControlClass::Static)
        w->setToolTip(tooltip(e));
    // Honours the catalogue's created-disabled bit.
    w->setEnabled(!(c.style & kStyleDisabled));
    w->setProperty("commandId", c.id);
    // The key without its leading '@' becomes the object name; "@DevType" becomes "DevType".
    w->setObjectName(QString::fromStdString(utf16_to_utf8(c.key)).mid(1));
    return w;
}

std::vector<QWidget*> ControlPanel::widgets(int id) const
{
    std::vector<QWidget*> out;
    // Captions and separators have id -1, so a negative id always returns nothing.
    if (id < 0)
        return out;
    for (const Item& it : items_)
        if (it.entry.control.id == id)
            out.push_back(it.widget);
    return out;
}

QWidget* ControlPanel::control(int id) const
{
    const auto all = widgets(id);
    return all.empty() ? nullptr : all.front();
}

std::u16string ControlPanel::text(int id) const
{
    QWidget* w = control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return to_u16string(edit->text());
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return to_u16string(combo->currentIndex() < 0 ? QString() : combo->currentText());
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return to_u16string(button->text());
    if (auto* label = qobject_cast<QLabel*>(w))
        return to_u16string(label->text());
    return {};
}

int ControlPanel::selected(int id) const
{
    auto* combo = qobject_cast<QComboBox*>(control(id));
    return combo ? combo->currentIndex() : -1;
}

bool ControlPanel::checked(int id) const
{
    auto* box = qobject_cast<QCheckBox*>(control(id));
    return box && box->isChecked();
}

void ControlPanel::set_items(int id, std::span<const std::u16string> list, int selected)
{
    for (QWidget* w : widgets(id))
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const QSignalBlocker block(combo);
            combo->clear();
            for (const std::u16string& s : list)
                combo->addItem(to_qstring(s));
            // A selection outside the new list leaves nothing selected, so the placeholder caption
            // shows.
            combo->setCurrentIndex(selected >= 0 && selected < combo->count() ? selected : -1);
        }
}

void ControlPanel::set_checked(int id, bool on)
{
    for (QWidget* w : widgets(id))
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            const QSignalBlocker block(box);
            box->setChecked(on);
        }
}

// Check boxes are `QAbstractButton`s, so their caption changes here. Drop-downs are left
// unchanged.
void ControlPanel::set_text(int id, std::u16string_view text)
{
    for (QWidget* w : widgets(id)) {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const QSignalBlocker block(edit);
            edit->setText(to_qstring(text));
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->setText(to_qstring(text));
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            label->setText(to_qstring(text));
        }
    }
}

void ControlPanel::set_enabled(int id, bool enabled)
{
    for (QWidget* w : widgets(id))
        w->setEnabled(enabled);
}

bool ControlPanel::enabled(int id) const
{
    const QWidget* w = control(id);
    // An identifier with no control counts as enabled, as the interface's default does.
    return !w || w->isEnabled();
}

void ControlPanel::set_progress(int id, int value)
{
    for (QWidget* w : widgets(id))
        if (auto* bar = qobject_cast<QProgressBar*>(w))
            bar->setValue(std::clamp(value, 0, 100));
}

// Pushes the current state of every device control once. Later changes arrive one by one through
// `on_control_changed`. A null device changes nothing.
void ControlPanel::bind_device(const Connection* device)
{
    if (!device)
        return;
    for (int i = 0; i < kDeviceControlCount; ++i) {
        const auto c = static_cast<DeviceControl>(i);
        on_control_changed(c, device->control(c));
    }
}

void ControlPanel::on_control_changed(DeviceControl control, const ControlState& state)
{
    for (QWidget* w : widgets(device_control_id(control))) {
        w->setEnabled(state.enabled);
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const QSignalBlocker block(combo);
            combo->clear();
            for (const ListEntry& e : state.entries)
                combo->addItem(QString::fromStdString(e.text), e.code);
            combo->setCurrentIndex(state.selected >= 0 && state.selected < combo->count() ? state.selected : -1);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const QString t = QString::fromStdString(state.text);
            // Rewrites only a text that differs; `setText` would move the cursor to the end and
            // clear the field's undo history.
            if (edit->text() != t) {
                const QSignalBlocker block(edit);
                edit->setText(t);
            }
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            const QSignalBlocker block(box);
            box->setChecked(state.value != 0);
        }
    }
}

// The first entry whose shortcut equals the code decides. If it is disabled, the key is reported
// unhandled and later entries are not tried.
bool ControlPanel::handle_shortcut(int code)
{
    if (code == 0)
        return false;
    for (const Item& it : items_) {
        if (it.entry.control.shortcut != code)
            continue;
        // A disabled control cannot be used with the mouse, nor with its key.
        if (!it.widget->isEnabled())
            return false;
        // Check boxes (style 3) and lists (low bits 3) are clicked or opened. Push buttons and
        // fields, whose two lowest bits are 0, send their command directly; the Help entry, for
        // example, sends 1401.
        if (style_clicks(it.entry.control.style)) {
            // `click()` emits `clicked`, so the command then goes out through the connection made
            // in `make_control`, and a check box also toggles.
            if (auto* button = qobject_cast<QAbstractButton*>(it.widget))
                button->click();
            else if (auto* combo = qobject_cast<QComboBox*>(it.widget)) {
                combo->setFocus(Qt::ShortcutFocusReason);
                // `showPopup` first calls the `on_popup` callback, so `list_opening` is sent
                // before the list appears.
                combo->showPopup();
            }
            return true;
        }
        emit command(it.entry.control.id);
        return true;
    }
    return false;
}
