/*
 * Builds the recipe list table from a set of recipes and turns it into clipboard text.
 * amounts_grid first gathers the colorants used and each recipe's amounts at the given scale.
 * recipe_list_table lays that grid out as either a row per recipe or a row per colorant.
 * recipe_list_copy_text joins any such table into tab-separated lines.
 */
#include "display/recipe_list.h"

#include "base/number_text.h"
#include "base/settings.h"
#include "base/text_catalogue.h"
#include "collections/collections.h"
#include "recipe/colorant_db.h"
#include "recipe/recipe.h"

#include <algorithm>
#include <array>

namespace {

// Widens each byte to one UTF-16 unit, so it suits only ASCII text such as formatted numbers.
std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string recipe_label(const Recipe& r)
{
    std::u16string text;
    // Without an owner the label starts directly with " (".
    if (r.header.owner)
        text += name_view(r.header.owner->header.name);
    text += u" (";
    text += name_view(r.header.name);
    text += u")";
    return text;
}

// Amounts of each recipe per colorant column; empty cells where a recipe lacks the colorant.
struct Grid {
    std::vector<const Colorant*> colorants;
    std::vector<std::vector<RecipeCell>> amounts;  // [recipe][colorant]
};

Grid amounts_grid(std::span<Recipe* const> recipes, const RecipeScale& scale)
{
    Grid g;
    // First pass: colorants in order of first use over all recipes, each once; null colorants are
    // left out.
    for (const Recipe* r : recipes)
        for (int i = 0; i < r->component_count; ++i) {
            const Colorant* c = r->components[i].colorant;
            if (c && std::find(g.colorants.begin(), g.colorants.end(), c) == g.colorants.end())
                g.colorants.push_back(c);
        }
    std::array<double, kMaxComponents> amounts{};
    for (const Recipe* r : recipes) {
        // recipe_amounts fills `amounts` by component index at the scale; the values are read
        // straight after, for this recipe only.
        recipe_amounts(amounts, *r, scale);
        // Each row is as wide as the colorant list; cells left unset stay empty and are not
        // numbers.
        std::vector<RecipeCell>& row = g.amounts.emplace_back(g.colorants.size());
        for (int i = 0; i < r->component_count; ++i) {
            const Colorant* c = r->components[i].colorant;
            const auto at = std::find(g.colorants.begin(), g.colorants.end(), c);
            // A null colorant has no column and is skipped.
            if (c && at != g.colorants.end())
                row[static_cast<size_t>(at - g.colorants.begin())] = {ascii(format_fixed(amounts[i], 6)), true};
        }
    }
    return g;
}

RecipeCell delta_e_cell(const Recipe& r) { return {ascii(format_fixed(r.delta_e, 2)), true}; }

}  // namespace

RecipeTable recipe_list_table(std::span<Recipe* const> recipes, const RecipeScale& scale, int mode)
{
    RecipeTable t;
    const Grid g = amounts_grid(recipes, scale);
    // Example: two recipes using three colorants give, in mode 0, a header of five cells and two
    // rows. Any other mode gives a header of three cells and four rows, the last being ΔE.
    if (mode == 0) {
        t.header.emplace_back(text16("RecipeCaption"));
        for (const Colorant* c : g.colorants)
            t.header.emplace_back(name_view(c->name));
        t.header.push_back(u"ΔE");
        for (size_t r = 0; r < recipes.size(); ++r) {
            std::vector<RecipeCell>& row = t.rows.emplace_back();
            row.push_back({recipe_label(*recipes[r]), false});
            row.insert(row.end(), g.amounts[r].begin(), g.amounts[r].end());
            row.push_back(delta_e_cell(*recipes[r]));
        }
        return t;
    }
    t.header.emplace_back(text16("RecipeColumnColorant"));
    for (const Recipe* r : recipes)
        t.header.push_back(recipe_label(*r));
    for (size_t c = 0; c < g.colorants.size(); ++c) {
        std::vector<RecipeCell>& row = t.rows.emplace_back();
        row.push_back({std::u16string(name_view(g.colorants[c]->name)), false});
        for (size_t r = 0; r < recipes.size(); ++r)
            row.push_back(g.amounts[r][c]);
    }
    std::vector<RecipeCell>& last = t.rows.emplace_back();
    last.push_back({u"ΔE", false});
    for (const Recipe* r : recipes)
        last.push_back(delta_e_cell(*r));
    return t;
}

RecipeTable current_recipe_list_table(const Collections& c)
{
    std::vector<Recipe*> recipes;
    // Copied into a vector so it can be passed as a span.
    for (Recipe* r : c.recipe_selection())
        recipes.push_back(r);
    return recipe_list_table(recipes, current_recipe_scale(), settings().recipe_list_mode);
}

std::u16string recipe_list_copy_text(const RecipeTable& table, char16_t decimal)
{
    std::u16string out;
    for (size_t i = 0; i < table.header.size(); ++i) {
        if (i)
            out += u'\t';
        out += table.header[i];
    }
    out += u"\r\n";
    for (const auto& row : table.rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i)
                out += u'\t';
            std::u16string text = row[i].text;
            // Only number cells have their '.' replaced: with ',' the text "1.250000" becomes
            // "1,250000", while names keep their dots.
            if (row[i].number)
                std::replace(text.begin(), text.end(), u'.', decimal);
            out += text;
        }
        out += u"\r\n";
    }
    return out;
}
