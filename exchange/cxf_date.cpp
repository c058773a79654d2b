#include "exchange/cxf_date.h"

#include "base/text_scan.h"

#include <cstdio>
#include <ctime>
#include <limits>

namespace {

// Reads 1..max_digits decimal digits at s[i]; false when there is none.
bool read_digits(std::string_view s, size_t& i, int max_digits, int& value)
{
    int v = 0, n = 0;
    while (n < max_digits && i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    if (n == 0)
        return false;
    value = v;
    return true;
}

bool read_char(std::string_view s, size_t& i, char c)
{
    if (i < s.size() && s[i] == c) {
        ++i;
        return true;
    }
    return false;
}

bool fits(int64_t t)
{
    return t >= std::numeric_limits<int32_t>::min() && t <= std::numeric_limits<int32_t>::max();
}

std::tm calendar(const CxfDateFields& f)
{
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    return tm;
}

} // namespace

CxfDateFields cxf_date_fields(std::string_view text, char separator)
{
    CxfDateFields f;
    const std::string_view s = skip_blanks(text);
    size_t i = 0;
    int* const fields[] = {&f.year, &f.month, &f.day, &f.hour, &f.minute, &f.second};
    const char before[] = {0, '-', '-', separator, ':', ':'};
    for (int k = 0; k < 6; ++k) {
        if (k > 0 && !read_char(s, i, before[k]))
            return f;
        if (!read_digits(s, i, k == 0 ? 4 : 2, *fields[k]))
            return f;
        f.count = k + 1;
    }
    // A fraction of a second of any length; only whole seconds are kept.
    if (read_char(s, i, '.'))
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
    if (read_char(s, i, 'Z')) {
        f.zone = true;
        return f;
    }
    const bool east = i < s.size() && s[i] == '+';
    if (!east && !(i < s.size() && s[i] == '-'))
        return f;
    ++i;
    int hours = 0, minutes = 0;
    if (!read_digits(s, i, 2, hours))
        return f;
    if (read_char(s, i, ':')) {
        if (!read_digits(s, i, 2, minutes))
            return f;
    } else {
        int digits = 0;
        if (read_digits(s, i, 2, digits))
            minutes = digits;
    }
    // The minutes carry the sign of the hours: -03:30 is three and a half hours west.
    f.zone = true;
    f.zone_seconds = (east ? 1 : -1) * (hours * 3600 + minutes * 60);
    return f;
}

bool cxf_date_utc(const CxfDateFields& fields, int32_t& out)
{
    std::tm tm = calendar(fields);
    const int64_t t = static_cast<int64_t>(timegm(&tm)) - fields.zone_seconds;
    if (!fits(t))
        return false;
    out = static_cast<int32_t>(t);
    return true;
}

bool cxf_date_local(const CxfDateFields& fields, int32_t& out)
{
    std::tm tm = calendar(fields);
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) || !fits(t))
        return false;
    out = static_cast<int32_t>(t);
    return true;
}

void append_cxf_date(std::string& out, int64_t utc, bool milliseconds)
{
    const std::time_t t = static_cast<std::time_t>(utc);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        tm = std::tm{};
    const long offset = tm.tm_gmtoff;
    const long magnitude = offset < 0 ? -offset : offset;
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%s%c%02ld:%02ld", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, milliseconds ? ".000" : "", offset < 0 ? '-' : '+',
                  magnitude / 3600, magnitude / 60 % 60);
    out += buf;
}
