/*
 * Exercises the recipe model and its two dialogs: how stored amounts are shown in each unit, how a
 * typed amount rebalances the rest, costs, sorting, the limits on components and recipes, colorant
 * use counts, and the colorant database with its dialog. Each test starts with no colorant
 * database, held off by ScopedCollections, and adds colorants through colorant_db_find_or_add,
 * which creates the database on first use. Recipes hang on one scratch measurement, and amounts
 * are shown through a RecipeScale of unit, batch total, fixed base amount and base colorant.
 * recipe_dialog_edit and recipe_change_unit read and write settings() directly, so those tests set
 * it first.
 */
#include "base/fixed_text.h"
#include "collections/collections.h"
#include "process_state.h"
#include "recipe/colorant_db.h"
#include "recipe/colorants_dialog.h"
#include "recipe/recipe.h"
#include "recipe/recipe_dialog.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Copies the fixed-size name into a string so names can be compared and concatenated.
std::u16string name_of(const Colorant* c)
{
    return std::u16string(text_view(c->name));
}

class RecipeTest : public ::testing::Test {
protected:
    // A colorant of the database.
    Colorant* colorant(std::u16string_view name, double density = 1.0, double price = 0.0, bool base = false)
    {
        Colorant t = colorant_template();
        set_name(t.name, name);
        t.density = density;
        t.price = price;
        return colorant_db_find_or_add(nullptr, &t, base);
    }
    // A recipe of the scratch measurement with these components, as a reader builds it.
    Recipe* recipe(std::vector<RecipeComponent> components)
    {
        Recipe* r = measurement_add_recipe(*m, recipe_new());
        for (const RecipeComponent& c : components)
            r->components[r->component_count++] = c;
        return r;
    }
    // recipe_amounts writes one shown value per component into a buffer sized for the largest
    // recipe and returns their sum; only the first component_count values are kept.
    std::vector<double> shown(const Recipe& r, const RecipeScale& scale, double* total = nullptr)
    {
        std::array<double, kMaxComponents> out{};
        const double t = recipe_amounts(out, r, scale);
        if (total)
            *total = t;
        return {out.begin(), out.begin() + r.component_count};
    }

    ScopedCollections guard;  // no database before, none after
    // Records message boxes, so tests can check that refusals go to the window and not to a box.
    ScopedRecordingHost host;
    MeasurementPtr m = make_measurement(400, 700, 10);
};

void expect_near(const std::vector<double>& got, const std::vector<double>& want, const char* what)
{
    // The ASSERT returns from this helper on a size mismatch, so the loop never indexes past the
    // shorter vector.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << what << " [" << i << "]";
}

TEST_F(RecipeTest, AmountsAreShownInEveryKindOfUnit)
{
    Colorant* heavy = colorant(u"Heavy", 2.0);
    Colorant* light = colorant(u"Light", 1.0);
    const struct {
        const char* what;
        std::vector<double> amounts;  // of heavy, light
        int base;                     // component that is the base, -1 none
        int unit;
        double total, fix_base;
        std::vector<double> shown;
        double sum;
    } cases[] = {
        {"mass percent", {30, 70}, -1, 1, 1, -1, {30, 70}, 100},
        {"mass fraction", {30, 70}, -1, 0, 1, -1, {0.3, 0.7}, 1},
        {"g/kg", {30, 70}, -1, 2, 1, -1, {300, 700}, 1000},
        {"grams of a 500 g batch", {30, 70}, -1, 4, 500, -1, {150, 350}, 500},
        {"fixed base of 2 kg at 0.8", {0.8, 0.2}, 0, 3, 1, 2.0, {2.0, 0.5}, 2.5},
        {"fixed base without the base", {0.8, 0.2}, -1, 3, 1, 2.0, {0.8, 0.2}, 1},
        {"equal masses as volume", {1, 1}, -1, 7, 1, -1, {1.0 / 3, 2.0 / 3}, 1},
        {"nothing to share", {0, 0}, -1, 1, 1, -1, {0, 0}, 0},
    };
    for (const auto& k : cases) {
        Recipe* r = recipe({{heavy, k.amounts[0]}, {light, k.amounts[1]}});
        // Only the fixed-base case names a base colorant; the others pass null.
        const RecipeScale scale{k.unit, k.total, k.fix_base, k.base == 0 ? heavy : nullptr};
        double total = 0;
        expect_near(shown(*r, scale, &total), k.shown, k.what);
        EXPECT_NEAR(total, k.sum, 1e-9) << k.what;
        // Removing each case's recipe keeps the scratch measurement from collecting one recipe per
        // case.
        recipe_remove(r);
    }
}

