// Numbers in text files and arguments: always with a point as decimal separator, whatever the locale.
#pragma once

#include <string_view>

// Reads a finite number that fills the whole text (an optional leading '+' allowed); the decimal
// separator is always a point, whatever the locale. False, `out` unspecified, otherwise.
bool parse_number(std::string_view text, double& out);
