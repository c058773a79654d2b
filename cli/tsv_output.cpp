#include "cli/tsv_output.h"

#include <cmath>
#include <cstdio>

std::string tsv_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string tsv_number(double value)
{
    if (!std::isfinite(value))
        return "nan";
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}
