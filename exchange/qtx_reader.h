// The QTX reader: standards and samples from the line-oriented text files of Datacolor colour
// software. A "[STANDARD_DATA ...]" section is a standard, a "[BATCH_DATA ...]" section a sample
// linked by its STD_NAME to a standard read before it; each section holds one spectrum in percent.
// The sections are handed to the collections only once the whole file was read. Text is code page
// 1251. User-interface thread only.
#pragma once

#include "exchange/format_io.h"

#include <string>
#include <string_view>
#include <vector>

class Collections;

// The longest line read. A line of 1024 values, each as long as a double written with "%f" can
// be, fits, so every file the QTX writer makes reads back.
inline constexpr size_t kQtxLineLimit = size_t{1} << 20;

struct QtxStaged;

class QtxReader : public FormatReader {
public:
    explicit QtxReader(Collections& collections);
    ~QtxReader() override;

    // Reads the whole file and stages its sections. Success; or a failure captioned "QTX open
    // error!" saying "Can't open QTX file for reading!", "Syntax error at line %d" (a section
    // header without "]", a key line without "=", a line longer than kQtxLineLimit; with that
    // line), or "No standard or batch with a spectrum found in the QTX file!" when no section
    // could be read. Nothing of a failed file reaches the collections.
    Result load(const std::string& path) override;
    // The same for the bytes of a file held in memory; `source` names it in log lines and results.
    Result load_bytes(std::string_view bytes, std::string_view source = "QTX data");
    // Hands the staged sections to the collections in file order: a batch is linked to the
    // standard its STD_NAME names, when one is there by then.
    void commit() override;
    // load_bytes, then commit on success.
    Result read_bytes(std::string_view bytes, std::string_view source = "QTX data");

private:
    Collections& collections_;
    std::string source_;
    std::vector<QtxStaged> staged_;
};
