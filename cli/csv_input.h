// Reading the spectra tables the commands take, the one way for every command: the same table
// gives the same spectra, and so the same values, in each of them.
#pragma once

#include "exchange/reflectance_csv.h"

#include <string>

// Usage line of the option that says a table holds percent.
extern const char* const kPercentOptionUsage;

// Reads `path` into `table`; on failure prints why on stderr ("tintrack-cli COMMAND: ..." when the
// file cannot be had, "FILE:LINE: ..." for a fault in its text) and returns false. With `percent`
// the values are divided by 100; without it, values that look like percent get a warning, as they
// would otherwise be read as fractions. The spectra go into records through
// reflectance_csv_measurement and reflectance_csv_spectrum.
bool read_spectra_csv(const char* command, const std::string& path, bool percent, ReflectanceCsv& table);
