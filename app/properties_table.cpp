#include "app/properties_table.h"

#include "base/encoding.h"
#include "base/number_text.h"
#include "base/text_catalogue.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace {

std::u16string ascii(std::string_view s)
{
    return std::u16string(s.begin(), s.end());
}

bool typed_number(std::u16string_view text, double& out)
{
    return parse_typed_number(utf16_to_utf8(text), out) && std::isfinite(out);
}

} // namespace

std::u16string field_fixed(double value, int precision)
{
    return ascii(format_fixed(value, precision));
}

std::u16string field_general(double value)
{
    // to_chars in general form with precision 6 is printf's "%g" in the "C" locale.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return ascii(std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)));
}

bool field_number(const FieldMap& fields, int id, double& out)
{
    const auto it = fields.find(id);
    return it != fields.end() && typed_number(it->second.text, out);
}

bool cell_number(const FieldMap& fields, int id, size_t row, size_t column, double& out)
{
    const auto it = fields.find(id);
    if (it == fields.end() || row >= it->second.rows.size() || column >= it->second.rows[row].size())
        return false;
    return typed_number(it->second.rows[row][column], out);
}

FieldRefusal refuse_number(int id, std::u16string_view label)
{
    return {id, text_with(text16("DlgEnterNumber"), label)};
}

std::u16string text_with(std::u16string_view pattern, std::u16string_view part)
{
    std::u16string s(pattern);
    if (const size_t at = s.find(u"%1"); at != std::u16string::npos)
        s.replace(at, 2, part);
    return s;
}

std::u16string_view shown_caption(std::u16string_view caption)
{
    // The Russian wordings of the catalogue, built once; keys with the same wording share a text.
    static const std::map<std::u16string, std::string_view, std::less<>> by_russian = [] {
        std::map<std::u16string, std::string_view, std::less<>> m;
        for (const std::string_view key : text_keys())
            m.emplace(utf8_to_utf16(text_russian(key)), key);
        return m;
    }();
    const auto it = by_russian.find(caption);
    return it == by_russian.end() ? caption : text16(it->second);
}
