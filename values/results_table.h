// The results table: one row per sample with its name, its standard, its date and the visible
// values of the value set, as CSV for spreadsheets. UTF-8 with a byte-order mark (so spreadsheet
// programs pick the encoding), comma-separated, a point as decimal separator, fields quoted as
// RFC 4180 asks (a field holding a comma, a double quote, CR or LF is enclosed in double quotes,
// its double quotes doubled), CR LF line ends.
#pragma once

#include "base/result.h"

#include "values/value_catalogue.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

class Collections;
struct Measurement;

// A field as RFC 4180 writes it.
std::string csv_field(std::string_view text);
// The table: a header line "Name,Standard,Date" and the captions of the visible value rows (not
// the descriptive items) in display order, then one line per sample. A sample is compared with
// the matching spectrum of its linked standard (its first spectrum against it); values that
// cannot be computed are empty. The date is the sample's creation time, local, as
// "YYYY-MM-DD HH:MM:SS". Refreshes the colour blocks of the records it formats.
std::string results_table_csv(std::span<Measurement* const> samples, const ValueContext& ctx);
// The samples a table of the window holds: those of the selected spectra (each once, in selection
// order), else every sample.
std::vector<Measurement*> results_table_samples(const Collections& collections);
// The table written to `path` atomically; a failure with the reason when the file cannot be
// written, the file at `path` left as it was.
Result results_table_export(const std::string& path, std::span<Measurement* const> samples, const ValueContext& ctx);
