// The recipe list ("Рецептуры"): the recipes of the recipe selection with their amounts in the
// current unit, in one of two orientations ("Recipe list mode": 0 a row per recipe, otherwise a
// row per colorant with a last row "ΔE"), and the table as clipboard text.
#pragma once

#include "recipe/recipe_units.h"

#include <span>
#include <string>
#include <vector>

class Collections;
struct Recipe;

struct RecipeCell {
    std::u16string text;
    bool number = false;  // written in the "C" locale; the copy shows it in the user's convention
};

struct RecipeTable {
    std::vector<std::u16string> header;
    std::vector<std::vector<RecipeCell>> rows;  // each as wide as the header
};

// The table of `recipes` at `scale`. Columns (mode 0) or rows (otherwise) are the colorants the
// recipes use, in order of first use; a recipe is labelled "owner (recipe)", amounts are "%f" and
// empty where a recipe lacks the colorant, dE is "%.2f". Mode 0 ends with a "ΔE" column.
RecipeTable recipe_list_table(std::span<Recipe* const> recipes, const RecipeScale& scale, int mode);
// The same for the collections' recipe selection, the current scale and "Recipe list mode".
RecipeTable current_recipe_list_table(const Collections& collections);

// The whole table as text: cells joined by tabs, rows (the header first) ended by "\r\n"; number
// cells with `decimal` as separator.
std::u16string recipe_list_copy_text(const RecipeTable& table, char16_t decimal);
