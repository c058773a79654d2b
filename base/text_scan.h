// Scanning text: the one set of blanks that every reader of the program skips (white space as
// the C library sees it in the "C" locale: space, tab, CR, LF, vertical tab, form feed).
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::string_view kBlanks = " \t\r\n\v\f";

constexpr bool is_blank(char c)
{
    return kBlanks.find(c) != std::string_view::npos;
}

// The text after its leading blanks.
constexpr std::string_view skip_blanks(std::string_view s)
{
    const size_t i = s.find_first_not_of(kBlanks);
    return i == std::string_view::npos ? std::string_view() : s.substr(i);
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
    return s.substr(0, s.find_last_not_of(kBlanks) + 1);
}
