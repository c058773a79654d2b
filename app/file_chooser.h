// How the main window asks the operator for a file to open or a name to save under. The Qt
// window shows the file dialogs; tests answer without a screen.
#pragma once

#include "app/file_rules.h"

#include <optional>
#include <span>
#include <string>

struct SaveChoice {
    std::string typed;  // the path as the operator gave it (its extension, if any, as typed)
    int filter = 1;     // the chosen filter, 1-based
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The open dialog in `folder` with `filters`, the 0-based `preselected` one chosen. Empty when cancelled.
    virtual std::optional<std::string> open_file(std::span<const FileFilter> filters, int preselected,
                                                 const std::string& folder) = 0;
    // The save dialog proposing `proposed` (a path without extension) with `filters`, the 0-based
    // `preselected` one chosen. Empty when cancelled.
    virtual std::optional<SaveChoice> save_file(std::span<const FileFilter> filters, int preselected,
                                                const std::string& proposed) = 0;
};
