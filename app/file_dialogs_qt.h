// The file dialogs of the main window on Qt: the filters in the program's order, the start folder
// and the proposed name; the program's own rules choose the extension and ask before overwriting.
#pragma once

#include "app/file_chooser.h"

class QWidget;

class QtFileChooser : public FileChooser {
public:
    explicit QtFileChooser(QWidget* parent) : parent_(parent) {}
    std::optional<std::string> open_file(std::span<const FileFilter> filters, int preselected,
                                         const std::string& folder) override;
    std::optional<SaveChoice> save_file(std::span<const FileFilter> filters, int preselected,
                                        const std::string& proposed) override;

private:
    QWidget* parent_;
};
