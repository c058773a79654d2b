// Recipes of a measurement: creating and deleting them with the colorant use counts, sorting
// their components, their amounts in the unit the operator works in, and re-balancing them when
// the operator types an amount. Arithmetic on proportions only; no spectral fitting.
#pragma once

#include "measure/measurement.h"
#include "recipe/recipe_units.h"

#include <span>

// Appends a recipe to `m`: a copy of `source` (keeping its date when non-zero and its name when
// non-empty; its substrate only when it is a spectrum of `m`) or an empty one. Unnamed recipes are
// named "Recipe %d" with the new recipe count; the date becomes now when not kept. Each
// component's colorant gains a use; two or more components are sorted. nullptr when `m` holds 32
// recipes already (logged) or memory is exhausted.
Recipe* recipe_create(Measurement& m, const Recipe* source);
// Takes the recipe from its owner, gives back the uses of its colorants and releases it.
void recipe_delete(Recipe* recipe);

// Sorts the components by colorant name (code-unit order) with the exchange sort that steps
// back after each swap; a pair whose left element is `base` is never swapped.
void recipe_sort(Recipe& recipe, const Colorant* base);
void recipe_sort(Recipe& recipe);  // with the database's base

// Fills `out` with the components' amounts at `scale` and returns their total.
double recipe_amounts(std::span<double, kMaxComponents> out, const Recipe& recipe, const RecipeScale& scale);
double recipe_amounts(std::span<double, kMaxComponents> out, const Recipe& recipe);  // current scale

// Cost of component i at `scale` for its amount there: amount × price (× factor for an absolute
// unit, × density for a volume unit).
double recipe_component_cost(const Recipe& recipe, int i, double amount, const RecipeScale& scale);

// The operator typed amount `x` (in the scale's unit) for component i: the proportions are
// re-balanced and stored, and the scale's total or fixed base follow for absolute units. False
// (nothing changed) when the recipe has no such component, no amount to work on, or x is negative
// or not finite.
bool recipe_type_amount(Recipe& recipe, int i, double x, RecipeScale& scale);

// Appends colorant `c` as a component with amount 0 (1 when it is `base` or the recipe was
// empty), giving it a use. nullptr when the recipe holds kMaxComponents already (logged).
RecipeComponent* recipe_add_component(Recipe& recipe, Colorant* c, const Colorant* base);
// Removes component i, taking back its colorant's use; false when there is no such component.
bool recipe_remove_component(Recipe& recipe, int i);

// Density a colorant's mass is turned into volume with: its own when positive and finite,
// else 1.0 (also for a component without colorant).
double colorant_density(const Colorant* c);
