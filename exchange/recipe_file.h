// Recipe table files ("Recipe data files", "*.recipe"): code page 1251 text, fields separated by
// ';'. The first line names the colorants in its fields 1..n (field 0 is ignored); every further
// line gives a measurement's name in field 0 and, in the colorants' columns, their amounts in
// thousandths. User-interface thread only.
#pragma once

#include "exchange/format_io.h"

#include <string>
#include <string_view>

class Collections;

// Longest line read, without its line end; a longer line is skipped and logged.
inline constexpr size_t kRecipeFileLineBytes = 4095;

// Imports recipe table text: each colorant of the header is found in (ignoring case) or added to
// the colorants database with density 1.0; each line whose name equals a standard's or sample's
// (in code page 1251, standards first) gives that measurement a new recipe of the positive amounts
// / 1000, each on the colorant its column names. Lines naming no measurement, and amounts that are
// not above 0, add nothing. 0, or -1 when the text has no first line.
int recipe_file_import(std::string_view text, Collections& collections);
// The same for the file at `path`; -1 also when it cannot be read. No message box.
int recipe_file_open(const std::string& path);

class RecipeFileReader : public FormatReader {
public:
    int read(const std::string& path) override { return recipe_file_open(path); }
};
