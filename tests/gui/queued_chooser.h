// File dialogs answered from queues, for the window's tests: each open or save dialog takes the
// next answer of its queue, and an empty queue cancels.
#pragma once

#include "app/file_chooser.h"

#include <deque>
#include <optional>
#include <string>

class QueuedChooser : public FileChooser {
public:
    std::optional<std::string> open_file(std::span<const FileFilter>, int, const std::string&) override
    {
        if (opens.empty())
            return std::nullopt;
        std::string p = opens.front();
        opens.pop_front();
        return p;
    }
    std::optional<SaveChoice> save_file(std::span<const FileFilter>, int, const std::string&) override
    {
        if (saves.empty())
            return std::nullopt;
        SaveChoice c = saves.front();
        saves.pop_front();
        return c;
    }
    std::deque<std::string> opens;
    std::deque<SaveChoice> saves;
};
