// Argument helpers shared by the tintrack-cli commands.
#pragma once

#include <string_view>

// Reads a finite number that fills the whole text (an optional leading '+' allowed); the decimal
// separator is always a point, whatever the locale. False, `out` unspecified, otherwise.
bool parse_number(std::string_view text, double& out);
