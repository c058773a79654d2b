// The window's report commands: the report of the current standard with the selected samples
// saved as a PDF document or printed.
#include "app/file_dialogs_qt.h"
#include "app/file_rules.h"
#include "app/main_window_qt.h"
#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/host_services.h"
#include "base/product.h"
#include "base/settings.h"
#include "display/report_document.h"
#include "exchange/exchange_files.h"
#include "views/report_pdf_qt.h"

#include <QDateTime>
#include <QPrintDialog>
#include <QPrinter>

#include <optional>

namespace {

ReportDocument current_report(const std::string& document)
{
    const ReportInput input = current_report_input();
    ReportHeading heading;
    heading.file = document;
    heading.created = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
    heading.version = TINTRACK_VERSION_TEXT;
    return report_document(std::span<const ReportInput>(&input, input.standard ? 1 : 0), heading);
}

} // namespace

void MainWindow::save_report_pdf_command()
{
    FileChooser* chooser = chooser_;
    if (!chooser) {
        if (!qt_chooser_)
            qt_chooser_ = std::make_unique<QtFileChooser>(this);
        chooser = qt_chooser_.get();
    }
    const FileFilter filter{"PDF document", "*.pdf"};
    emit system_dialog(true);
    const std::optional<SaveChoice> choice = chooser->save_file(
        std::span<const FileFilter>(&filter, 1), 0, proposed_save_name(document_, text_view(settings().write_path)));
    emit system_dialog(false);
    if (!choice)
        return;
    std::string path = choice->typed;
    if (exchange_extension(path) != "pdf")
        path += ".pdf";
    if (!confirm_overwrite(path))
        return;
    std::string error;
    if (!report_pdf_write(current_report(document_), path, document_, &error))
        host().message_box("Файл не записан\n" + path + "\n" + error, kProductName, MessageIcon::Error,
                           MessageButtons::Ok);
}

void MainWindow::print_report_command()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(document_.empty() ? std::string("Tintrack") : document_));
    QPrintDialog dialog(&printer, this);
    emit system_dialog(true);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    emit system_dialog(false);
    if (accepted && !report_paint(current_report(document_), printer))
        host().message_box("Печать не удалась", kProductName, MessageIcon::Error, MessageButtons::Ok);
}
