// The CxF 3 writer: each measurement an Object of reflectance spectra, each spectrum naming the
// ColorSpecification that holds its conditions (one per instrument, geometry and filter).
// User-interface thread only.
#pragma once

#include "exchange/cxf_write_options.h"
#include "exchange/format_io.h"

#include <string>

// The document for `what`: one measurement, the standards or samples list head, or nullptr for
// both lists. Every sample follows its standard (when `with_standards`, and always for both
// lists); samples without their standard come first. Empty text when `what` is none of these.
CxfDocumentText cxf3_document(NodeHeader* what, const CxfWriteOptions& options);
// Writes the document to `path`: 1, or 0 when the path is empty, `what` is not writable or the
// file cannot be written (the old file then stays).
int cxf3_save(const std::string& path, NodeHeader* what, const CxfWriteOptions& options);
// The same with the options in force (cxf_write_options).
int cxf3_save(const std::string& path, NodeHeader* what);

class Cxf3Writer : public FormatWriter {
public:
    int write(const std::string& path, NodeHeader* what) override { return cxf3_save(path, what); }
};
