// The 19 units recipes are shown in (mass or volume, relative or absolute) and the scale the
// amounts are shown at: the unit, the batch total and the fixed base amount.
#pragma once

#include <array>
#include <string_view>

struct Colorant;

struct RecipeUnit {
    std::string_view name_key;  // the text catalogue's key of the unit's name
    bool mass;       // mass (true) or volume
    double factor;   // to kilograms or litres, or the fraction one unit stands for
    bool relative;   // amounts are proportions of the whole
    bool flag;       // carried with the table; no arithmetic reads it
};

inline constexpr int kRecipeUnitCount = 19;

inline constexpr std::array<RecipeUnit, kRecipeUnitCount> kRecipeUnits{{
    {"RecipeUnitMassFraction", true, 1.0, true, true},
    {"RecipeUnitMassPercent", true, 0.01, true, true},
    {"RecipeUnitGramsPerKg", true, 0.001, true, true},
    {"RecipeUnitKilograms", true, 1.0, false, true},
    {"RecipeUnitGrams", true, 0.001, false, true},
    {"RecipeUnitOunces", true, 0.02835, false, false},
    {"RecipeUnitPounds", true, 0.453592, false, false},
    {"RecipeUnitVolumeFraction", false, 1.0, true, true},
    {"RecipeUnitVolumePercent", false, 0.01, true, true},
    {"RecipeUnitLitres", false, 1.0, false, true},
    {"RecipeUnitMillilitres", false, 0.001, false, true},
    {"RecipeUnitCubicCm", false, 0.001, false, false},
    {"RecipeUnitQuarts", false, 0.946353, false, false},
    {"RecipeUnitGallons", false, 3.78541, false, false},
    {"RecipeUnitImpGallons", false, 4.54609, false, false},
    {"RecipeUnitFluidOunces", false, 0.029573, false, false},
    {"RecipeUnitImpFluidOunces", false, 0.028413, false, false},
    {"RecipeUnitShots", false, 7.7e-05, false, true},
    {"RecipeUnitGramsPerLitreWater", false, 0.001, true, true},
}};

// The unit's name in the interface language.
std::u16string_view recipe_unit_name(const RecipeUnit& unit);

// A unit index clamped to 0..18.
int clamp_recipe_unit(int unit);

// What recipe amounts are shown at.
struct RecipeScale {
    int unit = 0;          // index into kRecipeUnits, already clamped
    double total = 1.0;    // batch size in the current absolute unit
    double fix_base = -1;  // fixed base amount in the current absolute unit; not above 0: not fixed
    const Colorant* base = nullptr;  // the database's base colorant

    const RecipeUnit& u() const { return kRecipeUnits[static_cast<size_t>(unit)]; }
};

// The scale of the settings "Recipe units" (clamped and stored back), "Recipe total" and
// "Recipe fix base", with the database's base colorant.
RecipeScale current_recipe_scale();
// Stores the scale's unit, total and fixed base back into the settings.
void store_recipe_scale(const RecipeScale& scale);

// Changes the unit: total and fixed base leave the old absolute unit and enter the new one.
void recipe_scale_change_unit(RecipeScale& scale, int new_unit);
// The same on the settings.
void recipe_change_unit(int new_unit);

// Sets "Recipe shift" to 5, 10 or 15; false (nothing stored) for any other value.
bool recipe_set_shift(int shift);
