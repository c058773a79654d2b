// Text in CxF files: escaping and UTF-8 conversion of names and comments for the writers, cutting
// file text into the records' fixed fields for the readers, and numbers written exactly as the C
// library's "%g" and "%.Nf" write them in the "C" locale, whatever the process locale is.
#pragma once

#include "base/fixed_text.h"

#include "base/encoding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The UTF-8 form of `text` for element text and attribute values: '"', '&', '\'', '<' and '>'
// become "&quot;", "&amp;", "&apos;", "&lt;" and "&gt;"; tab, line feed and carriage return become
// character references, so that they survive attribute-value normalisation; characters XML cannot
// carry (other control characters, U+FFFE, U+FFFF, unpaired surrogates) become U+FFFD.
std::string cxf_escape(std::u16string_view text);
void append_escaped(std::string& out, std::u16string_view text);
// The same for an 8-bit field (serial number, geometry text): UTF-8 as stored when it is valid
// UTF-8, otherwise read as code page 1251.
void append_escaped_8bit(std::string& out, std::string_view bytes);

// "%g" of `value`.
void append_g(std::string& out, double value);
// "%.<precision>f" of `value`, precision 0..17.
void append_fixed(std::string& out, double value, int precision);
void append_int(std::string& out, int64_t value);

// Copies UTF-8 file text into a UTF-16 field of `capacity` units (terminator included), cut to
// fit without splitting a surrogate pair.
void copy_utf8_to_field(char16_t* field, size_t capacity, std::string_view utf8);
template <size_t N>
void copy_utf8_to_field(char16_t (&field)[N], std::string_view utf8)
{
    copy_utf8_to_field(field, N, utf8);
}
// Copies file bytes into an 8-bit field of `capacity` bytes (terminator included), cut to fit at
// a character boundary when the text is UTF-8.
void copy_bytes_to_field(char* field, size_t capacity, std::string_view bytes);
template <size_t N>
void copy_bytes_to_field(char (&field)[N], std::string_view bytes)
{
    copy_bytes_to_field(field, N, bytes);
}
// The same into a record's text fields, cut to their capacity.
template <size_t N>
void copy_utf8_to_field(TextField<char16_t, N>& field, std::string_view utf8)
{
    char16_t buffer[N];
    copy_utf8_to_field(buffer, N, utf8);
    field.assign(text_view(buffer, N));
}
template <size_t N>
void copy_bytes_to_field(TextField<char, N>& field, std::string_view bytes)
{
    char buffer[N];
    copy_bytes_to_field(buffer, N, bytes);
    field.assign(text_view(buffer, N));
}
