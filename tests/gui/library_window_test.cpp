// The Library window of the main window on a temporary SQLite library: open it from its command,
// search by name, add a standard to the window's document, save the document's standards back,
// a bad location shown without harm, and a new sample reading listing its nearest standards.
#include "../process_state.h"

#include "app/command_ids.h"
#include "app/library_window_qt.h"
#include "app/main_window_qt.h"
#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/settings_store.h"
#include "base/text_catalogue.h"
#include "collections/document.h"
#include "library/library_store.h"
#include "measure/grid.h"
#include "measure/stated_colour.h"
#include "readings/readings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

MeasurementPtr measured(MeasurementKind kind, std::string_view name, double level)
{
    MeasurementPtr m = measurement_new(kind);
    set_name(m->header.name, utf8_to_utf16(name));
    set_grid(*m, {.first = 400, .last = 700, .step = 10});
    SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
    for (int i = 0; i < 31; ++i)
        s->values[i] = level + 0.005 * i;
    s->point_count = 31;
    s->geometry = settings().device_geometry;
    return m;
}

class LibraryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        // Removing the stored settings file first means no settings stored by an earlier run reach
        // the window made below.
        fs::remove(settings_store_path(), ec);
        // The process id in the folder name keeps concurrent test processes apart, and remove_all
        // clears anything left by an earlier run that had the same id.
        folder_ = fs::temp_directory_path() / ("tintrack-library-window-" + std::to_string(::getpid()));
        fs::remove_all(folder_, ec);
        fs::create_directories(folder_);
        copy_text(settings().read_path, std::string_view(folder_.string()));
        copy_text(settings().write_path, std::string_view(folder_.string()));
        library_ = (folder_ / "library.sqlite").string();
        {
            LibraryResult<std::unique_ptr<LibraryStore>> store =
                LibraryStore::open(LibraryLocation{LibraryBackend::Sqlite, library_});
            // A failing ASSERT here returns from SetUp only, and gtest then fails the test without
            // running its body.
            ASSERT_TRUE(store.ok()) << store.status.message;
            // Standards as a document holds them (stamped, their splines made).
            Document made;
            // The levels 0.1, 0.6 and 0.3 give three clearly different lightnesses, which the
            // search and nearest-standard tests depend on.
            for (const auto& [name, level] : {std::pair{"Dark red", 0.1}, std::pair{"Light red", 0.6},
                                              std::pair{"Grey", 0.3}}) {
                const Measurement* m = made.collections().create_measurement(
                    measured(MeasurementKind::Standard, name, level).get(), MeasurementKind::Standard, nullptr);
                ASSERT_TRUE(m && (*store)->save(*m, {}).ok());
            }
        }
        // Made last in SetUp, so each test starts with a window but no Library window open yet.
        window_ = std::make_unique<MainWindow>(nullptr, nullptr,
                                               MainWindowOptions{.driver_folder = TINTRACK_BIN_DIR});
    }
    void TearDown() override
    {
        // The window goes first, before the folder holding its library file is removed.
        window_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // Goes through the same command id a menu would send, then looks the window up by its object
    // name; the result is null when the command made no such child.
    LibraryWindow* open_library()
    {
        window_->on_command(command_int(CommandId::FileLibrary));
        return window_->findChild<LibraryWindow*>("LibraryWindow");
    }
    // An ASSERT in a void helper only returns from the helper, so callers also need the button to
    // exist for their later checks to mean anything.
    static void click(LibraryWindow* w, const char* button)
    {
        QPushButton* b = w->findChild<QPushButton*>(button);
        ASSERT_TRUE(b) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static std::vector<std::string> names(LibraryWindow* w)
    {
        std::vector<std::string> out;
        for (int i = 0; i < w->list()->topLevelItemCount(); ++i)
            out.push_back(w->list()->topLevelItem(i)->text(0).toStdString());
        return out;
    }
    // Counts message boxes whose caption is the library title. The comparison adds 0 or 1 per
    // call, so tests can check that a failure showed exactly one box and a success showed none.
    size_t library_boxes() const
    {
        size_t n = 0;
        for (const HostCall& c : host_.boxes())
            n += c.caption == text("LibraryTitle");
        return n;
    }

    // Members are destroyed in reverse order, so window_, declared last, goes before the scoped
    // state it was built against.
    ScopedColourState colour_{true};
    ScopedSettings settings_;
    ScopedValueCatalogue catalogue_;
    ScopedRecordingHost host_;
    fs::path folder_;
    std::string library_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(LibraryWindowTest, SearchAddToTheDocumentAndSaveBack)
{
    text_catalogue_clear();
    LibraryWindow* w = open_library();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());

    // Opening the library lists every standard; a name narrows the list.
    w->location_field()->setText(QString::fromStdString(library_));
    click(w, "openButton");
    // The list comes back sorted by name, so "Grey" falls between the two reds.
    EXPECT_EQ(names(w), (std::vector<std::string>{"Dark red", "Grey", "Light red"}));
    // Upper-case "RED" still finds "Dark red" and "Light red", so the name search ignores case and
    // matches any part of the name.
    w->name_field()->setText("RED");
    click(w, "searchButton");
    ASSERT_EQ(names(w), (std::vector<std::string>{"Dark red", "Light red"}));
    EXPECT_FALSE(w->list()->topLevelItem(0)->text(2).isEmpty()) << "L* of the standard";

    // The chosen standard joins the window's document.
    Document& doc = window_->document();
    // "Own" exists only in the document, never in the library, so the save below must count it as
    // new.
    doc.collections().create_measurement(measured(MeasurementKind::Standard, "Own", 0.45).get(),
                                         MeasurementKind::Standard, nullptr);
    // After the search the rows are "Dark red" then "Light red", so row 1 selects "Light red"
    // alone.
    w->list()->topLevelItem(1)->setSelected(true);
    click(w, "addButton");
    ASSERT_TRUE(doc.collections().find_standard(u"Light red"));
    EXPECT_EQ(doc.collections().find_standard(u"Dark red"), nullptr);
    EXPECT_EQ(w->status_line()->text().toStdString(), "Добавлено в документ: 1, уже были в документе: 0");

    // Saving: the document's own standard is new, the one from the library is unchanged.
    click(w, "saveButton");
    EXPECT_EQ(w->status_line()->text().toStdString(), "Сохранено в библиотеку: 1, без изменений: 1");
    // An empty name lists every standard again, now four with "Own".
    w->name_field()->clear();
    click(w, "searchButton");
    EXPECT_EQ(names(w), (std::vector<std::string>{"Dark red", "Grey", "Light red", "Own"}));
    // No library box was shown at any step, so every step above succeeded.
    EXPECT_EQ(library_boxes(), 0u);

    // A second command shows the same window, keeping its location.
    w->hide();
    EXPECT_EQ(open_library(), w);
    EXPECT_EQ(w->location_field()->text().toStdString(), library_);
}

TEST_F(LibraryWindowTest, ABadLocationIsShownAndChangesNothing)
{
    LibraryWindow* w = open_library();
    ASSERT_TRUE(w);
    // One location has a scheme the program does not open; the other puts the library file under a
    // path whose folder part is a regular file.
    const std::vector<std::pair<std::string, std::string>> bad{
        {"mysql://server/db", "no scheme this program opens"},
        {(folder_ / "notes.txt" / "library.sqlite").string(), "a folder that is a file"},
    };
    {
        // Creates notes.txt as an empty regular file so the second location cannot be made into a
        // folder.
        std::FILE* f = std::fopen((folder_ / "notes.txt").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    for (const auto& [location, why] : bad) {
        // Counted per location, so each Open and each Save must add exactly one box of their own.
        const size_t before = library_boxes();
        w->location_field()->setText(QString::fromStdString(location));
        click(w, "openButton");
        EXPECT_EQ(library_boxes(), before + 1) << why;
        EXPECT_FALSE(w->status_line()->text().isEmpty()) << why;
        click(w, "saveButton");  // nothing to save into: told again, no crash
        EXPECT_EQ(library_boxes(), before + 2) << why;
    }
    // A file that is no library is refused and stays as it was.
    const fs::path other = folder_ / "notes.sqlite";
    {
        std::FILE* f = std::fopen(other.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("not a database at all, just some notes of the operator", f);
        std::fclose(f);
    }
    // The size is compared after the open, so any write into the file would show.
    const auto size = fs::file_size(other);
    w->location_field()->setText(QString::fromStdString(other.string()));
    click(w, "openButton");
    EXPECT_EQ(fs::file_size(other), size);
    EXPECT_EQ(w->list()->topLevelItemCount(), 0);
}

TEST_F(LibraryWindowTest, ANewSampleReadingListsItsNearestStandards)
{
    LibraryWindow* w = open_library();
    ASSERT_TRUE(w);
    w->location_field()->setText(QString::fromStdString(library_));
    click(w, "openButton");
    // Counted after the open, so later checks only see boxes caused by readings.
    const size_t boxes = library_boxes();

    // A sample close to "Grey" is measured: the list follows without asking anything.
    window_->readings().on_result(*measured(MeasurementKind::Sample, "Reading", 0.31));
    ASSERT_EQ(w->list()->topLevelItemCount(), 3);
    EXPECT_EQ(w->list()->topLevelItem(0)->text(0).toStdString(), "Grey");
    EXPECT_FALSE(w->list()->topLevelItem(0)->text(1).isEmpty()) << "dE00 to the sample";
    // Column 1 holds the difference to the sample and is shown once a reading has arrived.
    EXPECT_FALSE(w->list()->isColumnHidden(1));
    EXPECT_EQ(library_boxes(), boxes);

    // While the window is hidden a reading leaves the list alone.
    w->name_field()->setText("Light");
    click(w, "searchButton");
    w->hide();
    window_->readings().on_result(*measured(MeasurementKind::Sample, "Reading", 0.31));
    EXPECT_EQ(names(w), std::vector<std::string>{"Light red"});
}

} // namespace
