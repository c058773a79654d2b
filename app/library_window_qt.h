// The Library window "LibraryWindow": the library of standards in a database, beside the main
// window (modeless). Its location (the user's library, or a typed file path or postgresql:// URL,
// kept while the program runs), a search by name or for the standards nearest the current sample,
// the list of what was found, "Add to document" for the chosen rows and "Save standards to
// library" for the document's standards. Failures are shown in a message box; the window and the
// document stay as they were.
#pragma once

#include "app/library_panel.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QTreeWidget;

class LibraryWindow : public QDialog {
    Q_OBJECT
public:
    // Over `doc` (the main window's document, which outlives the window); `document_changed` runs
    // after standards were added to it.
    LibraryWindow(QWidget* parent, Document& doc, std::function<void()> document_changed);
    ~LibraryWindow() override;

    // Lists the standards nearest `sample`. `quiet` (after a reading): a failure goes to the
    // window's status line instead of a message box.
    void show_nearest(const SpectrumRecord& sample, bool quiet);

    // The main window's readings: the end of a reading, then the refresh after it, which lists
    // the standards nearest the new sample while the window is shown.
    void reading_closed(const Measurement& m) { follower_.reading_closed(m); }
    void after_reading();

    // The parts, for tests.
    QLineEdit* location_field() const { return location_; }
    QLineEdit* name_field() const { return name_; }
    QTreeWidget* list() const { return list_; }
    QLabel* status_line() const { return status_; }
    void open_location();
    void search_name();
    void search_nearest();
    void add_to_document();
    void save_to_library();

private:
    // The store at the location in the field, opened when first needed; nullptr after a failure
    // that was shown.
    LibraryStore* store(bool quiet);
    void fail(const std::string& message, bool quiet);
    void fill(const std::vector<LibraryRow>& rows, bool by_colour);

    Document& doc_;
    std::function<void()> document_changed_;
    LibraryReadingFollower follower_;
    std::unique_ptr<LibraryStore> store_;
    std::string store_text_;  // the location text the store was opened for
    QLineEdit* location_ = nullptr;
    QLineEdit* name_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLabel* status_ = nullptr;
};
