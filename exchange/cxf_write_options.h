// What the CxF writers need besides the records: the two export options of the main window and
// the colour conditions and time of the document, passed explicitly so that a document is a pure
// function of its inputs.
#pragma once

#include "base/result.h"
#include "colour/colour_conditions.h"
#include "measure/record_fwd.h"

#include <cstdint>
#include <string>
#include <vector>

struct CxfWriteOptions {
    bool with_standards = true;  // "Save standards": a sample is written after its standard
    bool cielab = false;         // "Save CIELab": a CIELab colour space after each spectrum (version 2)
    ColourConditions conditions; // illuminant and observer of the CIELab colour spaces
    int64_t now = 0;             // time of the document, UTC seconds
};

// The options in force: the settings "Save standards" and "Save CIELab", the document's colour
// `conditions` and the current time.
CxfWriteOptions cxf_write_options(const ColourConditions& conditions);

// A document's text and the records it holds, whose modified flags are cleared once the
// document is safely in its file.
struct CxfDocumentText {
    std::string text;
    std::vector<NodeHeader*> written;
};

// Writes `document` to `path` through a temporary file renamed over it; on success the written
// records' modified flags are cleared, otherwise the old file stays in place (CannotWrite, logged).
// NothingToWrite for an empty path or text.
Result cxf_write_document(const std::string& path, const CxfDocumentText& document);
