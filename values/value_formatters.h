// The constant part of the catalogue rows: label, format, kind, formatter and key of each of the
// 142 rows in row order. value_catalogue.cpp adds the state a value set changes.
#pragma once

#include "values/value_catalogue.h"

struct ValueRowDefinition {
    const char16_t* label;
    const char16_t* format;
    uint32_t kind;
    ValueFormatter formatter;
    const char* key;
};

// The definitions of rows 0..141.
std::span<const ValueRowDefinition, kValueRowCount> value_row_definitions();