// Blue is density 1 at 10 per kg, Red density 2 at 20 per kg. In mass percent the cost column
// multiplies the shown amount by the price, 30 × 10 = 300 and 70 × 20 = 1400, 1700 in all; shares
// print with three decimals, amounts and costs with six, and each line ends in CRLF.
TEST_F(RecipeTest, CostsAndTheDialogsRowsAndCopyText)
{
    Colorant* blue = colorant(u"Blue", 1.0, 10.0);
    Colorant* red = colorant(u"Red", 2.0, 20.0);
    Recipe* r = recipe({{blue, 30}, {red, 70}});

    const RecipeScale percent{1, 1, -1, nullptr};
    EXPECT_EQ(recipe_dialog_headers(percent), (RecipeRow{u"Колорант", u"% веса", u"%", u"Цена за кг."}));
    EXPECT_EQ(recipe_dialog_copy_text(*r, percent),
              u"Blue\t30.000000\t30.000\t300.000000\r\n"
              u"Red\t70.000000\t70.000\t1400.000000\r\n"
              u"Всего:\t100.000000\t100.000\t1700.000000\r\n");

    // 500 g of a colorant at 10 per kg cost 5.
    const RecipeScale grams{4, 500, -1, nullptr};
    EXPECT_EQ(recipe_dialog_headers(grams)[3], u"Цена");
    EXPECT_DOUBLE_EQ(recipe_component_cost(*r, 0, 500, grams), 5.0);
    // A litre of red (2 kg) at 20 per kg costs 40.
    EXPECT_DOUBLE_EQ(recipe_component_cost(*r, 1, 1, RecipeScale{9, 1, -1, nullptr}), 40.0);

    // Zero amounts show no share; no components, no rows.
    Recipe* zero = recipe({{blue, 0}});
    // A recipe whose only amount is 0 shows a share of 0.000.
    EXPECT_EQ(recipe_dialog_rows(*zero, percent)[0][2], u"0.000");
    EXPECT_TRUE(recipe_dialog_rows(*recipe({}), percent).empty());
}

// In percent the base takes up the difference: B typed from 20 to 30 leaves the base at 70, and
// 120 is held to 100 with the base at 0; typing the base itself is refused. Without a base, 50 for
// A leaves B and C at 25 each, and 150 for B is held to 100. In volume percent A at density 2 and
// B at 1 start at 1/3 and 2/3, and 50 for A gives 50 each.
TEST_F(RecipeTest, TypingAnAmountRebalancesTheProportions)
{
    Colorant* base = colorant(u"Base", 1.0, 0, true);
    Colorant* a = colorant(u"A", 2.0);
    Colorant* b = colorant(u"B", 1.0);
    Colorant* c = colorant(u"C", 1.0);
    const struct {
        const char* what;
        std::vector<RecipeComponent> components;
        int unit;
        double total, fix_base;
        int i;
        double x;
        bool changed;
        std::vector<double> shown;  // afterwards, at the scale as it then is
        double total_after, fix_after;
    } cases[] = {
        {"% base absorbs", {{base, 80}, {b, 20}}, 1, 1, -1, 1, 30, true, {70, 30}, 1, -1},
        {"% base exhausted", {{base, 80}, {b, 20}}, 1, 1, -1, 1, 120, true, {0, 100}, 1, -1},
        {"% the base itself", {{base, 80}, {b, 20}}, 1, 1, -1, 0, 50, false, {80, 20}, 1, -1},
        {"% later share the rest", {{a, 0.4}, {b, 0.3}, {c, 0.5}}, 1, 1, -1, 0, 50, true, {50, 25, 25}, 1, -1},
        {"% limited to the rest", {{b, 20}, {c, 80}}, 1, 1, -1, 0, 150, true, {100, 0}, 1, -1},
        {"% one component", {{b, 3}}, 1, 1, -1, 0, 10, true, {100}, 1, -1},
        {"volume %", {{a, 1}, {b, 1}}, 8, 1, -1, 0, 50, true, {50, 50}, 1, -1},
        {"kg grows the batch", {{b, 0.25}, {c, 0.75}}, 3, 1, -1, 0, 0.5, true, {0.5, 0.75}, 1.25, -1},
        {"kg base fixes it", {{base, 0.8}, {b, 0.2}}, 3, 1, -1, 0, 3, true, {3, 0.75}, 3.75, 3},
        {"kg beside a fixed base", {{base, 0.8}, {b, 0.2}}, 3, 1, 2, 1, 1, true, {2, 1}, 3, 2},
        {"kg to nothing", {{b, 1}}, 3, 2, -1, 0, 0, true, {0}, 0, -1},
    };
    for (const auto& k : cases) {
        Recipe* r = recipe(k.components);
        // The scale is not const because recipe_type_amount may change its total and fixed base.
        // In kilograms 0.5 for B grows the batch to 0.5 + 0.75 = 1.25; 3 kg of a base stored at
        // 0.8 scales B to 0.75 and fixes the base at 3; with the base already fixed at 2, 1 kg of
        // B gives a total of 3.
        RecipeScale scale{k.unit, k.total, k.fix_base, base};
        EXPECT_EQ(recipe_type_amount(*r, k.i, k.x, scale), k.changed) << k.what;
        expect_near(shown(*r, scale), k.shown, k.what);
        EXPECT_NEAR(scale.total, k.total_after, 1e-9) << k.what;
        EXPECT_NEAR(scale.fix_base, k.fix_after, 1e-9) << k.what;
        recipe_remove(r);
    }
}

