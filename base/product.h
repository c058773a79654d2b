// The product name: the caption of the program's message boxes and its window title.
#pragma once

#include <string_view>

inline constexpr std::string_view kProductName = "Tintrack";
