#include "recipe/recipe_dialog.h"

#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/number_text.h"
#include "base/result.h"
#include "base/text_catalogue.h"
#include "recipe/colorant_db.h"
#include "recipe/colorants_dialog.h"
#include "recipe/recipe.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::string_view kCaption = "RecipeCaption";
constexpr std::string_view kNotANumber = "RecipeNotANumber";
constexpr std::string_view kNameTaken = "RecipeColorantNameTaken";
constexpr std::string_view kNameEmpty = "RecipeColorantNameEmpty";

// The dialog's one recipe, none once it is released.
struct RecipeDialogState {
    Handle<Recipe> recipe;
};

RecipeDialogState& state()
{
    static RecipeDialogState s;
    return s;
}

std::u16string widen(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string fixed(double v, int precision)
{
    return widen(format_fixed(v, precision));
}

// `message` and kCaption are keys of the text catalogue.
Result refuse(std::string_view message)
{
    return Result::failure(ResultCode::Refused, std::string(text(message)), {}, std::string(text(kCaption)));
}

// A refusal the operator is not told of: the edit changes nothing.
Result ignored()
{
    return Result::failure(ResultCode::Refused, {});
}

Result changed(bool done)
{
    return done ? Result::success() : ignored();
}

int component_count(const Recipe& r)
{
    return std::clamp(r.component_count, 0, kMaxComponents);
}

} // namespace

Recipe* recipe_dialog_recipe()
{
    return state().recipe;
}

void recipe_dialog_open(Recipe* recipe)
{
    state().recipe = recipe;
}

RecipeRow recipe_dialog_headers(const RecipeScale& scale)
{
    const RecipeUnit& u = scale.u();
    return {std::u16string(text16("RecipeColumnColorant")), std::u16string(recipe_unit_name(u)), u"%",
            std::u16string(text16(u.relative ? "RecipeColumnPricePerKg" : "RecipeColumnPrice"))};
}

std::vector<RecipeRow> recipe_dialog_rows(const Recipe& recipe, const RecipeScale& scale)
{
    const int n = component_count(recipe);
    std::array<double, kMaxComponents> amounts{};
    const double total = recipe_amounts(amounts, recipe, scale);
    std::vector<RecipeRow> rows;
    rows.reserve(static_cast<size_t>(n) + 1);
    double cost_sum = 0;
    for (int i = 0; i < n; ++i) {
        const Colorant* c = recipe.components[i].colorant;
        const double cost = recipe_component_cost(recipe, i, amounts[i], scale);
        cost_sum += cost;
        // A recipe of nothing but zero amounts has no share to show.
        const double percent = std::fabs(total) > kNearZero ? 100.0 * amounts[i] / total : 0.0;
        rows.push_back({c ? std::u16string(text_view(c->name)) : std::u16string(), fixed(amounts[i], 6),
                        fixed(percent, 3), fixed(cost, 6)});
    }
    if (n > 0)
        rows.push_back({std::u16string(text16("RecipeTotal")), fixed(total, 6), u"100.000", fixed(cost_sum, 6)});
    return rows;
}

std::u16string recipe_dialog_copy_text(const Recipe& recipe, const RecipeScale& scale)
{
    std::u16string text;
    for (const RecipeRow& row : recipe_dialog_rows(recipe, scale)) {
        for (size_t k = 0; k < row.size(); ++k) {
            if (k > 0)
                text += u'\t';
            text += row[k];
        }
        text += u"\r\n";
    }
    return text;
}

Result recipe_dialog_edit(Recipe& recipe, int row, int column, std::u16string_view text)
{
    if (row < 0 || row >= component_count(recipe) || column < 0 || column > 2)
        return ignored();
    if (column == 0) {
        ColorantDatabase* db = colorant_db();
        Colorant* c = recipe.components[row].colorant;
        if (!db || !c)
            return ignored();
        if (text.empty())
            return refuse(kNameEmpty);
        return colorant_rename(*db, *c, text) ? Result::success() : refuse(kNameTaken);
    }
    double x = 0;
    if (!parse_typed_number(utf16_to_utf8(text), x) || x < 0)
        return refuse(kNotANumber);
    RecipeScale scale = current_recipe_scale();
    if (column == 2) {
        // A share of the whole: re-balanced as in percent of mass or volume, whatever the unit,
        // so that the batch stays as it is.
        RecipeScale percent = scale;
        percent.unit = scale.u().mass ? 1 : 8;
        return changed(recipe_type_amount(recipe, row, x, percent));
    }
    if (!recipe_type_amount(recipe, row, x, scale))
        return ignored();
    store_recipe_scale(scale);
    return Result::success();
}

bool recipe_dialog_add_colorant(Recipe& recipe, int position)
{
    const ColorantDatabase* db = colorant_db();
    if (!db || position < 0 || position >= db->count)
        return false;
    return recipe_add_component(recipe, db->colorants[position], db->base) != nullptr;
}

bool recipe_dialog_remove_component(Recipe& recipe, int row)
{
    return recipe_remove_component(recipe, row);
}
