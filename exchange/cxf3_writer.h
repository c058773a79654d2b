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
CxfDocumentText cxf3_document(const Collections& from, NodeHeader* what, const CxfWriteOptions& options);
// Writes the document of `from` to `path`: success; NothingToWrite when the path is empty or
// `what` is not writable, CannotWrite when the file cannot be written (the old file then stays).
Result cxf3_save(const Collections& from, const std::string& path, NodeHeader* what, const CxfWriteOptions& options);

class Cxf3Writer : public FormatWriter {
public:
    // With the options in force (cxf_write_options) under `conditions`.
    Result write(const Collections& from, const ColourConditions& conditions, const std::string& path,
                 NodeHeader* what) override
    {
        return cxf3_save(from, path, what, cxf_write_options(conditions));
    }
};
