#include "app/script_host_qt.h"

#include "app/command_ids.h"
#include "app/command_panel.h"
#include "app/main_dialogs_qt.h"
#include "app/ui_text_qt.h"
#include "base/host_services.h"
#include "readings/readings.h"
#include "script/script.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString qt_text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QtScriptHost::QtScriptHost(QWidget* balloon_parent, Readings& readings, std::function<CommandPanel*()> panel,
                           std::function<void()> refresh)
    : parent_(balloon_parent), readings_(readings), panel_(std::move(panel)), refresh_(std::move(refresh))
{
}

QtScriptHost::~QtScriptHost() = default;  // the balloon and the window belong to their parent

void QtScriptHost::message_title(std::string_view title)
{
    title_.assign(title);
}

void QtScriptHost::show_message(int, std::string_view text)
{
    // A balloon near the top-left corner of the drawing area, as a tooltip looks.
    if (!balloon_) {
        balloon_ = new QLabel(parent_);
        balloon_->setObjectName("ScriptBalloon");
        balloon_->setWordWrap(true);
        balloon_->setMargin(8);
        balloon_->setStyleSheet("QLabel { background: #ffffe1; color: black; border: 1px solid #767676; }");
    }
    QString html = "<b>" + qt_text(title_).toHtmlEscaped() + "</b><br>" +
                   qt_text(text).toHtmlEscaped().replace("\r\n", "<br>").replace("\n", "<br>");
    balloon_->setText(html);
    balloon_->setMaximumWidth(std::max(200, parent_->width() / 2));
    balloon_->adjustSize();
    balloon_->move(10, 10);
    balloon_->show();
    balloon_->raise();
}

void QtScriptHost::hide_message()
{
    if (balloon_)
        balloon_->hide();
}

bool QtScriptHost::input_text(std::string_view prompt, std::string& text)
{
    return script_input_dialog(parent_->window(), text, prompt);
}

void QtScriptHost::open_wavelength_input(std::string_view prompt, int wavelength)
{
    // "WLInput" stays open beside the graph: the operator may move the cursor meanwhile; OK hands
    // the text to the script, which goes on.
    if (!wavelength_) {
        wavelength_ = new QDialog(parent_->window());
        wavelength_->setObjectName("WLInput");
        wavelength_->setWindowTitle(ui_text("DlgScriptInput"));
        auto* layout = new QVBoxLayout(wavelength_);
        wavelength_prompt_ = new QLabel(wavelength_);
        wavelength_field_ = new QLineEdit(wavelength_);
        wavelength_field_->setObjectName("wavelength");
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, wavelength_);
        layout->addWidget(wavelength_prompt_);
        layout->addWidget(wavelength_field_);
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, wavelength_, [this] {
            const std::string text = wavelength_field_->text().toStdString();
            wavelength_->hide();
            if (script_)
                script_->wavelength_entered(text);
        });
    }
    wavelength_prompt_->setText(qt_text(prompt));
    wavelength_field_->setText(QString::number(wavelength));
    wavelength_->show();
    wavelength_->raise();
}

void QtScriptHost::measurement_name(std::optional<std::u16string> name)
{
    readings_.set_script_name(std::move(name));
}

void QtScriptHost::script_running(bool running)
{
    if (CommandPanel* p = panel_()) {
        p->set_enabled(command_int(CommandId::ScriptRun), !running);
        p->set_enabled(command_int(CommandId::ScriptCancel), running);
    }
    if (!running) {
        hide_message();
        if (wavelength_)
            wavelength_->hide();
    }
}

void QtScriptHost::progress(int done, int total)
{
    if (CommandPanel* p = panel_())
        p->set_progress(command_int(CommandId::ScriptProgress), total > 0 ? done * 100 / total : 0);
}

void QtScriptHost::refresh_views()
{
    refresh_();
}

void QtScriptHost::report_error(const Result& error)
{
    host().message_box(error.message(), error.caption(), MessageIcon::Error, MessageButtons::Ok);
}