TEST_F(RecipeTest, TypedTextThatIsNoAmountIsRefusedAndChangesNothing)
{
    Colorant* w = colorant(u"White");
    Colorant* k = colorant(u"Black");
    Recipe* r = recipe({{k, 0.25}, {w, 0.75}});
    settings().recipe_units = 3;  // kilograms: a typed amount also moves "Recipe total"
    for (const char16_t* text : {u"abc", u"-1", u"inf", u"nan", u"1e999", u"", u"1.5kg", u"0x10"}) {
        for (int column : {1, 2}) {
            const Result refused = recipe_dialog_edit(*r, 0, column, text);
            EXPECT_EQ(refused.code(), ResultCode::Refused);
            EXPECT_EQ(refused.message(), "Введите неотрицательное число");
            EXPECT_EQ(refused.caption(), "Рецептура");
        }
        EXPECT_EQ(r->components[0].amount, 0.25);
        EXPECT_EQ(settings().recipe_total, 1.0);
    }
    EXPECT_TRUE(host.boxes().empty());  // the window shows the refusal

    // A decimal comma is a decimal point; the percent column is a share of the shown total.
    EXPECT_TRUE(recipe_dialog_edit(*r, 0, 1, u" 0,5 "));
    EXPECT_DOUBLE_EQ(settings().recipe_total, 1.25);
    // Stored amounts are fractions of the batch: Black's 0.5 kg of 1.25 kg is 0.4, and White's
    // 0.75 kg is now 0.6.
    EXPECT_NEAR(r->components[0].amount, 0.4, 1e-12);
    EXPECT_TRUE(recipe_dialog_edit(*r, 0, 2, u"50"));
    // Typing 50 percent for Black splits the batch evenly and keeps its 1.25 kg total.
    const std::vector<RecipeRow> rows = recipe_dialog_rows(*r, current_recipe_scale());
    EXPECT_EQ(rows[0][2], u"50.000");
    EXPECT_EQ(rows[1][2], u"50.000");
    EXPECT_DOUBLE_EQ(settings().recipe_total, 1.25);
}

// Between absolute units the total and fixed base are converted, 2 kg to 2000 g; a relative unit
// such as mass percent brings them back to kilograms. A fixed base of -1, meaning not fixed, is
// left alone. A unit above the range is stored as 18, and a negative stored unit is read as 0 and
// written back.
TEST_F(RecipeTest, ChangingTheUnitCarriesTheBatchAndTheFixedBase)
{
    settings().recipe_units = 3;  // kilograms
    settings().recipe_total = 2;
    settings().recipe_fix_base = 1;
    recipe_change_unit(4);  // grams
    EXPECT_DOUBLE_EQ(settings().recipe_total, 2000);
    EXPECT_DOUBLE_EQ(settings().recipe_fix_base, 1000);
    recipe_change_unit(1);  // mass percent: relative, so back in kilograms
    EXPECT_DOUBLE_EQ(settings().recipe_total, 2);
    EXPECT_DOUBLE_EQ(settings().recipe_fix_base, 1);
    settings().recipe_fix_base = -1;
    recipe_change_unit(13);  // gallons; a base that is not fixed stays as it is
    EXPECT_NEAR(settings().recipe_total, 2 / 3.78541, 1e-12);
    EXPECT_DOUBLE_EQ(settings().recipe_fix_base, -1);
    recipe_change_unit(40);
    EXPECT_EQ(settings().recipe_units, 18);
    settings().recipe_units = -3;
    EXPECT_EQ(current_recipe_scale().unit, 0);
    EXPECT_EQ(settings().recipe_units, 0);  // stored back

    EXPECT_TRUE(recipe_set_shift(15));
    EXPECT_FALSE(recipe_set_shift(7));
    EXPECT_EQ(settings().recipe_shift, 15);
}

