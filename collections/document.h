// One open document: its standards and samples with their selections, the current standard and
// sample, the modified flag and title and the measurement in progress (all kept by its
// collections), and the colour conditions chosen for it. The main window owns one, each command
// of the command line its own, tests theirs; nothing below the application reaches for one.
#pragma once

#include "collections/collections.h"
#include "colour/colour_conditions.h"

#include <optional>
#include <string>
#include <utility>

class Document {
public:
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    Collections& collections() { return collections_; }
    const Collections& collections() const { return collections_; }

    // The conditions the document's colours are computed under, with its current standard. Until
    // conditions are chosen for it, those the program's settings and selections give at the time
    // of the call (the window's document follows what the operator chooses).
    ColourConditions conditions() const;
    // Chooses the document's own conditions (a command's options); its current standard is still
    // its own.
    void set_conditions(const ColourConditions& conditions) { chosen_ = conditions; }
    // Back to following the program's settings and selections.
    void follow_program_conditions() { chosen_.reset(); }
    bool has_own_conditions() const { return chosen_.has_value(); }

    // The file the document was opened from or last saved whole to, and the save filter of its
    // format (0: a format the program reads but does not write); empty and 0 for a new document.
    const std::string& file() const { return file_; }
    int file_filter() const { return file_filter_; }
    void set_file(std::string path, int filter)
    {
        file_ = std::move(path);
        file_filter_ = filter;
    }

private:
    Collections collections_;
    std::optional<ColourConditions> chosen_;
    std::string file_;
    int file_filter_ = 0;
};
