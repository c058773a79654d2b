// What the open and save dialogs offer and how a chosen name becomes a file and a format: the
// filters in their order, the preselected filter, the extension rules of saving, the name that is
// proposed, and the lists of scripts and value sets.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct FileFilter {
    std::string_view name;     // "Color eXchange Format (CXF) files"
    std::string_view pattern;  // "*.cxf", several separated by ';'
};

// The open and add dialogs' filters in order: every file the program reads (named in the
// interface language), then each format, then all files. The first is preselected (0-based).
// The names stay valid until the text catalogue is loaded again.
std::vector<FileFilter> open_filters();
inline constexpr int kOpenFilterPreselected = 0;
// The save dialog's filters in order (their 1-based position is the writer's filter index); the
// first is preselected.
std::span<const FileFilter> save_filters();
// The "Text file" filter of saving the results.
FileFilter results_filter();
// The filter of saving the results table (CSV for spreadsheets).
FileFilter results_table_filter();

struct SaveTarget {
    std::string path;  // the file to write
    int filter = 1;    // 1-based save filter passed to the writer
};

// The file a typed name and a chosen filter (1-based) save to. A typed extension of one of the
// saved formats ("cxf", "csv", "qtx", "profile", "ti3", "cgats") chooses the format; otherwise the filter's
// extension is appended (".cxf" for both CxF filters).
SaveTarget save_target(std::string_view typed, int filter);

// The save filter (1-based) that writes a document back to its own file `path` in the format the
// file has: CxF 2 or 3 as the file declares, QTX, CGATS. 0 for a format the program does not both
// read and write (EXP and recipe tables are read only, CSV written only): Save then asks.
int document_save_filter(const std::string& path);

// The name proposed by the save dialog: the document name's file name without its extension, or
// "Untitled", in `folder`.
std::string proposed_save_name(std::string_view document, std::string_view folder);

// The folder of a path ("" for a bare name).
std::string folder_of(std::string_view path);

// The names of the files in `folder` that end with `suffix` (".scr", ".val"), sorted.
std::vector<std::string> files_with_suffix(const std::string& folder, std::string_view suffix);
