#include "cli/csv_input.h"

#include "cli/tsv_output.h"

#include <algorithm>
#include <cstdio>

namespace {

// A value above this is no fraction: fluorescent samples reach 2 to 3, percent values far more.
constexpr double kPercentHint = 3.0;

// Scales percent to fractions, or warns once when values look like percent.
void prepare_values(const char* command, const std::string& path, bool percent, ReflectanceCsv& table)
{
    if (percent) {
        for (auto& values : table.values)
            for (double& v : values)
                v /= 100.0;
        return;
    }
    size_t count = 0, first = 0;
    double largest = 0.0;
    for (size_t c = 0; c < table.values.size(); ++c) {
        if (table.values[c].empty())
            continue;
        const double top = *std::max_element(table.values[c].begin(), table.values[c].end());
        if (top > kPercentHint) {
            if (count++ == 0)
                first = c;
            largest = std::max(largest, top);
        }
    }
    if (count > 0)
        std::fprintf(stderr,
                     "tintrack-cli %s: %s: %zu of %zu spectra have values above 3 (the first '%s', up to %s),"
                     " read as fractions (1 = 100 %%); if they are percent, give --percent\n",
                     command, tsv_escape(path).c_str(), count, table.values.size(),
                     tsv_escape(table.names[first]).c_str(), tsv_number(largest).c_str());
}

} // namespace

const char* const kPercentOptionUsage =
    "  --percent             the table holds reflectance in percent (100 = 100 %);\n"
    "                        without it, values above 3 get a warning\n";

bool read_spectra_csv(const char* command, const std::string& path, bool percent, ReflectanceCsv& table)
{
    table = reflectance_csv_read(path);
    switch (table.error) {
    case ReflectanceCsvError::None:
        prepare_values(command, path, percent, table);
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
