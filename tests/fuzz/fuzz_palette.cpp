// Feeds arbitrary bytes to the ".color" palette reader: every width must stay within 1..64 and
// every colour within 24 bits, and the palette written from it must read back the same.
#include "display/palette.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Palette p = default_palette();
    palette_parse(std::string_view(reinterpret_cast<const char*>(data), size), p);
    for (const PaletteEntry& e : p.entries)
        if (e.width < 1 || e.width > kMaxLineWidth || e.colour > 0xFFFFFF)
            __builtin_trap();
    Palette back = default_palette();
    palette_parse(palette_text(p), back);
    if (!(back == p))
        __builtin_trap();
    return 0;
}
