// What the recipe dialog shows and does, as functions the window calls: the one recipe it works
// on, its rows and cells in the current unit, the commands on components, units and shift, the
// typed amounts, and the text of "Copy".
#pragma once

#include "base/result.h"
#include "recipe/recipe_units.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct Recipe;

inline constexpr int kRecipeColumns = 4;
using RecipeRow = std::array<std::u16string, kRecipeColumns>;

// The recipe the dialog works on; cleared when that recipe is released.
Recipe* recipe_dialog_recipe();
void recipe_dialog_open(Recipe* recipe);

// Column headers: "Колорант", the unit's name, "%", "Цена за кг." (relative unit) or "Цена".
RecipeRow recipe_dialog_headers(const RecipeScale& scale);
// One row per component (name, amount "%f", percent of the total "%.3f", cost "%f") and, when
// there are components, the row "Всего:" with the total, "100.000" and the summed cost.
std::vector<RecipeRow> recipe_dialog_rows(const Recipe& recipe, const RecipeScale& scale);
// The rows as the clipboard takes them: cells joined by tabs, each row ended by "\r\n".
std::u16string recipe_dialog_copy_text(const Recipe& recipe, const RecipeScale& scale);

// Text typed into a cell of component `row`: column 0 renames its colorant, column 1 is an
// amount in the current unit, column 2 a share of the whole in percent (re-balanced as in
// "% веса" or "% объёма", the batch unchanged). Numbers that are not numbers, negative or not
// finite change nothing and are refused with the text the operator is shown and the caption
// "Рецептура"; a text that changes nothing for another reason is refused without a message.
// Absolute units carry "Recipe total" and "Recipe fix base" along in the settings.
Result recipe_dialog_edit(Recipe& recipe, int row, int column, std::u16string_view text);

// "Добавить колорант": appends the database's colorant at `position`; false when there is none
// or the recipe is full.
bool recipe_dialog_add_colorant(Recipe& recipe, int position);
// "Удалить колорант": removes component `row`.
bool recipe_dialog_remove_component(Recipe& recipe, int row);
