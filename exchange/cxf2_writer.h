// The CxF version 2 writer: standards and samples with their spectra, conditions, tolerances,
// custom attributes and recipes, and the colorants database, as the document the CxF reader reads
// back. Samples are grouped with their standards. User-interface thread only.
#pragma once

#include "exchange/cxf_write_options.h"
#include "exchange/format_io.h"

#include <string>
#include <string_view>

// The document for `what`: one measurement, the standards or samples list head, or nullptr for
// everything. `file_name` names the ColorQualityControl element. Measurements marked no-export are
// left out. Empty text when `what` is none of these.
CxfDocumentText cxf2_document(std::string_view file_name, NodeHeader* what, const CxfWriteOptions& options);
// Writes the document to `path` (its file name after the last '/'): 1, or 0 when the path is
// empty, `what` is not writable or the file cannot be written (the old file then stays).
int cxf2_save(const std::string& path, NodeHeader* what, const CxfWriteOptions& options);
// The same with the options in force (cxf_write_options).
int cxf2_save(const std::string& path, NodeHeader* what);

class Cxf2Writer : public FormatWriter {
public:
    int write(const std::string& path, NodeHeader* what) override { return cxf2_save(path, what); }
};
