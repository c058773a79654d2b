// Comparing UTF-16 names without regard to letter case, as the operator expects for Latin, Greek
// and Cyrillic names: one simple lower-case mapping per code unit, no locale.
#pragma once

#include <cstddef>
#include <string_view>

// The lower-case letter of `c` (Latin, Latin-1, Latin Extended-A, Greek, Cyrillic, full-width
// Latin); any other unit unchanged.
char16_t lower_case(char16_t c);

// Whether `a` and `b` are the same text ignoring case.
bool equal_ignoring_case(std::u16string_view a, std::u16string_view b);

// Position of the first occurrence of `needle` in `text` ignoring case, or npos.
size_t find_ignoring_case(std::u16string_view text, std::u16string_view needle);
