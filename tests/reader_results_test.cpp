// Readers and writers return what they came to and show nothing: each failure carries its code,
// its text and caption for the operator and its place; the document they work on is the one they
// are given.
#include "cxf_fixture.h"
#include "exp_builder.h"

#include "app/result_box.h"
#include "collections/document.h"
#include "exchange/exchange_files.h"
#include "exchange/qtx_writer.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Gives each process its own temporary folder, created in SetUp and removed in TearDown.
class ReaderResults : public CxfTest {
protected:
    void SetUp() override { fs::create_directories(dir_); }
    void TearDown() override { fs::remove_all(dir_); }

    const fs::path dir_ = fs::path(::testing::TempDir()) / ("reader-results-" + std::to_string(::getpid()));
};

std::string exp_without_columns()
{
    exp_build::Blueprint s;
    // A single record, and no columns at all, so the reader cannot find the NAME column.
    s.records = {exp_build::record("D65 10", std::vector<float>(40, 50.0f), "R-IEL")};
    s.columns.clear();
    return exp_build::as_string(exp_build::file(s));
}

TEST_F(ReaderResults, EachReaderReturnsItsFaultWithItsPlaceAndShowsNothing)
{
    const struct {
        const char* file;
        std::string text;  // not written when empty
        ResultCode code;
        const char* caption;
        const char* says;
        long line;
        const char* element;
    } cases[] = {
        {"bad.cxf", "<?xml version=\"1.0\"?>\n<CxF xmlns=\"http://colorexchangeformat.com/v2\">\n  <Bad <\n",
         ResultCode::Syntax, "CxF open error!", "not well-formed (invalid token) at line 3", 3, ""},
        {"missing.cxf", "", ResultCode::CannotOpen, "CxF open error!", "Can't open CxF file for reading!", 0, ""},
        {"bad.qtx", "[STANDARD_DATA 0]\nSTD_NAME=a\nSTD_R 1,2\n", ResultCode::Syntax, "QTX open error!",
         "Syntax error at line 3", 3, ""},
        {"notes.qtx", "Shopping list\nmilk, bread\n", ResultCode::NothingRead, "QTX open error!",
         "No standard or batch with a spectrum found in the QTX file!", 0, ""},
        {"empty.ti3", "CTI3\nBEGIN_DATA_FORMAT\nSPEC_400 SPEC_410\nEND_DATA_FORMAT\nBEGIN_DATA # 0.5 0.6\nEND_DATA\n",
         ResultCode::NothingRead, "CGATS open error!", "The table of spectra at line 5 holds no sets", 5, ""},
        {"colors.exp", exp_without_columns(), ResultCode::Syntax, "EXP open error!", "column 'NAME' not found", 0,
         "NAME"},
        {"prose.recipe", "Dear colleague,\nhere are the recipes.\n", ResultCode::NothingRead,
         "Recipe file open error!", "The first line of the recipe file names no colorant!", 1, ""},
    };
    // Added before the reads: after each failed read the collections must still hold just this
    // sample and no standard.
    add(MeasurementKind::Sample, "kept", {400, 700, 10}, {std::vector<double>(31, 0.5)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir_ / c.file).string();
        // A case with no text writes no file, so opening it fails.
        if (!c.text.empty())
            write_file(path, c.text);
        // The reader is chosen by the file's extension, not by its content.
        const std::unique_ptr<FormatReader> reader = exchange_reader(exchange_extension(path), collections());
        ASSERT_NE(reader, nullptr);
        const Result r = reader->read(path);
        EXPECT_EQ(r.code(), c.code);
        EXPECT_EQ(r.caption(), c.caption);
        EXPECT_NE(r.message().find(c.says), std::string::npos) << r.message();
        EXPECT_EQ(r.where().source, path);
        EXPECT_EQ(r.where().line, c.line);
        EXPECT_EQ(r.where().element, c.element);
        // Failures are returned, never shown: the host records no call.
        EXPECT_TRUE(host_->calls().empty());
        ASSERT_EQ(samples().size(), 1u);
        EXPECT_TRUE(standards().empty());
    }
}

