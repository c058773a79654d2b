// Recipe table files ("Recipe data files", "*.recipe"): code page 1251 text, fields separated by
// ';'. The first line names the colorants in its fields 1..n (field 0 is ignored); every further
// line gives a measurement's name in field 0 and, in the colorants' columns, their amounts in
// thousandths. User-interface thread only.
#pragma once

#include "exchange/format_io.h"

#include <memory>
#include <string>
#include <string_view>

class Collections;
struct RecipeFileTable;

// Longest line read, without its line end; a longer line is skipped and logged.
inline constexpr size_t kRecipeFileLineBytes = 4095;

// Imports recipe table text: each colorant of the header is found in (ignoring case) or added to
// the colorants database with density 1.0; each line whose name equals a standard's or sample's
// (in code page 1251, standards first) gives that measurement a new recipe of the positive amounts
// / 1000, each on the colorant its column names. Lines naming no measurement, and amounts that are
// not above 0, add nothing. Success; or, with nothing changed, a failure captioned "Recipe file
// open error!" when the text has no first line, a first line longer than kRecipeFileLineBytes, or
// a first line that names no colorant.
Result recipe_file_import(std::string_view text, Collections& collections);

class RecipeFileReader : public FormatReader {
public:
    explicit RecipeFileReader(Collections& collections);
    ~RecipeFileReader() override;

    // Reads and checks the whole table: success, or a failure captioned "Recipe file open error!"
    // saying why (the file cannot be read, has no first line, or its first line is too long or
    // names no colorant).
    Result load(const std::string& path) override;
    // Adds the header's colorants and the recipes of the rows that name a measurement there.
    void commit() override;

private:
    Collections& collections_;
    std::unique_ptr<RecipeFileTable> table_;
};
