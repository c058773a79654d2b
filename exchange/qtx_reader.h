// The QTX reader: standards and samples from the line-oriented text files of Datacolor colour
// software. A "[STANDARD_DATA ...]" section is a standard, a "[BATCH_DATA ...]" section a sample
// linked by its STD_NAME to a standard read before it; each section holds one spectrum in percent
// and is handed to the collections as soon as it ends. Text is code page 1251. User-interface
// thread only.
#pragma once

#include "exchange/format_io.h"

#include <string>
#include <string_view>

class Collections;

// The longest line read. A line of 1024 values, each as long as a double written with "%f" can
// be, fits, so every file the QTX writer makes reads back.
inline constexpr size_t kQtxLineLimit = size_t{1} << 20;

class QtxReader : public FormatReader {
public:
    explicit QtxReader(Collections& collections) : collections_(collections) {}

    // 0 on success; -1 after a message box titled "QTX open error!" saying "Can't open QTX file
    // for reading!" or "Syntax error at line %d" (a section header without "]", a key line
    // without "=", a line longer than kQtxLineLimit). Sections that ended before a syntax error
    // stay in the collections; the one open at the error is dropped.
    int read(const std::string& path) override;
    // The same for the bytes of a file held in memory; `source` names it in log lines.
    int read_bytes(std::string_view bytes, std::string_view source = "QTX data");

private:
    Collections& collections_;
};

// Reads a QTX file into the program's collections (QtxReader::read).
int qtx_open(const std::string& path);