// Without a source recipe_create makes an empty recipe stamped with the current time; with one it
// copies the components, sorted by name so Blue comes first, and keeps the source's creation
// stamp. Names count up per measurement. Each component adds one use to its colorant, and a
// colorant in use cannot be deleted in the colorants dialog.
TEST_F(RecipeTest, CreatingAndDeletingRecipesCountsColorantUses)
{
    Colorant* red = colorant(u"Red");
    Colorant* blue = colorant(u"Blue");
    RecipePtr source = recipe_new();
    source->components[0] = {red, 0.6};
    source->components[1] = {blue, 0.4};
    source->component_count = 2;
    source->header.created = 99;

    // Taken before the call, so a clock tick during it still passes.
    const auto before = static_cast<int32_t>(std::time(nullptr));
    Recipe* empty = recipe_create(*m, nullptr);
    Recipe* copy = recipe_create(*m, source.get());
    ASSERT_TRUE(empty && copy);
    EXPECT_EQ(std::u16string(name_view(empty->header.name)), u"Recipe 1");
    EXPECT_EQ(std::u16string(name_view(copy->header.name)), u"Recipe 2");
    EXPECT_GE(empty->header.created, before);
    EXPECT_EQ(copy->header.created, 99);
    EXPECT_EQ(copy->header.owner, m.get());
    EXPECT_EQ(copy->components[0].colorant, blue);  // sorted by name
    EXPECT_EQ(red->use_count, 1);
    EXPECT_EQ(colorant_db_used_count(*colorant_db()), 2);
    EXPECT_FALSE(colorants_dialog_delete(*colorant_db(), colorant_db_index(*colorant_db(), red)));

    // Components added in the dialog count too: the first of an empty recipe is all of it.
    recipe_dialog_open(empty);
    ASSERT_TRUE(recipe_dialog_add_colorant(*empty, colorant_db_index(*colorant_db(), red)));
    ASSERT_TRUE(recipe_dialog_add_colorant(*empty, colorant_db_index(*colorant_db(), blue)));
    EXPECT_EQ(empty->components[0].amount, 1.0);
    EXPECT_EQ(empty->components[1].amount, 0.0);
    EXPECT_EQ(red->use_count, 2);
    // Removing Blue in the dialog gives back its use, leaving only the use from the copy.
    EXPECT_TRUE(recipe_dialog_remove_component(*empty, 1));
    EXPECT_EQ(blue->use_count, 1);

    recipe_delete(empty);
    EXPECT_EQ(recipe_dialog_recipe(), nullptr);
    recipe_delete(copy);
    EXPECT_EQ(red->use_count, 0);
    EXPECT_EQ(blue->use_count, 0);
    EXPECT_EQ(m->recipe_count(), 0);

    // A 65th component and the 33rd recipe are refused and logged.
    ScopedLogCapture log;
    Recipe* full = recipe({});
    // The same colorant can be added repeatedly; each addition counts a use, and deleting the full
    // recipe gives all 64 back.
    for (int i = 0; i < kMaxComponents; ++i)
        ASSERT_NE(recipe_add_component(*full, red, nullptr), nullptr);
    EXPECT_EQ(recipe_add_component(*full, blue, nullptr), nullptr);
    EXPECT_EQ(full->component_count, kMaxComponents);
    EXPECT_EQ(blue->use_count, 0);
    EXPECT_TRUE(log.contains("holds 64 components, colorant 'Blue' not added")) << log.text();
    recipe_delete(full);
    EXPECT_EQ(red->use_count, 0);
    // Each copy of source adds one use of Red, so 32 recipes leave 32 uses, and the refused 33rd
    // adds none.
    for (int i = 0; i < kMaxRecipes; ++i)
        ASSERT_NE(recipe_create(*m, source.get()), nullptr);
    EXPECT_EQ(recipe_create(*m, source.get()), nullptr);
    EXPECT_EQ(m->recipe_count(), kMaxRecipes);
    EXPECT_EQ(red->use_count, kMaxRecipes);
    EXPECT_TRUE(log.contains("holds 32 recipes, recipe '' not added")) << log.text();
}

