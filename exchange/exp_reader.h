// The EXP reader: imports the measurement database of ColorECSpert (a WinDev HyperFile data file)
// as standards, one per record that is not deleted, each with its spectrum, measuring conditions
// and recipe. The whole file is read and checked before anything reaches the collections, so a
// failure leaves them as they were. Every step is logged with "HF: ". User-interface thread only.
#pragma once

#include "exchange/exp_error.h"
#include "exchange/exp_records.h"
#include "exchange/format_io.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class Collections;

// Reads the bytes of a whole EXP file into entries: header, descriptor, item table (unpacked and
// checksummed), columns and records. None, or the failure; `out` is complete only on None.
ExpError exp_parse(std::span<const uint8_t> file, std::vector<ExpEntry>& out);

class ExpReader : public FormatReader {
public:
    explicit ExpReader(Collections& collections) : collections_(collections) {}

    // Maps the file read-only and reads it whole into entries. Success; or a failure captioned
    // "EXP open error!" that says why (with the part of the file it concerns, a column's name or
    // "header", "item table", "records"), also when no record is left to import.
    Result load(const std::string& path) override;
    // The same for the bytes of a file held in memory.
    Result load_bytes(std::span<const uint8_t> file);
    // Imports the entries.
    void commit() override;
    // After a commit, "Спектров загружено: %d" for the status bar.
    ExchangeNotice notice() const override;
    // load_bytes, then commit on success.
    Result read_bytes(std::span<const uint8_t> file);

private:
    Result fail(ExpError e) const;

    Collections& collections_;
    std::string source_ = "EXP data";
    std::vector<ExpEntry> entries_;
    int loaded_ = -1;  // measurements the last commit imported; -1 before one
};
