// Bounded little-endian reads over the bytes of an EXP database. A read that would pass the end
// yields 0 (an empty text) and marks the reader failed, so a parser can read a run of fields and
// check once; nothing outside the span is ever touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

class ExpBytes {
public:
    explicit ExpBytes(std::span<const uint8_t> bytes, size_t position = 0) : bytes_(bytes), pos_(position) {}

    size_t size() const { return bytes_.size(); }
    size_t position() const { return pos_; }
    void seek(size_t position) { pos_ = position; }
    void skip(size_t n) { pos_ = n > SIZE_MAX - pos_ ? SIZE_MAX : pos_ + n; }
    // False once a read passed the end.
    bool ok() const { return ok_; }
    // Whether n bytes from `offset` lie inside.
    bool holds(size_t offset, size_t n) const { return offset <= bytes_.size() && n <= bytes_.size() - offset; }

    // Reads at the position and moves past what was read.
    uint8_t u8() { return static_cast<uint8_t>(take(1)); }
    uint16_t u16() { return static_cast<uint16_t>(take(2)); }
    uint32_t u32() { return static_cast<uint32_t>(take(4)); }
    // n bytes as text (the view is into the span).
    std::string_view text(size_t n);
    // Text up to a zero byte, which is passed over.
    std::string_view zero_terminated();

    // Reads at a fixed offset, the position unchanged.
    uint8_t u8_at(size_t offset) const { return static_cast<uint8_t>(value_at(offset, 1)); }
    uint16_t u16_at(size_t offset) const { return static_cast<uint16_t>(value_at(offset, 2)); }
    uint32_t u32_at(size_t offset) const { return static_cast<uint32_t>(value_at(offset, 4)); }

private:
    uint32_t value_at(size_t offset, size_t n) const;
    uint32_t take(size_t n);

    std::span<const uint8_t> bytes_;
    size_t pos_;
    bool ok_ = true;
};
