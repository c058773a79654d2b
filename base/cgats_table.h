// CGATS.17 text (the exchange format of ArgyllCMS and of many profiling and QC programs): the
// syntax only. A file holds one or more tables; each starts with a file-type line ("CGATS.17",
// "CTI3", "SPECT"), then keyword lines ("NAME value", declarations "KEYWORD "NAME""), the field
// names between BEGIN_DATA_FORMAT and END_DATA_FORMAT, and the sets between BEGIN_DATA and
// END_DATA. Tokens are separated by blanks; a token in double quotes may hold blanks; '#' outside
// quotes starts a comment. A set may run over several lines. Lines end in LF, CRLF or CR.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Most cells (sets × fields) one text may hold; a larger table is refused before it fills memory.
inline constexpr size_t kCgatsMaxCells = size_t{16} << 20;

enum class CgatsError {
    None,
    NoHeader,      // no file-type line: the text is empty or only comments
    BadQuote,      // a quoted token without its closing quote on its line
    NoFields,      // BEGIN_DATA before any field name
    IncompleteSet, // the values of the last set do not fill every field
    NoEndData,     // the text ends inside BEGIN_DATA ... END_DATA (or inside the data format)
    NoData,        // no table with BEGIN_DATA
    TooLarge,      // more than kCgatsMaxCells cells
};

// One table. The texts are views into the parsed text (quotes removed): valid while it lives.
struct CgatsTable {
    std::string_view file_type;
    std::vector<std::pair<std::string_view, std::string_view>> keywords;  // in file order
    std::vector<std::string_view> fields;
    std::vector<std::string_view> cells;  // set s, field f at cells[s * fields.size() + f]
    long declared_sets = -1;              // NUMBER_OF_SETS, or -1 without one
    int data_line = 0;                    // 1-based line of BEGIN_DATA

    size_t sets() const { return fields.empty() ? 0 : cells.size() / fields.size(); }
    std::string_view cell(size_t set, size_t field) const { return cells[set * fields.size() + field]; }
    // The value of the last keyword line `name` (exact match), or `fallback`.
    std::string_view keyword(std::string_view name, std::string_view fallback = {}) const;
    bool has_keyword(std::string_view name) const;
    // Column of the field `name` (exact match), or -1.
    int field_index(std::string_view name) const;
};

struct CgatsParse {
    std::vector<CgatsTable> tables;  // complete tables only
    CgatsError error = CgatsError::None;
    int error_line = 0;    // 1-based line of the fault
    std::string message;   // what was expected, without file or line; empty when read
};

// Reads every table of `text` (a UTF-8 byte-order mark is skipped). On error the tables complete
// before the fault are kept in the result.
CgatsParse cgats_parse(std::string_view text);

// Whether `text` starts with a CGATS file-type line as profiling and QC programs write it: after
// blank or comment lines, a first word "CGATS..." or "IT8..." or ArgyllCMS's "CTI1", "CTI2",
// "CTI3", "CAL", "SPECT". For files whose extension does not say CGATS (".txt").
bool cgats_has_header(std::string_view text);
