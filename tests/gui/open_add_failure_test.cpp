// Open and Add of files that cannot be read, driven through the main window's commands: the
// reader says why, and the lists, the document's name and its modified flag stay as they were.
#include "../cxf_fixture.h"
#include "../process_state.h"

#include "app/command_ids.h"
#include "app/file_chooser.h"
#include "app/main_window_qt.h"
#include "base/fixed_text.h"
#include "collections/document.h"
#include "exchange/exchange_files.h"

#include "queued_chooser.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

namespace {

namespace fs = std::filesystem;


class OpenAddFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("tintrack-open-fail-" + std::to_string(::getpid()));
        std::error_code ec;
        fs::remove_all(folder_, ec);
        fs::create_directories(folder_);
        copy_text(settings().read_path, std::string_view(folder_.string()));
        window_ = std::make_unique<MainWindow>(nullptr, nullptr, MainWindowOptions{.driver_folder = TINTRACK_BIN_DIR});
        window_->set_file_chooser(&chooser_);
    }
    void TearDown() override
    {
        window_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    Measurement* add(MeasurementKind kind, std::string_view name, Measurement* linked = nullptr)
    {
        MeasurementPtr t = measurement_new(kind);
        set_name(t->header.name, u16(name));
        set_grid(*t, {.first = 400, .last = 700, .step = 10});
        Measurement* m = lists().create_measurement(t.get(), kind, linked);
        SpectrumRecord* s = lists().add_spectrum(*m, -1, nullptr);
        for (int i = 0; i < 31; ++i)
            s->values[i] = 0.3 + 0.005 * i;
        s->point_count = 31;
        lists().mark_modified();
        return m;
    }
    // What the operator sees of the document: the lists, the title and the modified flag.
    std::string state() const
    {
        std::string out;
        for (const Measurement* m : lists().standards())
            out += "standard " + name_of(m->header) + "\n";
        for (const Measurement* m : lists().samples())
            out += "sample " + name_of(m->header) + (m->linked_standard ? " of " + name_of(m->linked_standard->header) : "") + "\n";
        return out + window_->windowTitle().toStdString() + (lists().modified() ? " (modified)" : "");
    }
    void open(const fs::path& path, bool add)
    {
        chooser_.opens.push_back(path.string());
        window_->on_command(command_int(add ? CommandId::FileAdd : CommandId::FileOpen));
    }
    std::string path(const char* name, std::string_view bytes)
    {
        write_file(folder_ / name, bytes);
        return (folder_ / name).string();
    }

    // The window's document's lists.
    Collections& lists() const { return window_->document().collections(); }

    ScopedColourState colour_{true};
    ScopedSettings settings_;
    ScopedValueCatalogue catalogue_;
    ScopedRecordingHost host_;
    fs::path folder_;
    QueuedChooser chooser_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(OpenAddFailure, AFileThatCannotBeReadChangesNothingAndSaysWhy)
{
    // Two documents of a standard or two and three samples, written by the program; one is opened.
    const auto document = [&](const char* file, std::initializer_list<const char*> standards, const char* prefix) {
        Measurement* standard = nullptr;
        for (const char* name : standards)
            standard = add(MeasurementKind::Standard, name);
        for (const char* n : {"1", "2", "3"})
            add(MeasurementKind::Sample, std::string(prefix) + n, standard);
        EXPECT_TRUE(exchange_save_file(window_->document(), (folder_ / file).string(), static_cast<int>(SaveFilter::Cxf2), nullptr).ok());
        lists().clear_all();
        return read_file(folder_ / file);
    };
    const std::string other = document("other.cxf", {"Green"}, "g");
    const std::string whole = document("lot.cxf", {"Red", "Blue"}, "s");
    const fs::path lot = folder_ / "lot.cxf";
    open(lot, false);
    const std::string opened = state();
    ASSERT_EQ(opened, "standard Blue\nstandard Red\nsample s1 of Blue\nsample s2 of Blue\nsample s3 of Blue\n"
                      "lot.cxf - Tintrack");

    // Documents cut before their end with every group complete (another one, and the open one,
    // whose samples Add would duplicate); a QTX cut in a section header; a text file and QTX
    // sections that hold no spectrum, named .qtx.
    const struct {
        std::string path;
        const char* says;
    } files[] = {
        {path("cut_other.cxf", other.substr(0, other.rfind("</CxF>"))), "no element found at line"},
        {path("cut_lot.cxf", whole.substr(0, whole.rfind("</CxF>"))), "no element found at line"},
        {path("cut.qtx", "[STANDARD_DATA 0]\nSTD_NAME=Q\nSTD_R=1,2\nSTD_REFLLOW=400\nSTD_REFLINTERVAL=10\n"
                         "[BATCH_DATA 0]\nBAT_NAME=q1\nSTD_NAME=Q\nBAT_R=1,2,3\n[BATCH_DA"),
         "Syntax error at line 10"},
        {path("notes.qtx", "Shopping list\nmilk, bread\n"), "No standard or batch with a spectrum found in the QTX file!"},
        {path("empty.qtx", "[STANDARD_DATA 0]\nSTD_NAME=Q\n[BATCH_DATA 0]\nBAT_NAME=q1\n"),
         "No standard or batch with a spectrum found in the QTX file!"},
    };
    const auto try_all = [&](const std::string& expected) {
        for (const auto& f : files)
            for (const bool adding : {false, true}) {
                SCOPED_TRACE(f.path + (adding ? " added" : " opened"));
                // Open asks first while there are unsaved changes.
                if (!adding && lists().modified())
                    host_->push_answer(MessageAnswer::Ok);
                const size_t boxes = host_.boxes().size();
                open(f.path, adding);
                ASSERT_GT(host_.boxes().size(), boxes);
                EXPECT_NE(host_.boxes().back().text.find(f.says), std::string::npos) << host_.boxes().back().text;
                EXPECT_EQ(host_.boxes().back().icon, MessageIcon::Error);
                EXPECT_EQ(state(), expected);
            }
    };
    try_all(opened);

    // The same with unsaved changes: they stay, and so does their mark.
    add(MeasurementKind::Sample, "Extra");
    ASSERT_TRUE(lists().modified());
    try_all(state());
}

// Add puts another file's content into the open document: the document keeps its name, so that
// Save As proposes its own file and not the added one, and it is marked as changed.
TEST_F(OpenAddFailure, AddKeepsTheDocumentsNameAndMarksItChanged)
{
    add(MeasurementKind::Standard, "Red");
    ASSERT_TRUE(exchange_save_file(window_->document(), (folder_ / "lot.cxf").string(), static_cast<int>(SaveFilter::Cxf2), nullptr).ok());
    lists().clear_all();
    add(MeasurementKind::Standard, "Green");
    ASSERT_TRUE(exchange_save_file(window_->document(), (folder_ / "more.cxf").string(), static_cast<int>(SaveFilter::Cxf2), nullptr).ok());
    lists().clear_all();
    lists().clear_modified();

    open(folder_ / "lot.cxf", false);
    ASSERT_EQ(state(), "standard Red\nlot.cxf - Tintrack");
    open(folder_ / "more.cxf", true);
    EXPECT_EQ(state(), "standard Green\nstandard Red\nlot.cxf - Tintrack * (modified)");
}

} // namespace
