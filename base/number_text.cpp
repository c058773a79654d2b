#include "base/number_text.h"

#include "base/text_scan.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

bool parse_number(std::string_view text, double& out)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = parse_double(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(out);
}

bool parse_typed_number(std::string_view text, double& out)
{
    std::string copy(trim(text));
    if (const size_t comma = copy.find(','); comma != std::string::npos)
        copy[comma] = '.';
    return parse_number(copy, out);
}

std::string format_fixed(double value, int precision)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The largest double has 309 integer digits; the precision is bounded by the buffer.
    char buffer[400];
    precision = std::clamp(precision, 0, 60);
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    return std::string(buffer, r.ptr);
}

int32_t leading_int(std::string_view text)
{
    text = skip_blanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    long long v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        v = std::min<long long>(v * 10 + (c - '0'), static_cast<long long>(INT32_MAX) + 1);
    }
    if (negative)
        v = -v;
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

double leading_double(std::string_view text)
{
    static const locale_t c_locale = ::newlocale(LC_NUMERIC_MASK, "C", locale_t{});
    const std::string copy(text);  // strtod needs the terminating zero
    return c_locale ? ::strtod_l(copy.c_str(), nullptr, c_locale) : std::strtod(copy.c_str(), nullptr);
}

// A plain decimal ("-12.345") of at most 15 significant digits with at most 22 after the point:
// its digits and the power of ten are both exact doubles, so their quotient is the correctly
// rounded value, the same bits std::from_chars gives. Anything else goes to std::from_chars.
std::from_chars_result parse_double(const char* p, const char* end, double& out)
{
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (negative)
        ++q;
    uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    const char* start = q;
    while (q < end && *q >= '0' && *q <= '9' && digits < 16)
        mantissa = mantissa * 10 + static_cast<uint64_t>(*q++ - '0'), ++digits;
    if (q < end && *q == '.') {
        ++q;
        while (q < end && *q >= '0' && *q <= '9' && digits < 16)
            mantissa = mantissa * 10 + static_cast<uint64_t>(*q++ - '0'), ++digits, ++fraction;
    }
    const bool plain = digits > 0 && digits <= 15 && fraction <= 22 && q - start > 0 &&
                       !(q < end && ((*q >= '0' && *q <= '9') || *q == 'e' || *q == 'E' || *q == '.'));
    if (!plain)
        return std::from_chars(p, end, out);
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double x = static_cast<double>(mantissa) / kPowers[fraction];
    out = negative ? -x : x;
    return {q, std::errc()};
}
