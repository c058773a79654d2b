#include "recipe/recipe.h"

#include "base/file_time.h"
#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/log.h"
#include "recipe/colorant_db.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

namespace {

int component_count(const Recipe& r)
{
    return std::clamp(r.component_count, 0, kMaxComponents);
}

std::string utf8_name(std::u16string_view name)
{
    return utf16_to_utf8(name);
}

bool near_zero(double v)
{
    return !(std::fabs(v) > kNearZero);  // NaN counts as nothing to work on
}

// Index of the first component made of `base`, or -1.
int base_index(const Recipe& r, const Colorant* base)
{
    if (!base)
        return -1;
    for (int i = 0; i < component_count(r); ++i)
        if (r.components[i].colorant == base)
            return i;
    return -1;
}

void touch(Recipe& r)
{
    r.header.modified = 1;
    if (r.header.owner)
        r.header.owner->header.modified = 1;
}

void give_back_use(Colorant* c)
{
    if (c && c->use_count > 0)
        --c->use_count;
}

} // namespace

double colorant_density(const Colorant* c)
{
    return c && c->density > kNearZero && std::isfinite(c->density) ? c->density : 1.0;
}

Recipe* recipe_create(Measurement& m, const Recipe* source)
{
    if (m.recipe_count() < 0 || m.recipe_count() >= kMaxRecipes) {
        log_printf("main: '%s' holds %d recipes, recipe '%s' not added\n", utf8_name(m.header.name).c_str(),
                   kMaxRecipes, source ? utf8_name(source->header.name).c_str() : "");
        return nullptr;
    }
    RecipePtr r = recipe_new();
    if (!r)
        return nullptr;
    if (source) {
        *r = *source;
        if (source->component_count > kMaxComponents)
            log_printf("main: recipe '%s' holds %d components, %d dropped\n", utf8_name(source->header.name).c_str(),
                       source->component_count, source->component_count - kMaxComponents);
        r->component_count = component_count(*source);
        // A substrate is a spectrum of the recipe's own measurement, never of another.
        if (r->substrate && r->substrate->header.owner != &m)
            r->substrate = nullptr;
    }
    NodeHeader& h = r->header;
    h.tree_item = 0;
    h.next = h.previous = nullptr;
    h.written = 0;
    h.selected = 0;
    if (!source || source->header.created == 0)
        h.created = static_cast<int32_t>(file_time_now());

    Recipe* recipe = measurement_add_recipe(m, std::move(r));
    if (!recipe)
        return nullptr;
    if (recipe->header.name[0] == 0) {
        const std::string name = "Recipe " + std::to_string(m.recipe_count());
        set_name(recipe->header.name, std::u16string(name.begin(), name.end()));
    }
    for (int i = 0; i < recipe->component_count; ++i)
        if (Colorant* c = recipe->components[i].colorant)
            ++c->use_count;
    if (recipe->component_count >= 2)
        recipe_sort(*recipe);
    return recipe;
}

void recipe_delete(Recipe* recipe)
{
    if (!recipe)
        return;
    // Colorant pointers are only valid while the database lives.
    if (colorant_db())
        for (int i = 0; i < component_count(*recipe); ++i)
            give_back_use(recipe->components[i].colorant);
    recipe_remove(recipe);
}

void recipe_sort(Recipe& recipe, const Colorant* base)
{
    const int n = component_count(recipe);
    int i = 0;
    while (i + 1 < n) {
        RecipeComponent& left = recipe.components[i];
        RecipeComponent& right = recipe.components[i + 1];
        if ((!base || left.colorant != base) && colorant_name_compare(left.colorant, right.colorant) > 0) {
            std::swap(left, right);
            if (i > 0)
                --i;
        } else {
            ++i;
        }
    }
}

void recipe_sort(Recipe& recipe)
{
    const ColorantDatabase* db = colorant_db();
    recipe_sort(recipe, db ? db->base : nullptr);
}

double recipe_amounts(std::span<double, kMaxComponents> out, const Recipe& recipe, const RecipeScale& scale)
{
    const int n = component_count(recipe);
    const RecipeUnit& u = scale.u();
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const RecipeComponent& c = recipe.components[i];
        out[i] = u.mass ? c.amount : c.amount / colorant_density(c.colorant);
        sum += out[i];
    }
    if (near_zero(sum))
        return sum;
    for (int i = 0; i < n; ++i)
        out[i] /= sum;

    double k = scale.total;
    if (u.relative) {
        k = 1.0 / u.factor;
    } else if (const int b = base_index(recipe, scale.base); scale.fix_base > 0 && b >= 0 && out[b] > kNearZero) {
        k = scale.fix_base / out[b];  // the base shows the fixed amount
    }
    double total = 0;
    for (int i = 0; i < n; ++i) {
        out[i] *= k;
        total += out[i];
    }
    return total;
}

