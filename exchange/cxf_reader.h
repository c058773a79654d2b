// The CxF reader: standards and samples with their spectra, conditions, tolerances, custom
// attributes and recipes from Color Exchange Format files, in any of three layouts — CxF version 2
// (as the program writes it), CxF 3, and an older layout without namespace rooted at SampleSet —
// chosen by the namespace the document declares. Files are UTF-8 or any encoding expat knows, or
// code page 1251 declared as "CP1251". Each measurement goes to the collections as soon as its
// element closes. User-interface thread only.
#pragma once

#include "exchange/format_io.h"

#include <string>
#include <string_view>

class Collections;

class CxfReader : public FormatReader {
public:
    explicit CxfReader(Collections& collections) : collections_(collections) {}

    // Reads the file in blocks of 4096 bytes. 0 on success; -1 after a message box titled
    // "CxF open error!": "Can't open CxF file for reading!", "Can't create CxF parser!", or the
    // parser's error "%s at line %lu, column %lu". What was complete before an error stays.
    int read(const std::string& path) override;
    // The same for the bytes of a file held in memory, given to the parser in the same blocks.
    int read_bytes(std::string_view bytes);

private:
    Collections& collections_;
};

// Reads a CxF file into the program's collections (CxfReader::read).
int cxf_open(const std::string& path);
