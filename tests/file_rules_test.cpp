// The file dialogs' rules: how a typed name and a chosen filter become a file and a format, the
// proposed name, and the filters in their order.
#include "app/file_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(FileRules, SaveTargetTakesTheTypedExtensionElseTheFilters)
{
    struct Case {
        const char* typed;
        int filter;
        const char* path;
        int writer_filter;
    } cases[] = {
        {"/d/lot", 1, "/d/lot.cxf", 1},
        {"/d/lot", 2, "/d/lot.cxf", 2},
        {"/d/lot", 3, "/d/lot.csv", 3},
        {"/d/lot", 4, "/d/lot.qtx", 4},
        {"/d/lot.cxf", 4, "/d/lot.cxf", 4},   // typed CxF wins over the QTX filter
        {"/d/lot.CSV", 1, "/d/lot.CSV", 1},   // extensions are compared without case
        {"/d/lot.profile", 1, "/d/lot.profile", 1},
        {"/d/lot.7", 1, "/d/lot.7.cxf", 1},   // not a saved format: the filter's is appended
        {"/d.x/lot", 3, "/d.x/lot.csv", 3},   // a dot in the folder is no extension
        {"/d/lot", 9, "/d/lot.cxf", 1},       // an unknown filter is the first
    };
    for (const Case& c : cases) {
        const SaveTarget t = save_target(c.typed, c.filter);
        EXPECT_EQ(t.path, c.path) << c.typed << " " << c.filter;
        EXPECT_EQ(t.filter, c.writer_filter) << c.typed;
    }
}

TEST(FileRules, ProposedNameAndFilters)
{
    EXPECT_EQ(proposed_save_name("", "/home/u/Documents"), "/home/u/Documents/Untitled");
    EXPECT_EQ(proposed_save_name("/a/b/lot 7.cxf", "/w/"), "/w/lot 7");
    EXPECT_EQ(proposed_save_name("/a/.hidden", "/w"), "/w/.hidden");
    EXPECT_EQ(folder_of("/a/b/c.cxf"), "/a/b");
    EXPECT_EQ(folder_of("/c.cxf"), "/");

    ASSERT_EQ(open_filters().size(), 7u);
    EXPECT_EQ(open_filters()[kOpenFilterPreselected].name, "Datacolor QTX files");
    EXPECT_EQ(open_filters().back().pattern, "*.*");
    ASSERT_EQ(save_filters().size(), 5u);
    EXPECT_EQ(save_target("lot", 5).path, "lot.ti3");
    EXPECT_EQ(save_target("lot.cgats", 1).path, "lot.cgats");
    EXPECT_EQ(save_filters()[0].name, "Color eXchange Format v2 (CXF) files");
    EXPECT_EQ(save_filters()[1].name, "Color eXchange Format v3 (CXF) files");
}

TEST(FileRules, FilesWithSuffixListsRegularFilesInOrder)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tintrack-rules-" + std::to_string(::getpid()));
    fs::create_directories(dir / "sub.scr");
    for (const char* n : {"b.scr", "a.scr", "c.val", ".scr"})
        std::ofstream(dir / n) << "x";
    EXPECT_EQ(files_with_suffix(dir.string(), ".scr"), (std::vector<std::string>{"a.scr", "b.scr"}));
    EXPECT_TRUE(files_with_suffix((dir / "none").string(), ".scr").empty());
    fs::remove_all(dir);
}

} // namespace
