// The LZW code stream that packs an EXP database's item table: codes of 9 to 16 bits read
// least-significant bit first; code 0 resets the dictionary, 257 ends the stream, 1..256 are the
// bytes 0..255 and 258 on are the dictionary's strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum class LzwStatus {
    Done,     // the end code, the expected size, or the input ran out
    BadCode,  // a code past the next free one, or a string code with no previous code
};

// Appends to `out` what `input` decodes to, at most `expected` bytes. The decoder's memory does
// not depend on the input; `out` grows with what is really decoded, not with `expected`.
LzwStatus exp_lzw_decode(std::span<const uint8_t> input, size_t expected, std::vector<uint8_t>& out);
