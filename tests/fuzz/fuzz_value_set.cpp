// Feeds arbitrary bytes to the ".val" reader as a set to load and to merge, then saves the set and
// loads it back: the positions must stay a permutation of 0..141 throughout.
#include "values/value_catalogue.h"
#include "values/value_set.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    value_catalogue_reset();
    value_set_merge_text(text);
    value_set_load_text(text);
    if (!value_positions_are_permutation())
        __builtin_trap();
    value_set_merge_text(text);
    const std::string saved = value_set_text();
    value_set_load_text(saved);
    if (!value_positions_are_permutation())
        __builtin_trap();
    return 0;
}
