// Spectra as a CSV table: a header "nm,<name1>,<name2>,..." then one line per wavelength holding
// the reflectance fraction (1 = 100 %) of every spectrum. The wavelengths are whole nanometres on
// an even ascending grid of at most kMaxPoints points. Blank lines are skipped; fields may be
// padded with blanks, names may be quoted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class ReflectanceCsvError {
    None,
    CannotOpen,     // the file could not be opened (reflectance_csv_read only)
    BadHeader,      // the first non-blank line is not "nm,<name>,..."
    FieldCount,     // a data line has not one field per header column
    BadWavelength,  // a wavelength that is not a whole number of nm in 0..100000
    BadNumber,      // a value that is not a finite number
    TooManyPoints,  // more than kMaxPoints wavelengths
    NoHeader,       // no non-blank line at all
    TooFewPoints,   // fewer than two wavelengths
    UnevenGrid,     // the wavelengths do not rise by one constant step
};

struct ReflectanceCsv {
    std::vector<std::string> names;           // one per spectrum, quotes removed
    std::vector<std::vector<double>> values;  // values[spectrum][point], all of the grid's length
    int first = 0, last = 0, step = 0;        // the grid in nm
    ReflectanceCsvError error = ReflectanceCsvError::None;
    int error_line = 0;    // 1-based line of the fault; 0 when it concerns the table as a whole
    std::string message;   // why the table was rejected, without file name or line; empty if read
};

// Reads a table from text. On error the result's names and values are incomplete.
ReflectanceCsv reflectance_csv_parse(std::string_view text);
// Reads a table from a file (CannotOpen when it cannot be opened).
ReflectanceCsv reflectance_csv_read(const std::string& path);
