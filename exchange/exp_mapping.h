// A whole file mapped read-only into memory for the EXP reader: the bytes are valid while the
// mapping lives and nothing past them is ever read.
#pragma once

#include "exchange/exp_error.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class ExpMapping {
public:
    ExpMapping() = default;
    ~ExpMapping();
    ExpMapping(const ExpMapping&) = delete;
    ExpMapping& operator=(const ExpMapping&) = delete;

    // Maps the file at `path`: None, or the failure (open, size, not a regular file, map). An
    // empty file maps to no bytes without error.
    ExpError open(const std::string& path);
    std::span<const uint8_t> bytes() const { return {data_, size_}; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
};