// A document of its own is read and written as it is, whatever the program's document holds.
TEST_F(ReaderResults, AFileOpensIntoAndSavesFromTheDocumentGiven)
{
    add(MeasurementKind::Sample, "program's", {400, 700, 10}, {std::vector<double>(31, 0.5)});
    const std::string in = (dir_ / "in.qtx").string();
    // A standard section without STD_REFLPOINTS and without trailing commas is still read.
    write_file(in, "[STANDARD_DATA 0]\nSTD_NAME=Own\nSTD_R=10,20\nSTD_REFLLOW=400\nSTD_REFLINTERVAL=10\n");

    // A document apart from the test's own; the file goes into it alone.
    Document doc;
    ASSERT_TRUE(exchange_open_file(doc, in).ok());
    // standards() gives no size here, so its range is counted.
    ASSERT_EQ(std::distance(doc.collections().standards().begin(), doc.collections().standards().end()), 1);
    EXPECT_TRUE(standards().empty());
    EXPECT_EQ(samples().size(), 1u);

    const std::string out = (dir_ / "out.cxf").string();
    // Saved from the separate document, then read back into the emptied test document to see what
    // was written.
    ASSERT_TRUE(exchange_save_file(doc, out, static_cast<int>(SaveFilter::Cxf2), nullptr).ok());
    collections().reset();
    ASSERT_TRUE(exchange_open_file(test_document(), out).ok());
    ASSERT_EQ(standards().size(), 1u);
    EXPECT_EQ(name_of(standards()[0]->header), "Own");
    EXPECT_TRUE(samples().empty());
    EXPECT_TRUE(host_->calls().empty());
}

// What a save that worked still has to say reaches the caller, which shows it.
TEST_F(ReaderResults, TheWarningOfAWrittenFileIsTheCallersToShow)
{
    // Two spectra, so the warning counts 1 more not written.
    add(MeasurementKind::Standard, "SCI and SCE", {400, 410, 10}, {{0.5, 0.5}, {0.4, 0.4}});
    ExchangeNotice notice;
    const std::string path = (dir_ / "two.qtx").string();
    ASSERT_TRUE(exchange_save_file(test_document(), path, static_cast<int>(SaveFilter::Qtx), nullptr, &notice).ok());
    EXPECT_TRUE(host_->calls().empty());
    // The warning waits in the notice; no box is shown until the caller asks.
    EXPECT_NE(notice.warning.find("'SCI and SCE': 1 more not written"), std::string::npos) << notice.warning;

    // show_notice shows one warning box with the QTX save caption.
    show_notice(notice);
    ASSERT_EQ(host_.boxes().size(), 1u);
    EXPECT_EQ(host_.boxes()[0].text, notice.warning);
    EXPECT_EQ(host_.boxes()[0].caption, std::string(kQtxSavedCaption));
    EXPECT_EQ(host_.boxes()[0].icon, MessageIcon::Warning);
}

TEST_F(ReaderResults, TheWindowShowsAFailureWithItsCaptionOrTheProgramsName)
{
    // A success shows nothing.
    show_result(Result::success());
    EXPECT_TRUE(host_->calls().empty());
    show_result(Result::failure(ResultCode::Syntax, "Syntax error at line 3\n", {"a.qtx", 3, {}}, "QTX open error!"));
    // With no caption given, the box is captioned with the program's name.
    show_result(Result::failure(ResultCode::CannotWrite, "not written", {"a.cxf", 0, {}}));
    const std::vector<HostCall> boxes = host_.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Syntax error at line 3\n");
    EXPECT_EQ(boxes[0].caption, "QTX open error!");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
    EXPECT_EQ(boxes[1].text, "not written");
    EXPECT_EQ(boxes[1].caption, "Tintrack");
    EXPECT_EQ(boxes[1].icon, MessageIcon::Error);
}

} // namespace