// Neighbours are compared by name, but a pair whose left member is the base is never swapped. In
// ZBA with base Z, Z stays first and B, A sort behind it to ZAB; in CZA, Z cannot pass A; and in
// YZB the base B still moves left past greater names to BYZ.
TEST_F(RecipeTest, SortingNeverSwapsAPairWhoseLeftIsTheBase)
{
    const struct {
        std::u16string names;  // one colorant per letter
        char16_t base;         // 0: none
        std::u16string sorted;
    } cases[] = {
        {u"DCBA", 0, u"ABCD"},
        {u"CZA", u'Z', u"CZA"},
        {u"ZBA", u'Z', u"ZAB"},
        {u"YZB", u'B', u"BYZ"},  // the base moves left past greater names
    };
    for (const auto& k : cases) {
        // These colorants live in a local array outside any database, and the recipe holds
        // pointers to them for this iteration only.
        Colorant colorants[4];
        RecipePtr r = recipe_new();
        const Colorant* base = nullptr;
        for (size_t i = 0; i < k.names.size(); ++i) {
            colorants[i] = colorant_template();
            set_name(colorants[i].name, k.names.substr(i, 1));
            r->components[r->component_count++] = {&colorants[i], double(i)};
            if (k.names[i] == k.base)
                base = &colorants[i];
        }
        recipe_sort(*r, base);
        std::u16string got;
        for (int i = 0; i < r->component_count; ++i)
            got += name_of(r->components[i].colorant);
        EXPECT_EQ(got, k.sorted) << std::string(k.names.begin(), k.names.end());
    }
}

// The first colorant creates the database, named Colorants, becomes its base and marks it
// modified. A lookup in other case, here Cyrillic, returns the stored colorant and ignores the
// template's density 9; each call with a null template adds a new Новый колорант at density 1 and
// concentration 100. At kMaxColorants adding is refused and an unknown name is logged and refused,
// while a known name is still found. Deleting the base clears db->base, and the freed slot allows
// adding again.
TEST_F(RecipeTest, TheDatabaseFindsColorantsIgnoringCaseAndHoldsAtMost1024)
{
    EXPECT_EQ(colorant_db(), nullptr);
    Colorant* white = colorant(u"Пигмент Белый", 1.5, 3.0, true);
    ColorantDatabase* db = colorant_db();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(std::u16string(name_view(db->header.name)), u"Colorants");
    EXPECT_EQ(db->base, white);
    EXPECT_EQ(db->header.modified, 1);

    // Found ignoring case, with its own fields; the template is dropped.
    Colorant t = colorant_template();
    set_name(t.name, u"пигмент БЕЛЫЙ");
    t.density = 9;
    EXPECT_EQ(colorant_db_find_or_add(db, &t, false), white);
    EXPECT_EQ(white->density, 1.5);
    // Without a template: always a new "Новый колорант".
    Colorant* n1 = colorant_db_find_or_add(db, nullptr, false);
    Colorant* n2 = colorant_db_find_or_add(db, nullptr, false);
    EXPECT_NE(n1, n2);
    EXPECT_EQ(name_of(n2), u"Новый колорант");
    EXPECT_EQ(n2->density, 1.0);
    EXPECT_EQ(n2->concentration, 100.0);

    ScopedLogCapture log;
    while (db->count < kMaxColorants)
        ASSERT_NE(colorants_dialog_add(*db), nullptr);
    EXPECT_FALSE(colorants_dialog_can_add(*db));
    Colorant extra = colorant_template();
    set_name(extra.name, u"Extra");
    EXPECT_EQ(colorant_db_find_or_add(db, &extra, false), nullptr);
    EXPECT_EQ(db->count, kMaxColorants);
    EXPECT_TRUE(log.contains("colorants database full (1024 colorants), colorant 'Extra' not added")) << log.text();
    EXPECT_EQ(colorant_db_find_or_add(db, &t, false), white);  // a known name is still found

    ASSERT_TRUE(colorants_dialog_delete(*db, 0));  // the base: the base is cleared first
    EXPECT_EQ(db->base, nullptr);
    EXPECT_TRUE(colorants_dialog_can_add(*db));
}

