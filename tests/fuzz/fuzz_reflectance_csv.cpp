// Feeds arbitrary bytes to the spectra CSV reader and checks that an accepted table is one the
// colour command can copy into a spectrum record without further checks.
#include "exchange/reflectance_csv.h"
#include "measure/measurement.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ReflectanceCsv table = reflectance_csv_parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (table.error != ReflectanceCsvError::None) {
        if (table.message.empty() || table.error_line < 0)
            __builtin_trap();
        return 0;
    }
    if (table.names.empty() || table.names.size() != table.values.size() || table.step <= 0 ||
        table.first < 0 || table.last <= table.first || (table.last - table.first) % table.step != 0)
        __builtin_trap();
    const size_t points = static_cast<size_t>((table.last - table.first) / table.step + 1);
    if (points < 2 || points > static_cast<size_t>(kMaxPoints))
        __builtin_trap();
    for (const auto& values : table.values) {
        if (values.size() != points)
            __builtin_trap();
        for (const double v : values)
            if (!std::isfinite(v))
                __builtin_trap();
    }
    return 0;
}
