// The printout of a recipe: its lines of text in the order they are printed, the two columns of
// the component lines separated by a tab, amounts in the unit the operator works in.
#pragma once

#include "measure/measurement.h"
#include "recipe/recipe_units.h"

#include <string>
#include <vector>

// "Рецептура <recipe> образца|эталона <owner>", the comment when there is one, "База пигментов:
// <database>", "Колорант\t<unit>", one "<colorant>\t<amount>" per component and "Всего:\t<total>";
// amounts as "%f" at `scale`.
std::vector<std::u16string> recipe_printout(const Recipe& recipe, const RecipeScale& scale);
// The same at the scale of the settings.
std::vector<std::u16string> recipe_printout(const Recipe& recipe);
