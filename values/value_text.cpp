#include "values/value_text.h"

#include "base/encoding.h"
#include "base/number_text.h"

#include <cstdarg>
#include <cstdio>

ValueText::ValueText(std::span<char16_t> out) : out_(out)
{
    if (!out_.empty())
        out_[0] = u'\0';
}

void ValueText::put(char16_t c)
{
    if (size_ + 1 >= out_.size())
        return;
    out_[size_++] = c;
    out_[size_] = u'\0';
}

void ValueText::add(std::u16string_view text)
{
    for (char16_t c : text)
        put(c);
}

void ValueText::add_ascii(std::string_view text)
{
    for (char c : text)
        put(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

void ValueText::add_cp1251(std::string_view text)
{
    for (char c : text)
        put(cp1251_to_unicode(static_cast<unsigned char>(c)));
}

void ValueText::add_format(const char* format, ...)
{
    char buf[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n > 0)
        add_ascii(std::string_view(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1));
}

void ValueText::add_fixed(double value, int precision)
{
    add_ascii(format_fixed(value, precision));
}