// With c as base the sort leaves it at index 1 and no name crosses it: d stays in front while b
// and a sort behind it, giving dcab. Without a base the same four sort to abcd.
TEST_F(RecipeTest, TheDatabaseSortKeepsTheBaseInPlace)
{
    for (const char16_t* name : {u"d", u"c", u"b", u"a"})
        colorant(name, 1, 0, std::u16string_view(name) == u"c");
    ColorantDatabase& db = *colorant_db();
    colorant_db_sort(db);
    std::u16string order;
    for (int i = 0; i < db.count; ++i)
        order += name_of(db.colorants[i]);
    EXPECT_EQ(order, u"dcab");
    db.base = nullptr;
    colorant_db_sort(db);
    order.clear();
    for (int i = 0; i < db.count; ++i)
        order += name_of(db.colorants[i]);
    EXPECT_EQ(order, u"abcd");
}

// White is row 0 and Black row 1, made the base by colorants_dialog_make_base. Density shows six
// decimals, price and concentration two, the base column an asterisk and the last column the use
// count; only the first four columns are editable. Black, with a use count of 2, cannot be
// deleted.
TEST_F(RecipeTest, TheColorantsDialogShowsAndEditsCells)
{
    Colorant* white = colorant(u"White", 1.25, 3.5);
    Colorant* black = colorant(u"Black");
    ColorantDatabase& db = *colorant_db();
    ASSERT_TRUE(colorants_dialog_make_base(db, 1));
    black->use_count = 2;
    const std::u16string headers[] = {u"Колорант", u"Плотность", u"Цена за кг.", u"Конц. %", u"База", u"Исп"};
    const std::u16string white_row[] = {u"White", u"1.250000", u"3.50", u"100.00", u"", u"0"};
    const std::u16string black_row[] = {u"Black", u"1.000000", u"0.00", u"100.00", u"*", u"2"};
    for (int col = 0; col < kColorantColumns; ++col) {
        const auto column = static_cast<ColorantColumn>(col);
        EXPECT_EQ(colorants_dialog_header(column), headers[col]);
        EXPECT_EQ(colorants_dialog_cell(db, 0, column), white_row[col]);
        EXPECT_EQ(colorants_dialog_cell(db, 1, column), black_row[col]);
        EXPECT_EQ(colorants_dialog_editable(column), col < 4);
    }
    EXPECT_FALSE(colorants_dialog_delete(db, 1));  // in use

    const struct {
        ColorantColumn column;
        std::u16string_view text;
        bool stored;
        const char* message;
    } edits[] = {
        {ColorantColumn::Price, u"12,5", true, nullptr},
        {ColorantColumn::Price, u"-3", false, "Введите неотрицательное число"},
        {ColorantColumn::Concentration, u"nan", false, "Введите неотрицательное число"},
        {ColorantColumn::Density, u"0", false, "Плотность должна быть больше нуля"},
        {ColorantColumn::Density, u"2", true, nullptr},
        {ColorantColumn::Name, u"BLACK", false, "Колорант с таким именем уже есть"},
        {ColorantColumn::Name, u"", false, "Введите имя колоранта"},
        {ColorantColumn::Name, u"Titanium White", true, nullptr},
        {ColorantColumn::Used, u"5", false, nullptr},
    };
    // Every edit goes to White in row 0: a decimal comma is accepted, a negative or NaN is
    // refused, density must be above zero, a name may neither repeat another ignoring case nor be
    // empty, and the Used column stores nothing without a message. A refused edit leaves the cell
    // text unchanged.
    for (const auto& e : edits) {
        const std::u16string before = colorants_dialog_cell(db, 0, e.column);
        const Result edited = colorants_dialog_edit(db, 0, e.column, e.text);
        EXPECT_EQ(edited.ok(), e.stored);
        if (!e.stored) {
            EXPECT_EQ(colorants_dialog_cell(db, 0, e.column), before);
        }
        if (e.message) {
            EXPECT_EQ(edited.message(), e.message);
            EXPECT_EQ(edited.caption(), "Колоранты");
        } else {
            EXPECT_EQ(edited.message(), "");
        }
    }
    EXPECT_TRUE(host.boxes().empty());  // the window shows the refusals
    EXPECT_EQ(white->price, 12.5);
    EXPECT_EQ(white->density, 2.0);
    EXPECT_EQ(name_of(white), u"Titanium White");
}

} // namespace
