// Spectra as a CSV table: a header "nm,<name1>,<name2>,..." then one line per wavelength holding
// the reflectance of every spectrum as written (the reader does not scale it). The wavelengths are
// whole nanometres on an even ascending grid of at most kMaxPoints points.
//
// Fields follow RFC 4180: a field in double quotes may hold the separator, line ends and doubled
// quotes (""); unquoted fields are trimmed of blanks. The header decides the separator: ',' or, when
// its first separator is ';', ';' with a decimal comma allowed in numbers (as spreadsheets write
// where the comma is the decimal separator). Lines end in LF, CRLF or CR; a UTF-8 byte-order mark
// is skipped; blank lines are skipped.
#pragma once

#include "measure/measurement.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Longest line read, without its line end (a quoted field that spans lines counts them all).
inline constexpr size_t kReflectanceCsvLineBytes = 32768;

enum class ReflectanceCsvError {
    None,
    CannotOpen,     // the file could not be opened or read (reflectance_csv_read only)
    BadHeader,      // the first non-blank line is not "nm,<name>,..."
    FieldCount,     // a data line has not one field per header column
    BadWavelength,  // a wavelength that is not a whole number of nm in 0..100000
    BadNumber,      // a value that is not a finite number
    TooManyPoints,  // more than kMaxPoints wavelengths
    NoHeader,       // no non-blank line at all
    TooFewPoints,   // fewer than two wavelengths
    UnevenGrid,     // the wavelengths do not rise by one constant step
    LineTooLong,    // a line longer than kReflectanceCsvLineBytes
    BadQuote,       // a quoted field without its closing quote, or with text after it
    NotAFile,       // the path names a folder or a device (reflectance_csv_read only)
    TooLarge,       // the file is larger than kInputFileLimit (reflectance_csv_read only)
};

struct ReflectanceCsv {
    std::vector<std::string> names;           // one per spectrum, quotes removed
    std::vector<std::vector<double>> values;  // values[spectrum][point], all of the grid's length
    int first = 0, last = 0, step = 0;        // the grid in nm
    char separator = ',';                     // ',' or ';' as the header has it
    ReflectanceCsvError error = ReflectanceCsvError::None;
    int error_line = 0;    // 1-based line of the fault; 0 when it concerns the table as a whole
    std::string message;   // why the table was rejected, without file name or line; empty if read
};

// Reads a table from text. On error the result's names and values are incomplete.
ReflectanceCsv reflectance_csv_parse(std::string_view text);
// Reads a table from a file: a regular file or a pipe of at most kInputFileLimit bytes
// (CannotOpen, NotAFile, TooLarge otherwise, with the file and the reason in the message).
ReflectanceCsv reflectance_csv_read(const std::string& path);

// The table's spectrum `column` as a measurement of `kind` on the table's grid, left as every
// reader of spectra files leaves its records: one spectrum, it and the measurement named after the
// column, the values as the table holds them and the spline through them, so that a value between
// the wavelengths (a strength at 532 nm on a 10 nm grid) is read as for the same spectrum from any
// other file. Empty when memory is exhausted or the column is not in the table.
MeasurementPtr reflectance_csv_measurement(const ReflectanceCsv& table, size_t column, MeasurementKind kind);
// Puts the table's spectrum `column` into `record`, a spectrum of a measurement on the table's grid
// (one made by reflectance_csv_measurement): its name, values and spline, as above.
void reflectance_csv_spectrum(const ReflectanceCsv& table, size_t column, SpectrumRecord& record);
