#include "recipe/recipe_printout.h"

#include "base/fixed_text.h"
#include "base/number_text.h"
#include "base/text_catalogue.h"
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

// `pattern` with its first "%s" replaced by `first` and the next by `second`; the names are not
// searched for further "%s".
std::u16string fill_names(std::u16string_view pattern, std::u16string_view first, std::u16string_view second)
{
    std::u16string out;
    for (const std::u16string_view name : {first, second}) {
        const size_t at = pattern.find(u"%s");
        if (at == std::u16string_view::npos)
            break;
        out.append(pattern.substr(0, at)).append(name);
        pattern.remove_prefix(at + 2);
    }
    return out.append(pattern);
}

} // namespace

std::vector<std::u16string> recipe_printout(const Recipe& recipe, const RecipeScale& scale)
{
    std::vector<std::u16string> lines;
    const Measurement* owner = recipe.header.owner;
    const bool standard = owner && owner->header.kind == MeasurementKind::Standard;
    lines.push_back(fill_names(text16(standard ? "RecipePrintTitleStandard" : "RecipePrintTitleSample"),
                               name_view(recipe.header.name), owner ? name_view(owner->header.name) : u""));
    if (const std::u16string_view comment = text_view(recipe.comment); !comment.empty())
        lines.emplace_back(comment);
    const ColorantDatabase* db = colorant_db();
    lines.push_back(std::u16string(text16("RecipePrintColorantDatabase")) + u" " +
                    std::u16string(db ? name_view(db->header.name) : u""));
    lines.push_back(std::u16string(text16("RecipeColumnColorant")) + u"\t" + std::u16string(recipe_unit_name(scale.u())));

    std::array<double, kMaxComponents> amounts{};
    const double total = recipe_amounts(amounts, recipe, scale);
    const int n = std::clamp(recipe.component_count, 0, kMaxComponents);
    for (int i = 0; i < n; ++i) {
        const Colorant* c = recipe.components[i].colorant;
        lines.push_back(std::u16string(c ? name_view(c->name) : u"") + u"\t" + number_text(amounts[static_cast<size_t>(i)]));
    }
    lines.push_back(std::u16string(text16("RecipeTotal")) + u"\t" + number_text(total));
    return lines;
}

std::vector<std::u16string> recipe_printout(const Recipe& recipe)
{
    return recipe_printout(recipe, current_recipe_scale());
}
