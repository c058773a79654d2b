#include "base/text_case.h"

namespace {

// Blocks where an upper-case letter at an even code is followed by its lower-case letter.
constexpr bool even_pair(char16_t c, char16_t first, char16_t last)
{
    return c >= first && c <= last && c % 2 == 0;
}

// Blocks where the upper-case letter sits at the odd code.
constexpr bool odd_pair(char16_t c, char16_t first, char16_t last)
{
    return c >= first && c <= last && c % 2 == 1;
}

} // namespace

char16_t lower_case(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    if ((c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) || (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) ||
        (c >= 0x0410 && c <= 0x042F) || (c >= 0xFF21 && c <= 0xFF3A))
        return char16_t(c + 32);
    if (c >= 0x0400 && c <= 0x040F)
        return char16_t(c + 80);
    switch (c) {
    case 0x0130: return u'i';
    case 0x0178: return 0x00FF;
    case 0x0386: return 0x03AC;
    case 0x038C: return 0x03CC;
    case 0x038E: return 0x03CD;
    case 0x038F: return 0x03CE;
    case 0x04C0: return 0x04CF;
    default: break;
    }
    if (c >= 0x0388 && c <= 0x038A)
        return char16_t(c + 37);
    if (even_pair(c, 0x0100, 0x012F) || even_pair(c, 0x0132, 0x0137) || even_pair(c, 0x014A, 0x0177) ||
        even_pair(c, 0x0460, 0x0481) || even_pair(c, 0x048A, 0x04BF) || even_pair(c, 0x04D0, 0x052F) ||
        even_pair(c, 0x03D8, 0x03EF))
        return char16_t(c + 1);
    if (odd_pair(c, 0x0139, 0x0148) || odd_pair(c, 0x0179, 0x017E) || odd_pair(c, 0x04C1, 0x04CE))
        return char16_t(c + 1);
    return c;
}

bool equal_ignoring_case(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower_case(a[i]) != lower_case(b[i]))
            return false;
    return true;
}

size_t find_ignoring_case(std::u16string_view text, std::u16string_view needle)
{
    if (needle.size() > text.size())
        return std::u16string_view::npos;
    for (size_t start = 0; start + needle.size() <= text.size(); ++start)
        if (equal_ignoring_case(text.substr(start, needle.size()), needle))
            return start;
    return std::u16string_view::npos;
}
