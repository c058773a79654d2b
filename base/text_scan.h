// Scanning text: the one set of blanks that every reader of the program skips (white space as
// the C library sees it in the "C" locale: space, tab, CR, LF, vertical tab, form feed).
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::string_view kBlanks = " \t\r\n\v\f";

// One of kBlanks: the space and the controls from tab to carriage return, which follow each
// other in ASCII (a compare, not a search: readers call it for every character).
constexpr bool is_blank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

namespace text_scan_detail {
constexpr bool is_blank_agrees_with_kblanks()
{
    for (int c = -128; c < 128; ++c)
        if (is_blank(static_cast<char>(c)) != (kBlanks.find(static_cast<char>(c)) != std::string_view::npos))
            return false;
    return true;
}
} // namespace text_scan_detail
static_assert(text_scan_detail::is_blank_agrees_with_kblanks());

// The text after its leading blanks.
constexpr std::string_view skip_blanks(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && is_blank(s[i]))
        ++i;
    return s.substr(i);
}

// Moves `i` past the blanks at s[i].
constexpr void skip_blanks(std::string_view s, size_t& i)
{
    while (i < s.size() && is_blank(s[i]))
        ++i;
}

// The text without leading and trailing blanks.
constexpr std::string_view trim(std::string_view s)
{
    s = skip_blanks(s);
    size_t n = s.size();
    while (n > 0 && is_blank(s[n - 1]))
        --n;
    return s.substr(0, n);
}
