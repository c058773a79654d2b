// Numbers in text files and arguments, always with a point as decimal separator whatever the
// locale: whole fields for the strict readers, leading numbers as atoi/atof read them for the
// formats that take whatever number a value starts with.
#pragma once

#include <charconv>

#include <cstdint>
#include <string>
#include <string_view>

// Reads a finite number that fills the whole text (an optional leading '+' allowed). False,
// `out` unspecified, otherwise.
bool parse_number(std::string_view text, double& out);

// The integer the text starts with after blanks (as atoi reads it), saturated to the int32 range
// instead of overflowing; 0 when there is none.
int32_t leading_int(std::string_view text);
// std::from_chars for a double, quicker for the plain decimals files hold ("-12.345"), with the
// same result bit for bit and the same end.
std::from_chars_result parse_double(const char* p, const char* end, double& out);

// The number the text starts with after blanks (as atof reads it in the "C" locale: overflow gives
// ±HUGE_VAL, "inf" and "nan" are read); 0 when there is none.
double leading_double(std::string_view text);

// A number the operator typed into a field: blanks around it are ignored and the first comma is
// read as the decimal point. The same rule as parse_number otherwise.
bool parse_typed_number(std::string_view text, double& out);

// The value as printf's "%.<precision>f" writes it in the "C" locale, whatever the process locale.
std::string format_fixed(double value, int precision);
