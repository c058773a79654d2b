// The CGATS reader: spectra of a CGATS.17 text file (ArgyllCMS's .ti3, .ti1-.ti3 style files,
// profiling and QC programs' exports) as measurements. Each set of the first table that holds
// spectra becomes a sample named by its SAMPLE_NAME, else its SAMPLE_ID, else its number. The
// fields the program's own writer adds (TINTRACK_MEASUREMENT, TINTRACK_KIND, TINTRACK_STANDARD,
// TINTRACK_SPECTRUM) bring back standards, links and measurements of several spectra. A file is
// taken whole or not at all. User-interface thread only.
#pragma once

#include "exchange/format_io.h"

#include <string>
#include <string_view>
#include <vector>

class Collections;
struct CgatsStaged;

class CgatsReader : public FormatReader {
public:
    // `require_header`: a file that does not start with a CGATS file-type line, or cannot be read,
    // is not taken for CGATS: a failure without the CGATS caption (Refused, or CannotOpen), and a
    // log line (for extensions that other text files share, ".txt", which callers check with
    // exchange_reads before).
    CgatsReader(Collections& collections, bool require_header);
    ~CgatsReader() override;

    // Reads the whole file and stages its measurements: success; or a failure captioned "CGATS
    // open error!" saying why (the file cannot be read, is no CGATS file, the text is malformed at
    // a line, or holds no spectra), with its line where there is one and a "CGATS: " log line.
    Result load(const std::string& path) override;
    // The same for a file's text held in memory; `name` is used in messages and as the source.
    Result load_text(std::string_view text, std::string_view name);
    // Hands the staged measurements to the collections in file order; a sample is linked to the
    // standard its TINTRACK_STANDARD names when one is there by then.
    void commit() override;
    // load_text, then commit on success.
    Result read_text(std::string_view text, std::string_view name);

private:
    Collections& collections_;
    bool require_header_;
    std::vector<CgatsStaged> staged_;
};
