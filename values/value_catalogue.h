// The value catalogue: the one fixed table of every named value the program shows for a spectrum,
// in row order, with its stable key, caption, print format, kind and formatter. Value sets change
// only which rows are visible, their order and an optional caption and comment per row. The table
// is process-wide and lives for the whole run; user-interface thread only.
#pragma once

#include "colour/colour_conditions.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct SpectrumRecord;

// Rows of the catalogue; the table holds one terminator row after them.
inline constexpr int kValueRowCount = 142;

// Kind flags of a row.
enum ValueKind : uint32_t {
    kValueInfo = 1,      // a descriptive item: a heading line of the values report
    kValueRow = 2,       // a value compared across spectra: a column of the report
    kValueIdentity = 4,  // always written by the values JSON, visible or not
};

// What a formatter may read besides the two records: the colour conditions, built once per report
// or row set, and the selected spectra (the selection list, in list order).
struct ValueContext {
    ColourConditions cc;
    std::vector<SpectrumRecord*> selection;
    // The secondary illuminant/observer pairs judged beside cc's pair (cc with another illuminant
    // and observer each); the values report and JSON add their ΔE, verdict and metamerism index.
    std::vector<ColourConditions> secondary;
};

// Prints one value of `target` (against `standard`, either may be none) into `out`: at most
// out.size() - 1 characters and a terminating zero. Returns the characters written; 0 = blank.
// Reads the records' computed colour blocks, which the caller has refreshed; a few rows store
// what they compute in the record (the display colour, the ISO 787-26 strength).
using ValueFormatter = int (*)(std::span<char16_t> out, const ValueContext& ctx, const SpectrumRecord* standard,
                               SpectrumRecord* target);

struct ValueEntry {
    const char16_t* label;       // default caption; empty on the terminator
    std::u16string custom_label; // caption from a value set or the selector; empty = none
    const char16_t* format;      // the row's print format (documentation of the text it prints)
    uint32_t kind;               // ValueKind flags; 0 on the terminator
    int32_t visible;             // 1 shown, 0 hidden
    int32_t position;            // display order: the rows' positions are a permutation of 0..141
    ValueFormatter formatter;
    const char* key;             // stable identifier of value-set files and the JSON export
    std::u16string comment;      // free comment from a value set; empty = none
};

// The catalogue: kValueRowCount rows and the terminator row "Count".
std::span<ValueEntry, kValueRowCount + 1> value_catalogue();
// Every row visible at the position of its index, without caption or comment (the start-up state).
void value_catalogue_reset();
// Releases every custom caption and comment.
void value_catalogue_release_texts();

// The row with this key (case-sensitive), or -1.
int value_row_by_key(std::string_view key);
// The caption shown for a row: its custom caption when it has one, else its label in the interface
// language (the text catalogue's "Value.KEY", else the built-in label).
std::u16string_view value_caption(const ValueEntry& row);
// The keys of the rows whose built-in label is Russian and that the loaded translation does not give.
std::vector<std::string_view> value_captions_untranslated();

// Display order: entry `position` -> row index, built by one pass over the rows. An entry no row
// claims (never the case while positions are a permutation) holds -1 and is skipped by consumers.
using ValueOrder = std::array<int, kValueRowCount>;
ValueOrder value_order_map();
// True when the positions of the rows are a permutation of 0..141.
bool value_positions_are_permutation();

// Sort orders of the value selector, as three-way comparisons (< 0, 0, > 0): by position, and by
// caption in UTF-16 code-unit order.
int value_compare_position(const ValueEntry& a, const ValueEntry& b);
int value_compare_caption(const ValueEntry& a, const ValueEntry& b);

// A row's value with `ctx`; 0 and an empty, terminated `out` when the row has no formatter.
int value_format(const ValueEntry& row, std::span<char16_t> out, const ValueContext& ctx,
                 const SpectrumRecord* standard, SpectrumRecord* target);
