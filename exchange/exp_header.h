// The fixed header at the start of an EXP database (a WinDev HyperFile data file) and the
// items-segment descriptor stored scrambled inside it.
#pragma once

#include "exchange/exp_error.h"

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t kExpItemsOffset = 114;  // start of the items segment

struct ExpDescriptor {
    uint16_t minor = 0;
    uint16_t major = 0;
    uint32_t generation = 0;
    uint32_t segment_size = 0;  // the records segment starts this far after the items segment
    uint32_t data_size = 0;     // scrambled, packed item-table bytes at the items segment's start
};

// Checks and logs ("HF: ") the header and the unscrambled descriptor of `file`: the signature, the
// file type, the header's fields, and that the items data lies inside the file. None, or the
// failure; `out` is filled on success.
ExpError exp_read_header(std::span<const uint8_t> file, ExpDescriptor& out);
