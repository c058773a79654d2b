#include "cli/csv_input.h"

#include "cli/tsv_output.h"

#include <cstdio>

bool read_spectra_csv(const char* command, const std::string& path, ReflectanceCsv& table)
{
    table = reflectance_csv_read(path);
    switch (table.error) {
    case ReflectanceCsvError::None:
        return true;
    case ReflectanceCsvError::CannotOpen:
    case ReflectanceCsvError::NotAFile:
    case ReflectanceCsvError::TooLarge:
        // The message names the file.
        std::fprintf(stderr, "tintrack-cli %s: %s\n", command, tsv_escape(table.message).c_str());
        return false;
    default:
        if (table.error_line > 0)
            std::fprintf(stderr, "%s:%d: %s\n", tsv_escape(path).c_str(), table.error_line,
                         tsv_escape(table.message).c_str());
        else
            std::fprintf(stderr, "%s: %s\n", tsv_escape(path).c_str(), tsv_escape(table.message).c_str());
        return false;
    }
}
