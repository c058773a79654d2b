// The scrambling of an EXP database's items-segment descriptor and items-segment data.
#pragma once

#include <cstdint>
#include <span>

// Unscrambles `bytes` in place, the first byte being the first of the descriptor or of the data.
void exp_unscramble(std::span<uint8_t> bytes);
