#include "recipe/recipe_printout.h"

#include "base/fixed_text.h"
#include "base/number_text.h"
#include "recipe/colorant_db.h"
#include "recipe/recipe.h"

#include <algorithm>
#include <array>

namespace {

std::u16string number_text(double v)
{
    const std::string s = format_fixed(v, 6);  // "%f"
    return std::u16string(s.begin(), s.end());
}

} // namespace

std::vector<std::u16string> recipe_printout(const Recipe& recipe, const RecipeScale& scale)
{
    std::vector<std::u16string> lines;
    const Measurement* owner = recipe.header.owner;
    const bool standard = owner && owner->header.kind == MeasurementKind::Standard;
    std::u16string title = u"Рецептура ";
    title.append(name_view(recipe.header.name)).append(standard ? u" эталона " : u" образца ");
    if (owner)
        title.append(name_view(owner->header.name));
    lines.push_back(std::move(title));
    if (const std::u16string_view comment = text_view(recipe.comment); !comment.empty())
        lines.emplace_back(comment);
    const ColorantDatabase* db = colorant_db();
    lines.push_back(u"База пигментов: " + std::u16string(db ? name_view(db->header.name) : u""));
    lines.push_back(u"Колорант\t" + std::u16string(scale.u().name));

    std::array<double, kMaxComponents> amounts{};
    const double total = recipe_amounts(amounts, recipe, scale);
    const int n = std::clamp(recipe.component_count, 0, kMaxComponents);
    for (int i = 0; i < n; ++i) {
        const Colorant* c = recipe.components[i].colorant;
        lines.push_back(std::u16string(c ? name_view(c->name) : u"") + u"\t" + number_text(amounts[static_cast<size_t>(i)]));
    }
    lines.push_back(u"Всего:\t" + number_text(total));
    return lines;
}

std::vector<std::u16string> recipe_printout(const Recipe& recipe)
{
    return recipe_printout(recipe, current_recipe_scale());
}
