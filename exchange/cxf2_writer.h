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
CxfDocumentText cxf2_document(const Collections& from, std::string_view file_name, NodeHeader* what,
                              const CxfWriteOptions& options);
// Writes the document of `from` to `path` (its file name after the last '/'): success;
// NothingToWrite when the path is empty or `what` is not writable, CannotWrite when the file
// cannot be written (the old file then stays).
Result cxf2_save(const Collections& from, const std::string& path, NodeHeader* what, const CxfWriteOptions& options);

class Cxf2Writer : public FormatWriter {
public:
    // With the options in force (cxf_write_options) under `conditions`.
    Result write(const Collections& from, const ColourConditions& conditions, const std::string& path,
                 NodeHeader* what) override
    {
        return cxf2_save(from, path, what, cxf_write_options(conditions));
    }
};
