// Text of a value cell: UTF-16 characters appended to a caller's buffer of fixed capacity, cut at
// the capacity and always terminated, as the formatters and the report lines write them.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

class ValueText {
public:
    // Writes into `out`: at most out.size() - 1 characters and a terminating zero.
    explicit ValueText(std::span<char16_t> out);

    void add(std::u16string_view text);
    // ASCII text, one character per byte.
    void add_ascii(std::string_view text);
    // Code page 1251 text (the 8-bit fields of the records).
    void add_cp1251(std::string_view text);
    // printf in the "C" locale of numbers and ASCII; the result is cut at 127 bytes.
    void add_format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A number with "%.<precision>f" in the "C" locale, whatever the process locale.
    void add_fixed(double value, int precision);

    // Characters written so far.
    int size() const { return static_cast<int>(size_); }

private:
    void put(char16_t c);

    std::span<char16_t> out_;
    size_t size_ = 0;
};
