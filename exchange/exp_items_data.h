// The items-segment data of an EXP database: copied out of the file, unscrambled and unpacked
// (stored or LZW) into the item table.
#pragma once

#include "exchange/exp_error.h"
#include "exchange/exp_header.h"

#include <cstdint>
#include <span>
#include <vector>

// Fills `table` with the unpacked item table of `file`, logging the packing ("HF: LZW version",
// compressed and uncompressed sizes, and a shortfall when fewer bytes come out than announced:
// the table then holds only those). None, Lzw (unknown packing kind or a corrupt code stream) or
// OutOfMemory.
ExpError exp_unpack_items(std::span<const uint8_t> file, const ExpDescriptor& descriptor, std::vector<uint8_t>& table);
