// The main window's own document: what Open, Add, Save as and New do to its file, that a second
// window keeps a document of its own, and that the window's current standard reaches the colour
// operations only while the window lives.
#include "../process_state.h"

#include "app/command_ids.h"
#include "app/file_chooser.h"
#include "app/main_window_qt.h"
#include "app/tree_adapter_qt.h"
#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/settings_store.h"
#include "base/text_catalogue.h"
#include "collections/document.h"
#include "colour/colour_selections.h"
#include "exchange/exchange_files.h"
#include "measure/grid.h"

#include "queued_chooser.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;


std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::unique_ptr<MainWindow> make_window()
{
    return std::make_unique<MainWindow>(nullptr, nullptr, MainWindowOptions{.driver_folder = TINTRACK_BIN_DIR});
}

Measurement* add(Document& doc, MeasurementKind kind, std::string_view name)
{
    MeasurementPtr t = measurement_new(kind);
    set_name(t->header.name, utf8_to_utf16(name));
    set_grid(*t, {.first = 400, .last = 700, .step = 10});
    Measurement* m = doc.collections().create_measurement(t.get(), kind, nullptr);
    SpectrumRecord* s = doc.collections().add_spectrum(*m, -1, nullptr);
    for (int i = 0; i < 31; ++i)
        s->values[i] = 0.3 + 0.005 * i;
    s->point_count = 31;
    doc.collections().mark_modified();
    return m;
}

class WindowDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        fs::remove(settings_store_path(), ec);
        folder_ = fs::temp_directory_path() / ("tintrack-window-doc-" + std::to_string(::getpid()));
        fs::remove_all(folder_, ec);
        fs::create_directories(folder_);
        copy_text(settings().read_path, std::string_view(folder_.string()));
        copy_text(settings().write_path, std::string_view(folder_.string()));
        window_ = make_window();
        window_->set_file_chooser(&chooser_);
    }
    void TearDown() override
    {
        window_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    Document& doc() { return window_->document(); }
    void command(CommandId id) { window_->on_command(command_int(id)); }
    // A CxF 2 file holding one standard, written from a document of its own.
    std::string cxf_file(const char* file, const char* standard)
    {
        Document other;
        add(other, MeasurementKind::Standard, standard);
        const std::string path = (folder_ / file).string();
        EXPECT_TRUE(exchange_save_file(other, path, static_cast<int>(SaveFilter::Cxf2), nullptr).ok());
        return path;
    }

    ScopedColourState colour_{true};
    ScopedSettings settings_;
    ScopedValueCatalogue catalogue_;
    ScopedRecordingHost host_;
    fs::path folder_;
    QueuedChooser chooser_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(WindowDocument, OpenAddSaveAsAndNewSetTheDocumentsFile)
{
    const std::string lot = cxf_file("lot.cxf", "Red");
    const std::string more = cxf_file("more.cxf", "Green");

    chooser_.opens.push_back(lot);
    command(CommandId::FileOpen);
    EXPECT_EQ(doc().file(), lot);
    EXPECT_EQ(doc().file_filter(), static_cast<int>(SaveFilter::Cxf2));
    EXPECT_FALSE(doc().collections().modified());

    // An added file joins the document, which keeps its own file.
    chooser_.opens.push_back(more);
    command(CommandId::FileAdd);
    EXPECT_EQ(doc().file(), lot);
    EXPECT_TRUE(doc().collections().modified());

    // An export neither names the document nor saves it; a whole CxF 3 file does both.
    const std::string csv = (folder_ / "export.csv").string();
    chooser_.saves.push_back({csv, static_cast<int>(SaveFilter::Csv)});
    command(CommandId::FileSaveAll);
    ASSERT_TRUE(fs::exists(csv));
    EXPECT_EQ(doc().file(), lot);
    EXPECT_TRUE(doc().collections().modified());
    const std::string saved = (folder_ / "saved.cxf").string();
    chooser_.saves.push_back({saved, static_cast<int>(SaveFilter::Cxf3)});
    command(CommandId::FileSaveAll);
    EXPECT_EQ(doc().file(), saved);
    EXPECT_EQ(doc().file_filter(), static_cast<int>(SaveFilter::Cxf3));
    EXPECT_FALSE(doc().collections().modified());
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("saved.cxf - Tintrack"));

    command(CommandId::FileNew);
    EXPECT_EQ(doc().file(), "");
    EXPECT_EQ(doc().file_filter(), 0);
    EXPECT_TRUE(doc().collections().standards().empty());
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Tintrack"));
    EXPECT_TRUE(host_.boxes().empty()) << host_.boxes().front().text;
}

// A name in a format that is not written is refused without asking to replace the file there.
TEST_F(WindowDocument, SaveAsInAFormatNotWrittenAsksNothingAndKeepsTheFile)
{
    settings().owerwrite_ack = 1;
    add(doc(), MeasurementKind::Standard, "Red");
    const fs::path target = folder_ / "lot.profile";
    std::ofstream(target) << "keep";
    chooser_.saves.push_back({target.string(), static_cast<int>(SaveFilter::Cxf2)});
    command(CommandId::FileSaveAll);
    ASSERT_EQ(host_.boxes().size(), 1u);
    EXPECT_EQ(host_.boxes()[0].text, std::string(text("FormatNotWritable")) + "\n" + target.string());
    EXPECT_EQ(host_.boxes()[0].icon, MessageIcon::Error);
    EXPECT_EQ(read_file(target), "keep");
    EXPECT_EQ(doc().file(), "");
    EXPECT_TRUE(doc().collections().modified());
}

TEST_F(WindowDocument, ASecondWindowKeepsADocumentOfItsOwn)
{
    std::unique_ptr<MainWindow> second = make_window();
    ASSERT_EQ(window_->open_path(cxf_file("lot.cxf", "Red"), false), 0);
    EXPECT_FALSE(doc().collections().standards().empty());
    EXPECT_TRUE(second->document().collections().standards().empty());
    EXPECT_EQ(second->document().file(), "");
    EXPECT_EQ(second->tree()->topLevelItem(0)->childCount(), 0);  // its standards root shows none
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Tintrack"));
}

TEST_F(WindowDocument, TheCurrentStandardReachesTheColourOperationsWhileTheWindowLives)
{
    Measurement* standard = add(doc(), MeasurementKind::Standard, "Red");
    doc().collections().set_current_standard(standard->spectra[0]);
    EXPECT_EQ(colour_selections().current_standard, standard->spectra[0]);
    EXPECT_EQ(doc().conditions().current_standard, standard->spectra[0]);
    // The window goes with its document: the colour operations are left no standard of it.
    window_.reset();
    EXPECT_EQ(colour_selections().current_standard, nullptr);
}

} // namespace
