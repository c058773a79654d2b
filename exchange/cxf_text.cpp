#include "exchange/cxf_text.h"

#include "base/encoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool is_high_surrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool is_low_surrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

void append_escaped(std::string& out, std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        switch (u) {
        case u'"': out += "&quot;"; continue;
        case u'&': out += "&amp;"; continue;
        case u'\'': out += "&apos;"; continue;
        case u'<': out += "&lt;"; continue;
        case u'>': out += "&gt;"; continue;
        case u'\t': out += "&#9;"; continue;
        case u'\n': out += "&#10;"; continue;
        case u'\r': out += "&#13;"; continue;
        default: break;
        }
        char32_t c = u;
        if (u < 0x20 || u == 0xFFFE || u == 0xFFFF || is_low_surrogate(u)) {
            c = kReplacement;
        } else if (is_high_surrogate(u)) {
            if (i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
                c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
                ++i;
            } else {
                c = kReplacement;
            }
        }
        append_utf8(out, c);
    }
}

std::string cxf_escape(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    append_escaped(out, text);
    return out;
}

void append_escaped_8bit(std::string& out, std::string_view bytes)
{
    append_escaped(out, text8_to_utf16(bytes));
}

void append_g(std::string& out, double value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    out.append(buf, r.ptr);
}

void append_fixed(std::string& out, double value, int precision)
{
    // The largest double has 309 integer digits.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp(precision, 0, 17));
    out.append(buf, r.ptr);
}

void append_int(std::string& out, int64_t value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void copy_utf8_to_field(char16_t* field, size_t capacity, std::string_view utf8)
{
    if (capacity == 0)
        return;
    const std::u16string wide = utf8_to_utf16(utf8);
    size_t n = std::min(wide.size(), capacity - 1);
    if (n > 0 && n < wide.size() && is_high_surrogate(wide[n - 1]))
        --n;  // the pair does not fit whole
    std::copy_n(wide.data(), n, field);
    field[n] = 0;
}

void copy_bytes_to_field(char* field, size_t capacity, std::string_view bytes)
{
    if (capacity == 0)
        return;
    size_t n = std::min(bytes.size(), capacity - 1);
    if (n < bytes.size() && is_valid_utf8(bytes)) {
        // Back to the start of the character that does not fit.
        while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
            --n;
    }
    std::copy_n(bytes.data(), n, field);
    field[n] = 0;
}
