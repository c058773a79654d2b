// The two entries to every exchange format: opening a file into a document and saving a document
// into a file, each choosing the reader or writer by the file's extension. User-interface thread
// only.
#pragma once

#include "exchange/format_io.h"
#include "measure/record_fwd.h"

class Collections;
class Document;

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Filters of the save dialog, by their 1-based index; the index chooses the CxF version.
enum class SaveFilter : int {
    Cxf2 = 1,  // "Color eXchange Format v2 (CXF) files" (*.cxf)
    Cxf3 = 2,  // "Color eXchange Format v3 (CXF) files" (*.cxf)
    Csv = 3,   // "CSV file (for ColorECSpert)" (*.csv)
    Qtx = 4,   // "Datacolor QTX files" (*.qtx)
    Ti3 = 5,   // "CGATS for ArgyllCMS (TI3) files" (*.ti3)
};

// The extension of a path as the dispatchers see it: the text after the last "." of its file
// name, lower-cased, at most 255 characters; empty without one.
std::string exchange_extension(std::string_view path);

// The reader of files with this extension filling `into`, or nullptr for one the program does not
// read.
std::unique_ptr<FormatReader> exchange_reader(std::string_view extension, Collections& into);
// Whether a reader takes files with this extension.
bool exchange_reads_extension(std::string_view extension);
// Whether the program reads the file at `path`: a reader takes its extension and, for ".txt",
// the file starts with a CGATS header. Lets a caller refuse a file before clearing anything.
bool exchange_reads(const std::string& path);
// The writer for this extension and save-dialog filter index, or nullptr.
std::unique_ptr<FormatWriter> exchange_writer(std::string_view extension, int filter);

// Opens `path` into `doc` with the reader its extension chooses: the whole file is read first, and
// only when it was read does `before_hand_over` run (opening a document clears the lists there)
// and what the file holds join the document's collections, the standards sorted afterwards.
// Success; or the reader's failure (or Refused when no reader takes the extension) with nothing
// changed. `notice`, when given, receives what the reader has for the operator after a success.
Result exchange_open_file(Document& doc, const std::string& path, const std::function<void()>& before_hand_over = {},
                          ExchangeNotice* notice = nullptr);
// Saves `what` of `doc` (a measurement, a list head, or nullptr for everything) to `path` with the
// writer its extension and `filter` choose, colour values under the document's conditions: the
// writer's result, or Refused when none takes it. `notice`, when given, receives what the writer
// has for the operator after a success.
Result exchange_save_file(const Document& doc, const std::string& path, int filter, NodeHeader* what,
                          ExchangeNotice* notice = nullptr);
