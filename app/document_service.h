// What the window and the command line do to a document, written once: open or add a file,
// save it, choose the colour conditions. Each returns a Result and shows nothing; the window puts
// a failure in a message box, the command line on stderr.
#pragma once

#include "base/result.h"
#include "measure/record_fwd.h"

#include <functional>
#include <string>

class Document;
struct ExchangeNotice;

// Names of the conditions a command or the operator chose; empty: the program's settings.
struct ConditionNames {
    std::string illuminant;  // by its name (CIE_D65) or short name (D65)
    std::string observer;    // CIE1931 or CIE1964, also 2 or 10
    std::string weighting;   // sum, e308-table5 or e308-table6
};

// Makes the named illuminant, observer and weighting the document's own conditions (the lists are
// loaded by core_start). A name the lists lack is refused with the document unchanged.
Result document_choose_conditions(Document& doc, const ConditionNames& names);

enum class OpenMode { Open, Add };

// Reads `path` whole with the reader its extension chooses and hands what it holds to the
// document: Open replaces the document and names it after the file; Add joins the file to it (and
// names an empty one). Open clears the document with `clear` when given (the window's backs up
// the samples first), else with its collections' clear_all. A file no reader takes, or one that
// cannot be read, leaves the document as it was.
// `notice`, when given, receives what the reader has for the operator after a success.
Result document_open(Document& doc, const std::string& path, OpenMode mode = OpenMode::Open,
                     const std::function<void()>& clear = {}, ExchangeNotice* notice = nullptr);

// Writes `what` (a measurement, a list head, or nullptr for the whole document) to `path` with the
// writer its extension and `filter` choose. A whole document saved in a format the program reads
// again becomes the document's file and is no longer modified.
// `notice`, when given, receives what the writer has for the operator after a success.
Result document_save(Document& doc, const std::string& path, int filter, NodeHeader* what = nullptr,
                     ExchangeNotice* notice = nullptr);
