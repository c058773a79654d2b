#include "app/host_services_qt.h"

#include "app/ui_text_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

namespace {

QString qt_text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon qt_icon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None: return QMessageBox::NoIcon;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qt_buttons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

MessageAnswer answer_of(int button, MessageButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Abort: return MessageAnswer::Abort;
    case QMessageBox::Retry: return MessageAnswer::Retry;
    case QMessageBox::Ignore: return MessageAnswer::Ignore;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default: return refusing_answer(buttons);  // closed by the window manager or Escape
    }
}

// Qt's own button texts are English whatever the interface language: the catalogue's instead.
void translate_buttons(QMessageBox& box)
{
    constexpr std::pair<QMessageBox::StandardButton, std::string_view> kButtonTexts[] = {
        {QMessageBox::Cancel, "DlgCancel"}, {QMessageBox::Yes, "DlgButtonYes"}, {QMessageBox::No, "DlgButtonNo"},
        {QMessageBox::Abort, "DlgButtonAbort"}, {QMessageBox::Retry, "DlgButtonRetry"},
        {QMessageBox::Ignore, "DlgButtonIgnore"},
    };
    for (const auto& [button, key] : kButtonTexts)
        if (QAbstractButton* b = box.button(button))
            b->setText(ui_text(key));
}

} // namespace

QtHost::QtHost() = default;

QtHost::~QtHost() = default;  // context_ deletes the timers and drops pending queued calls

void QtHost::attach(QMainWindow* window)
{
    window_ = window;
    parts_.clear();
}

MessageAnswer QtHost::message_box(std::string_view text, std::string_view caption, MessageIcon icon,
                                  MessageButtons buttons)
{
    QMessageBox box(qt_icon(icon), qt_text(caption), qt_text(text), qt_buttons(buttons), window_.data());
    translate_buttons(box);
    return answer_of(box.exec(), buttons);
}

MessageAnswer QtHost::question_with_check(std::string_view text, std::string_view caption, std::string_view check,
                                          bool& checked)
{
    QMessageBox box(QMessageBox::Question, qt_text(caption), qt_text(text), QMessageBox::Yes | QMessageBox::No,
                    window_.data());
    translate_buttons(box);
    auto* box_check = new QCheckBox(qt_text(check), &box);
    box_check->setChecked(checked);
    box.setCheckBox(box_check);
    const MessageAnswer answer = answer_of(box.exec(), MessageButtons::YesNo);
    checked = box_check->isChecked();
    return answer;
}

void QtHost::status_text(int part, std::string_view text)
{
    if (!window_ || part < 0)
        return;
    QStatusBar* bar = window_->statusBar();
    // Parts are labels created on first use: part 0 stretches, later parts sit at the right.
    while (static_cast<int>(parts_.size()) <= part) {
        auto* label = new QLabel(bar);
        if (parts_.empty())
            bar->addWidget(label, 1);
        else
            bar->addPermanentWidget(label);
        parts_.emplace_back(label);
    }
    if (QLabel* label = parts_[static_cast<size_t>(part)])
        label->setText(qt_text(text));
}

void QtHost::beep(int, int)
{
    QApplication::beep();  // the desktop's bell; frequency and length are the system's
}

void QtHost::timer_start(int id, int milliseconds, std::function<void()> on_fire)
{
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(&context_);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &context_, [this, id] { fire(id); });
    }
    callbacks_[id] = std::move(on_fire);
    timer->start(milliseconds);
}

void QtHost::timer_kill(int id)
{
    if (auto it = timers_.find(id); it != timers_.end())
        it->second->stop();
    callbacks_.erase(id);
}

void QtHost::post(std::function<void()> task)
{
    QMetaObject::invokeMethod(&context_, [task = std::move(task)] { if (task) task(); },
                              Qt::QueuedConnection);
}

void QtHost::fire(int id)
{
    auto it = callbacks_.find(id);
    if (it == callbacks_.end())
        return;
    std::function<void()> on_fire = std::move(it->second);
    callbacks_.erase(it);  // one-shot; the callback may start it again
    if (on_fire)
        on_fire();
}
