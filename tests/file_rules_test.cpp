// The file dialogs' rules: how a typed name and a chosen filter become a file and a format, the
// proposed name, and the filters in their order.
#include "app/file_rules.h"
#include "base/text_catalogue.h"
#include "exchange/exchange_files.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_EQ(kOpenFilterPreselected, 0);
    EXPECT_EQ(open_filters().back().pattern, "*.*");
    ASSERT_EQ(save_filters().size(), 5u);
    EXPECT_EQ(save_target("lot", 5).path, "lot.ti3");
    EXPECT_EQ(save_target("lot.cgats", 1).path, "lot.cgats");
    EXPECT_EQ(save_filters()[0].name, "Color eXchange Format v2 (CXF) files");
    EXPECT_EQ(save_filters()[1].name, "Color eXchange Format v3 (CXF) files");
}

// The open dialog starts on every file the program reads: the first filter holds each format's
// patterns, each of them has a reader, and its name follows the interface language.
TEST(FileRules, OpenDialogStartsOnEveryReadableFormat)
{
    const std::vector<FileFilter> filters = open_filters();
    ASSERT_GE(filters.size(), 3u);
    EXPECT_EQ(filters.front().name, "Все файлы, которые читает Tintrack");
    std::vector<std::string> all;
    for (std::string_view p = filters.front().pattern; !p.empty();) {
        const size_t semicolon = std::min(p.find(';'), p.size());
        all.emplace_back(p.substr(0, semicolon));
        p.remove_prefix(std::min(semicolon + 1, p.size()));
    }
    for (const char* ext : {"cxf", "exp", "qtx", "recipe", "ti3", "cgats", "txt"})
        EXPECT_NE(std::find(all.begin(), all.end(), std::string("*.") + ext), all.end()) << ext;
    for (const std::string& pattern : all) {
        ASSERT_EQ(pattern.rfind("*.", 0), 0u) << pattern;
        EXPECT_TRUE(exchange_reads_extension(pattern.substr(2))) << pattern;
    }
    // Each format in between is in the first filter; the last is every file.
    for (size_t i = 1; i + 1 < filters.size(); ++i)
        EXPECT_NE(filters.front().pattern.find(filters[i].pattern), std::string_view::npos) << filters[i].name;
    EXPECT_EQ(filters.back().pattern, "*.*");

    text_language_set(Language::English);
    text_catalogue_load("&FileDialogAllReadable  All files Tintrack reads\n");
    EXPECT_EQ(open_filters().front().name, "All files Tintrack reads");
    text_catalogue_clear();
    text_language_set(Language::Russian);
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
