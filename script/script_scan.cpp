#include "script/script_scan.h"

#include "base/text_scan.h"

#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A token must end at a blank or at the end of the line.
bool ends_token(std::string_view line, size_t pos)
{
    return pos >= line.size() || is_blank(line[pos]);
}

bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

std::optional<std::string> scan_string(std::string_view line, size_t& pos)
{
    size_t i = pos;
    skip_blanks(line, i);
    if (i >= line.size() || line[i] != '"')
        return std::nullopt;
    std::string text;
    for (++i; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            pos = i + 1;
            return text;
        }
        if (c == '\\') {
            if (++i >= line.size())
                break;
            c = line[i];
            c = c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
        }
        text += c;
    }
    return std::nullopt;
}

std::optional<std::string> scan_variable(std::string_view line, size_t& pos)
{
    size_t i = pos;
    skip_blanks(line, i);
    if (i >= line.size() || line[i] != '$')
        return std::nullopt;
    const size_t start = ++i;
    while (i < line.size() && is_name_char(line[i]))
        ++i;
    if (i == start || !ends_token(line, i))
        return std::nullopt;
    pos = i;
    return std::string(line.substr(start, i - start));
}

std::optional<int> scan_integer(std::string_view line, size_t& pos)
{
    size_t i = pos;
    skip_blanks(line, i);
    const bool negative = i < line.size() && line[i] == '-';
    if (i < line.size() && (line[i] == '-' || line[i] == '+'))
        ++i;
    if (i >= line.size() || line[i] < '0' || line[i] > '9')
        return std::nullopt;
    // strtoull needs a terminated text: the token is copied (a line is at most 255 bytes).
    const std::string rest(line.substr(i));
    const char* begin = rest.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long magnitude = std::strtoull(begin, &end, 0);
    const size_t length = static_cast<size_t>(end - begin);
    if (length == 0 || !ends_token(rest, length))
        return std::nullopt;
    // The 32-bit conversion saturates beyond its range; within it, a minus negates modulo 2^32.
    uint32_t value = UINT32_MAX;
    if (errno != ERANGE && magnitude <= UINT32_MAX)
        value = negative ? 0u - static_cast<uint32_t>(magnitude) : static_cast<uint32_t>(magnitude);
    pos = i + length;
    return static_cast<int>(value);
}

std::optional<double> scan_number(std::string_view line, size_t& pos)
{
    size_t i = pos;
    skip_blanks(line, i);
    size_t start = i;
    if (start < line.size() && line[start] == '+')
        ++start;  // from_chars takes no plus sign
    double value = 0.0;
    const char* first = line.data() + start;
    const auto [end, ec] = std::from_chars(first, line.data() + line.size(), value);
    // Out of range: the conversion's overflow (±HUGE_VAL) or underflow is still a number read.
    if ((ec != std::errc() && ec != std::errc::result_out_of_range) || end == first)
        return std::nullopt;
    const size_t after = static_cast<size_t>(end - line.data());
    if (!ends_token(line, after))
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // As the C conversion answers: ±HUGE_VAL on overflow, zero on underflow (a negative
        // exponent). Not strtod itself: it reads the process locale's decimal separator.
        const std::string_view token = line.substr(start, after - start);
        const size_t e = token.find_first_of("eE");
        const bool underflow = e != std::string_view::npos && e + 1 < token.size() && token[e + 1] == '-';
        const bool negative = !token.empty() && token[0] == '-';
        value = underflow ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
    }
    pos = after;
    return value;
}

std::optional<double> number_from_text(std::string_view text)
{
    std::string t(text.substr(0, 63));
    if (const size_t comma = t.find(','); comma != std::string::npos)
        t[comma] = '.';
    size_t pos = 0;
    const std::optional<double> value = scan_number(t, pos);
    if (!value || !skip_blanks(std::string_view(t).substr(pos)).empty())
        return std::nullopt;
    return value;
}
