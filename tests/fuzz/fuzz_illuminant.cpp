// Feeds arbitrary bytes to the ".ill" reader, then reads the result back the way the engine does.
#include "colour/illuminant.h"
#include "colour/illuminant_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto ill = std::make_unique<Illuminant>();
    const IlluminantParse result =
        illuminant_parse(std::string_view(reinterpret_cast<const char*>(data), size), *ill);
    // The text fields are always terminated within their capacity.
    if (std::memchr(ill->name, 0, sizeof ill->name) == nullptr ||
        std::memchr(ill->short_name, 0, sizeof ill->short_name) == nullptr ||
        std::memchr(ill->comment, 0, sizeof ill->comment) == nullptr)
        __builtin_trap();
    if (result == IlluminantParse::Ok) {
        volatile double sink = 0.0;
        const long long first = ill->first_wavelength;
        for (long long lambda = first - 10; lambda <= first + 200; ++lambda)
            if (lambda >= INT32_MIN && lambda <= INT32_MAX)
                sink = sink + illuminant_value_at(ill.get(), static_cast<int>(lambda));
    }
    return 0;
}