double recipe_amounts(std::span<double, kMaxComponents> out, const Recipe& recipe)
{
    return recipe_amounts(out, recipe, current_recipe_scale());
}

double recipe_component_cost(const Recipe& recipe, int i, double amount, const RecipeScale& scale)
{
    if (i < 0 || i >= component_count(recipe))
        return 0;
    const Colorant* c = recipe.components[i].colorant;
    const RecipeUnit& u = scale.u();
    double cost = amount * (c ? c->price : 0.0);
    if (!u.relative)
        cost *= u.factor;
    if (!u.mass)
        cost *= colorant_density(c);
    return cost;
}

bool recipe_type_amount(Recipe& recipe, int i, double x, RecipeScale& scale)
{
    const int n = component_count(recipe);
    if (i < 0 || i >= n || !std::isfinite(x) || x < 0)
        return false;
    const RecipeUnit& u = scale.u();

    // 1. Fractions of the whole (of the volume for a volume unit).
    std::array<double, kMaxComponents> f{};
    double sum = 0;
    for (int j = 0; j < n; ++j) {
        const RecipeComponent& c = recipe.components[j];
        f[j] = u.mass ? c.amount : c.amount / colorant_density(c.colorant);
        sum += f[j];
    }
    if (near_zero(sum))
        return false;
    for (int j = 0; j < n; ++j)
        f[j] /= sum;

    const int b = base_index(recipe, scale.base);
    if (u.relative) {
        if (n == 1) {
            f[0] = 1;  // 2. the only component is the whole
        } else if (b >= 0) {
            if (i == b)
                return false;  // the base takes up the others' changes; its own amount follows them
            // 3. The base absorbs the change.
            const double v = std::min(x * u.factor, f[i] + f[b]);
            f[b] = f[i] + f[b] - v;
            f[i] = v;
        } else {
            // 4. What is left after the components before i is shared by i and those after it.
            double before = 0;
            for (int j = 0; j < i; ++j)
                before += f[j];
            const double rest = std::max(1.0 - before, 0.0);
            const double v = std::min(x * u.factor, rest);
            f[i] = v;
            if (const int after = n - 1 - i; after > 0)
                for (int j = i + 1; j < n; ++j)
                    f[j] = (rest - v) / after;
        }
    } else {
        const bool fixed = scale.fix_base > 0 && b >= 0 && f[b] > kNearZero;
        if (i == b) {
            // 5. The base sets the fixed amount; the batch follows, the proportions stay.
            scale.fix_base = x;
            if (f[b] > kNearZero)
                scale.total = x / f[b];
        } else {
            // 6. The batch grows or shrinks by the change of component i; every other component
            // keeps the amount shown, so i shows x afterwards. The batch is the one shown: the
            // fixed base's when it applies.
            const double shown = fixed ? scale.fix_base / f[b] : scale.total;
            const double next = std::max(shown - f[i] * shown + x, 0.0);
            scale.total = next;
            if (next > kNearZero) {
                for (int j = 0; j < n; ++j)
                    if (j != i)
                        f[j] *= shown / next;
                f[i] = x / next;
            } else {
                f[i] = 0;
            }
        }
    }

    // 7. Back to mass proportions, normalised and stored.
    if (!u.mass)
        for (int j = 0; j < n; ++j)
            f[j] *= colorant_density(recipe.components[j].colorant);
    sum = 0;
    for (int j = 0; j < n; ++j)
        sum += f[j];
    for (int j = 0; j < n; ++j)
        recipe.components[j].amount = sum > kNearZero ? f[j] / sum : f[j];
    touch(recipe);
    return true;
}

RecipeComponent* recipe_add_component(Recipe& recipe, Colorant* c, const Colorant* base)
{
    const int n = component_count(recipe);
    if (!c)
        return nullptr;
    if (n >= kMaxComponents) {
        log_printf("main: recipe '%s' holds %d components, colorant '%s' not added\n",
                   utf8_name(recipe.header.name).c_str(), kMaxComponents, utf8_name(c->name).c_str());
        return nullptr;
    }
    RecipeComponent& added = recipe.components[n];
    added.colorant = c;
    added.amount = (base && c == base) || n == 0 ? 1.0 : 0.0;
    recipe.component_count = n + 1;
    ++c->use_count;
    touch(recipe);
    return &added;
}

bool recipe_remove_component(Recipe& recipe, int i)
{
    const int n = component_count(recipe);
    if (i < 0 || i >= n)
        return false;
    give_back_use(recipe.components[i].colorant);
    std::memmove(&recipe.components[i], &recipe.components[i + 1], sizeof(RecipeComponent) * static_cast<size_t>(n - i - 1));
    recipe.components[n - 1] = RecipeComponent{};
    recipe.component_count = n - 1;
    touch(recipe);
    return true;
}
