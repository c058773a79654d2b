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
#include "base/text_catalogue.h"
#include "collections/document.h"
#include "display/report_document.h"
#include "exchange/exchange_files.h"
#include "views/report_pdf_qt.h"

#include <QDateTime>
#include <QPrintDialog>
#include <QPrinter>

#include <optional>

namespace {

// The report of the document's current standard and selected samples, headed with its file.
ReportDocument current_report(const Document& doc)
{
    // Reads the current standard and selected samples from the document's collections and
    // conditions.
    const ReportInput input = current_report_input(doc.collections(), doc.conditions());
    ReportHeading heading;
    heading.file = doc.file();
    // Stamped with the local time at the moment of the call, to the minute.
    heading.created = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
    heading.version = TINTRACK_VERSION_TEXT;
    // Passes the single input only when it has a standard; otherwise the span is empty.
    return report_document(std::span<const ReportInput>(&input, input.standard ? 1 : 0), heading);
}

} // namespace

void MainWindow::save_report_pdf_command()
{
    // Cancelling the path choice writes nothing. A write failure reports the catalogue text, the
    // path and the writer's error on separate lines.
    const std::optional<std::string> path = choose_export_path(FileFilter{text("ReportPdfDocument"), "*.pdf"}, "pdf");
    std::string error;
    if (path && !report_pdf_write(current_report(document_), *path, document_.file(), &error))
        host().message_box(std::string(text("FileNotWritten")) + "\n" + *path + "\n" + error, kProductName,
                           MessageIcon::Error, MessageButtons::Ok);
}

void MainWindow::print_report_command()
{
    QPrinter printer(QPrinter::HighResolution);
    // An unsaved document, whose file name is empty, is printed under a fixed name instead.
    printer.setDocName(QString::fromStdString(document_.file().empty() ? std::string("Tintrack") : document_.file()));
    QPrintDialog dialog(&printer, this);
    // `system_dialog` brackets the print dialog: true before it opens, false after it closes.
    emit system_dialog(true);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    emit system_dialog(false);
    if (accepted && !report_paint(current_report(document_), printer))
        host().message_box(text("ReportPrintFailed"), kProductName, MessageIcon::Error, MessageButtons::Ok);
}
