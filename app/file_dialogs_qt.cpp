#include "app/file_dialogs_qt.h"

#include <QFileDialog>
#include <QStringList>

namespace {

// "Name (*.a *.b)" as Qt lists a filter; the program's patterns are separated by ';'.
QStringList name_filters(std::span<const FileFilter> filters)
{
    QStringList out;
    for (const FileFilter& f : filters) {
        QStringList patterns;
        for (const QString& p : QString::fromUtf8(f.pattern.data(), static_cast<qsizetype>(f.pattern.size()))
                                    .split(u';', Qt::SkipEmptyParts))
            patterns << (p == QStringLiteral("*.*") ? QStringLiteral("*") : p);
        out << QString::fromUtf8(f.name.data(), static_cast<qsizetype>(f.name.size())) + QStringLiteral(" (") +
                   patterns.join(u' ') + u')';
    }
    return out;
}

} // namespace

std::optional<std::string> QtFileChooser::open_file(std::span<const FileFilter> filters, int preselected,
                                                    const std::string& folder)
{
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList names = name_filters(filters);
    dialog.setNameFilters(names);
    if (preselected >= 0 && preselected < names.size())
        dialog.selectNameFilter(names[preselected]);
    dialog.setDirectory(QString::fromStdString(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<SaveChoice> QtFileChooser::save_file(std::span<const FileFilter> filters, int preselected,
                                                   const std::string& proposed)
{
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The program asks by its "Owerwrite ack" setting, after the extension is settled.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList names = name_filters(filters);
    dialog.setNameFilters(names);
    if (preselected >= 0 && preselected < names.size())
        dialog.selectNameFilter(names[preselected]);
    dialog.selectFile(QString::fromStdString(proposed));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return SaveChoice{dialog.selectedFiles().front().toStdString(),
                      static_cast<int>(names.indexOf(dialog.selectedNameFilter())) + 1};
}
