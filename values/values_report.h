// The values of the current comparison written out: the values report through a line and a break
// callback (the overlay of the graphs, the text file), the text file itself, the values JSON of
// one standard/sample pair and the colours JSON of a list of measurements. Each walks the value
// catalogue in display order and prints each value with the row's formatter.
#pragma once

#include "base/result.h"

#include "values/value_catalogue.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class Collections;
struct Measurement;

// Longest report line and JSON value, in UTF-16 characters; longer text is cut.
inline constexpr size_t kReportLineChars = 4096;
inline constexpr size_t kJsonValueChars = 128;

// Report output: `line` takes one line of text, cells separated by tabs; `brk` ends it, 1 with a
// full line feed, 0 with a half-height gap.
struct ReportCallbacks {
    void* context = nullptr;
    void (*line)(void* context, std::u16string_view text) = nullptr;
    void (*brk)(void* context, int full) = nullptr;
};

// What the report shows: the current standard and sample spectra (either may be none), the
// selection list, the spectrum of the current recipe (or none), the settings "Hide values",
// "Values table mode" and "Show standard", and the colour conditions (in `values.cc`).
struct ReportInput {
    SpectrumRecord* standard = nullptr;
    SpectrumRecord* sample = nullptr;
    SpectrumRecord* recipe = nullptr;
    bool hide_values = false;
    int table_mode = 0;           // 0 one line per value, otherwise one line per spectrum
    bool show_standard = true;
    ValueContext values;          // conditions and selection
    // At most this many spectra are reported (columns, or lines in table mode), the first ones: a
    // view that shows only a few of a thousand selected spectra asks for only those.
    size_t max_spectra = SIZE_MAX;
};

// The report's input now: the collections' current standard, sample and selection, the settings
// and the document's colour conditions `cc`. No recipe spectrum is computed yet, so none.
ReportInput current_report_input(const Collections& collections, const ColourConditions& cc);

// The values report. 1 when produced, or suppressed by "Hide values" (nothing written); 0 when
// there is nothing to report (no callbacks, no spectra, a spectrum without owner). Refreshes the
// colour blocks of the spectra it shows.
int values_report(const ReportInput& input, const ReportCallbacks& out);
// The report as UTF-8 text, one line end per break; `produced` tells what values_report returned.
std::string values_report_text(const ReportInput& input, int* produced = nullptr);
// The "Text file" export: the report of `input` written to `path` as UTF-8 (atomically); a
// failure (logged) with the reason, the file at `path` left as it was.
Result values_text_export(const std::string& path, const ReportInput& input);

// The values JSON of a standard (or none) and a sample (or none; the sample column applies when it
// is given and is not the standard): one entry per row in display order that is an identity row
// or visible, {"name":caption,"std":value,"smp":value}. Refreshes both colour blocks.
std::string values_json(SpectrumRecord* standard, SpectrumRecord* sample, const ValueContext& ctx);
// The same into a caller's buffer: at most capacity - 1 bytes, cut at a character boundary, and a
// terminating zero. Returns the bytes written without the zero.
size_t values_json(char* out, size_t capacity, SpectrumRecord* standard, SpectrumRecord* sample,
                   const ValueContext& ctx);

// The colours JSON: [{"name":..., "color":"#RRGGBB"}, ...] with the display colour of each
// measurement's first spectrum (000000 without spectra), computed and kept when not yet valid.
std::string colours_json(std::span<Measurement* const> measurements, const ColourConditions& cc);
// The same into a caller's buffer as above; with capacity 0 nothing is written. Returns the length
// of the whole document (which is more than was written when it does not fit).
size_t colours_json(char* out, size_t capacity, std::span<Measurement* const> measurements,
                    const ColourConditions& cc);

// The document's conditions `cc` with the "Secondary pairs" setting and the collections'
// selection, for formatting values outside a report.
ValueContext current_value_context(const Collections& collections, const ColourConditions& cc);
