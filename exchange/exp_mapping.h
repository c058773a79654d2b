// A whole file's bytes in memory for the EXP reader (the file's "mapping"): valid while the object
// lives; nothing past them is ever read.
#pragma once

#include "exchange/exp_error.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ExpMapping {
public:
    // Reads the file at `path`: None, or the failure (open, size, not a regular file, no memory or
    // a read error). An empty file gives no bytes without error.
    ExpError open(const std::string& path);
    std::span<const uint8_t> bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};
