// Fixed-capacity text fields of the records and settings: copying into them (cut to fit, always
// zero-terminated) and viewing what they hold.
#pragma once

#include "base/text_field.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

// Copies `src` into `dst`, cut to N - 1 units, and terminates it.
template <typename Char, size_t N>
void copy_text(Char (&dst)[N], std::basic_string_view<Char> src)
{
    static_assert(N > 0);
    const size_t n = std::min(src.size(), N - 1);
    std::copy_n(src.data(), n, dst);
    dst[n] = Char(0);
}

template <size_t N>
void copy_text(char (&dst)[N], std::string_view src)
{
    copy_text<char, N>(dst, src);
}

template <size_t N>
void copy_text(char16_t (&dst)[N], std::u16string_view src)
{
    copy_text<char16_t, N>(dst, src);
}

// The text of a field up to its first zero, or the whole field when it holds none.
template <typename Char>
std::basic_string_view<Char> text_view(const Char* field, size_t capacity)
{
    size_t n = 0;
    while (n < capacity && field[n])
        ++n;
    return {field, n};
}

template <typename Char, size_t N>
std::basic_string_view<Char> text_view(const Char (&field)[N])
{
    return text_view(field, N);
}

// The same for the program's text fields.
template <typename Char, size_t N>
void copy_text(TextField<Char, N>& dst, std::basic_string_view<Char> src)
{
    dst.assign(src);
}

template <size_t N>
void copy_text(TextField<char, N>& dst, std::string_view src)
{
    dst.assign(src);
}

template <size_t N>
void copy_text(TextField<char16_t, N>& dst, std::u16string_view src)
{
    dst.assign(src);
}

template <typename Char, size_t N>
std::basic_string_view<Char> text_view(const TextField<Char, N>& field)
{
    return field.view();
}

template <typename Char, size_t N>
std::basic_string_view<Char> text_view(const TextField<Char, N>& field, size_t capacity)
{
    return field.view().substr(0, capacity);
}
