#include "recipe/recipe_units.h"

#include "base/settings.h"
#include "base/text_catalogue.h"
#include "recipe/colorant_db.h"

#include <algorithm>

std::u16string_view recipe_unit_name(const RecipeUnit& unit)
{
    return text16(unit.name_key);
}

int clamp_recipe_unit(int unit)
{
    return std::clamp(unit, 0, kRecipeUnitCount - 1);
}

RecipeScale current_recipe_scale()
{
    Settings& s = settings();
    s.recipe_units = clamp_recipe_unit(s.recipe_units);
    const ColorantDatabase* db = colorant_db();
    return RecipeScale{s.recipe_units, s.recipe_total, s.recipe_fix_base, db ? db->base : nullptr};
}

void store_recipe_scale(const RecipeScale& scale)
{
    Settings& s = settings();
    s.recipe_units = clamp_recipe_unit(scale.unit);
    s.recipe_total = scale.total;
    s.recipe_fix_base = scale.fix_base;
}

void recipe_scale_change_unit(RecipeScale& scale, int new_unit)
{
    const RecipeUnit& from = kRecipeUnits[static_cast<size_t>(clamp_recipe_unit(scale.unit))];
    if (!from.relative) {
        scale.total *= from.factor;
        if (scale.fix_base > 0)
            scale.fix_base *= from.factor;
    }
    scale.unit = clamp_recipe_unit(new_unit);
    const RecipeUnit& to = scale.u();
    if (!to.relative) {
        scale.total /= to.factor;
        if (scale.fix_base > 0)
            scale.fix_base /= to.factor;
    }
}

void recipe_change_unit(int new_unit)
{
    RecipeScale scale = current_recipe_scale();
    recipe_scale_change_unit(scale, new_unit);
    store_recipe_scale(scale);
}

bool recipe_set_shift(int shift)
{
    if (shift != 5 && shift != 10 && shift != 15)
        return false;
    settings().recipe_shift = shift;
    return true;
}
