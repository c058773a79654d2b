// The checksum that guards an EXP database's unpacked item table.
#pragma once

#include "exchange/exp_error.h"

#include <cstdint>
#include <span>

// The 16-bit sum of the bytes from offset 2 on: added in 32-bit wrapping arithmetic, folded once
// as sum + (sum >> 16), the low 16 bits kept.
uint16_t exp_checksum(std::span<const uint8_t> table);
// Compares it with the 16-bit value stored at offset 0 and logs the outcome: None or Checksum (also
// for a table too short to hold the stored value).
ExpError exp_verify_checksum(std::span<const uint8_t> table);
