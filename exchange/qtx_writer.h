// The QTX writer: each standard as a "[STANDARD_DATA n]" section of STD_ keys and each sample as
// a "[BATCH_DATA n]" section of BAT_ keys that names its standard in STD_NAME, holding its first
// spectrum in percent, its grid, its conditions as a VIEWING text and its instrument (a standard
// also its CMC l:c and tolerance set), in code page 1251 with CR LF line ends, as Datacolor colour software reads
// them. User-interface thread only.
#pragma once

#include "exchange/format_io.h"
#include "measure/record_fwd.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Collections;

struct QtxWriteOptions {
    bool with_standards = true;  // "Save standards": a sample's standard is written before it
};

// The option in force (the setting "Save standards").
QtxWriteOptions qtx_write_options();

// One section of a file: a measurement and the number in its section header.
struct QtxSection {
    const Measurement* measurement;
    int number;
};

// The sections for `what`, in file order. One measurement: its standard first when it is a
// sample with one and `with_standards` is on, both numbered 0. A list head: with the option,
// each sample that has a standard opens a group of that standard (numbered by a standards
// counter) and all its samples of the list from there on (numbered from 0 again in each group);
// then the rest of the list, standards and samples by their two counters. nullptr: the samples
// grouped with their standards, then the standards left, then the samples left. Measurements
// marked no-export, or without a spectrum, are left out; none comes twice. A colour-only measurement
// (L*a*b* without a spectrum) is left out too and, with `colour_only_left`, listed there. False
// when `what` is none of these.
bool qtx_sections(const Collections& collections, const NodeHeader* what, bool with_standards,
                  std::vector<QtxSection>& out, std::vector<const Measurement*>* colour_only_left = nullptr);

// The text of one section for the measurement's first spectrum, under its own name: for a
// standard the lines "[STANDARD_DATA %d]", "STD_NAME=..." ... "STD_MEASDLL_PARAMS=...", for a
// sample "[BATCH_DATA %d]", "STD_NAME=<its standard, or NONE>", "BAT_NAME=..." ...
// "BAT_MEASDLL_PARAMS=...". Empty for a measurement without spectra.
std::string qtx_section_text(const Measurement& m, int number);

// What a written file does not hold as the program does, names in UTF-8.
struct QtxWriteNotes {
    std::vector<std::pair<std::string, int>> dropped;          // a measurement, its spectra left out
    std::vector<std::pair<std::string, std::string>> renamed;  // a standard, the name it has in the file
    std::vector<std::string> colour_only;                      // given only as L*a*b*: not in the file
};

// The whole file for `what` (qtx_sections); false when `what` is none of the writable things.
// Batches name their standard by the name its section gives it, and no two standards of a file
// share a name: a repeated one gets " (2)", " (3)" ... Each measurement whose spectra after the
// first are left out, and each standard renamed, is logged and, with `notes`, listed there.
bool qtx_document(const Collections& collections, const NodeHeader* what, const QtxWriteOptions& options,
                  std::string& text, QtxWriteNotes* notes = nullptr);

// The caption of the warning that tells what a written file leaves out or renames.
inline constexpr std::string_view kQtxSavedCaption = "QTX save";

// Writes the file for `what` of `from` to `path` through a temporary file renamed over it:
// success; NothingToWrite when the path is empty or `what` is not writable, CannotWrite when the
// file cannot be written (the old one stays). What a written file leaves out or renames
// (QtxWriteNotes), for the operator to be warned of, goes to `warning` (empty when nothing).
Result qtx_save(const Collections& from, const std::string& path, NodeHeader* what, const QtxWriteOptions& options,
                std::string* warning = nullptr);

class QtxWriter : public FormatWriter {
public:
    // With the option in force; the warning of the last written file is its notice.
    Result write(const Collections& from, const ColourConditions& conditions, const std::string& path,
                 NodeHeader* what) override;
    ExchangeNotice notice() const override { return notice_; }

private:
    ExchangeNotice notice_;
};
