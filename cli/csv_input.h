// Reading the reflectance CSV tables the commands take, with the one way every command reports
// a table it cannot read.
#pragma once

#include "exchange/reflectance_csv.h"

#include <string>

// Reads `path` into `table`; on failure prints why on stderr ("tintrack-cli COMMAND: ..." when the
// file cannot be had, "FILE:LINE: ..." for a fault in its text) and returns false.
bool read_spectra_csv(const char* command, const std::string& path, ReflectanceCsv& table);
