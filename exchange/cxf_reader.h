// The CxF reader: standards and samples with their spectra, conditions, tolerances, custom
// attributes and recipes from Color Exchange Format files, in any of three layouts — CxF version 2
// (as the program writes it), CxF 3, and an older layout without namespace rooted at SampleSet —
// chosen by the namespace the document declares. Files are UTF-8 or any encoding expat knows, or
// code page 1251 declared as "CP1251". The measurements and colorants of the document are staged
// and handed to the collections only once the whole document was read. User-interface thread only.
#pragma once

#include "exchange/format_io.h"

#include <memory>
#include <string>
#include <string_view>

class Collections;
class CxfImport;

class CxfReader : public FormatReader {
public:
    explicit CxfReader(Collections& collections);
    ~CxfReader() override;

    // Reads the whole file in blocks of 4096 bytes and stages what it holds. Success; or a
    // failure captioned "CxF open error!": "Can't open CxF file for reading!", "Can't create CxF
    // parser!", the parser's error "%s at line %lu, column %lu" (with its line), or "No standard, sample or colorant found in the CxF file!" for a document of
    // nothing the reader can place. Nothing of a failed file reaches the collections.
    Result load(const std::string& path) override;
    // The same for the bytes of a file held in memory, given to the parser in the same blocks.
    Result load_bytes(std::string_view bytes);
    // Hands the staged measurements and colorants to the collections and the colorants database.
    void commit() override;
    // load_bytes, then commit on success.
    Result read_bytes(std::string_view bytes);

private:
    Collections& collections_;
    std::unique_ptr<CxfImport> staged_;
};
