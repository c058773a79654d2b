#include "app/device_dialogs_qt.h"

#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString text_of(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

QtDeviceDialogs::~QtDeviceDialogs()
{
    info_box_close();
}

void QtDeviceDialogs::info_box_open(std::string_view text, std::string_view title)
{
    info_box_close();
    auto* box = new QDialog(parent_, Qt::Tool);
    box->setObjectName("InfoBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(text_of(title));
    auto* layout = new QVBoxLayout(box);
    auto* label = new QLabel(text_of(text), box);
    label->setWordWrap(true);
    layout->addWidget(label);
    box->setModal(false);
    box->show();
    info_ = box;
}

void QtDeviceDialogs::info_box_close()
{
    if (info_)
        info_->close();
    info_.clear();
}

bool QtDeviceDialogs::input_text(std::string_view caption, std::string_view prompt, std::string& value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, text_of(caption), text_of(prompt), QLineEdit::Normal,
                                               QString(), &ok);
    if (!ok)
        return false;
    value = text.toStdString();
    return true;
}
