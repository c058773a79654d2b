// The lexical rules of the script language. Each scanner takes the text from `pos`, skips the
// blanks in front of its token, and on success returns the token and moves `pos` past it; on
// failure `pos` is left where it was.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A double-quoted string; a backslash escapes the next character (\n, \r, \t; any other stands
// for itself). Without its closing quote the scan fails. Returns the text between the quotes.
std::optional<std::string> scan_string(std::string_view line, size_t& pos);
// "$" and one or more ASCII letters, digits or underscores, followed by a blank or the end of the
// line. Returns the name without the "$".
std::optional<std::string> scan_variable(std::string_view line, size_t& pos);
// An unsigned integer with automatic base (decimal, "0x" hexadecimal, leading "0" octal), as the
// C library's 32-bit unsigned conversion reads it (a leading minus negates; beyond 32 bits it
// saturates to 4294967295), followed by a blank or the end of the line; returned as "%d" reads
// those 32 bits.
std::optional<int> scan_integer(std::string_view line, size_t& pos);
// A decimal floating-point number, followed by a blank or the end of the line.
std::optional<double> scan_number(std::string_view line, size_t& pos);
// The number a variable's text holds: the first comma read as a point, at most 63 characters
// used, the number followed only by blanks. Nothing when the text holds no number.
std::optional<double> number_from_text(std::string_view text);
