// Text encodings used across the program: UTF-16 (char16_t) for names and captions in records,
// UTF-8 for CxF files, and the Windows Cyrillic code page 1251 for the 8-bit text files.
#pragma once

#include <string>
#include <string_view>

// UTF-8 → UTF-16. Malformed, overlong or surrogate sequences become U+FFFD, one per bad byte run.
std::u16string utf8_to_utf16(std::string_view text);
// UTF-16 → UTF-8. An unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// The character of one code page 1251 byte (every byte has one; 0x98 maps to U+0098).
char16_t cp1251_to_unicode(unsigned char byte);
// The code page 1251 byte of a character, or '?' when the code page has none.
char unicode_to_cp1251(char32_t ch);

// Code page 1251 → UTF-16, one unit per byte.
std::u16string cp1251_to_utf16(std::string_view text);
// UTF-16 → code page 1251; each character without a code (a surrogate pair counts as one) becomes "?".
std::string utf16_to_cp1251(std::u16string_view text);

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);
// An 8-bit text field (serial number, software, geometry text): UTF-8 when it is valid UTF-8, as
// CxF and ArgyllCMS files give it, otherwise code page 1251, as older Windows programs wrote it.
std::u16string text8_to_utf16(std::string_view bytes);
