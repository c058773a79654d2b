// Texts of the recipes, colorants and plots (dialog columns, unit names, the printout, the recipe
// list, the palette's entries) in the interface language: Russian as built in, English from the
// shipped english.lng.
#include "cxf_fixture.h"

#include "app/language_file.h"
#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/text_catalogue.h"
#include "display/palette.h"
#include "display/recipe_list.h"
#include "exchange/recipe_file.h"
#include "recipe/colorants_dialog.h"
#include "recipe/recipe.h"
#include "recipe/recipe_dialog.h"
#include "recipe/recipe_printout.h"
#include "recipe/recipe_units.h"

#include <functional>

namespace {

class LanguageTexts : public CxfTest {
protected:
    void SetUp() override { language_load(std::string(TINTRACK_BIN_DIR) + "/english.lng"); }
    void TearDown() override
    {
        text_language_set(Language::Russian);
        text_catalogue_clear();
        panel_entries_clear();
    }
};

TEST_F(LanguageTexts, TextsFollowTheInterfaceLanguage)
{
    Measurement* standard = add(MeasurementKind::Standard, "Blue", {400, 700, 10}, {std::vector<double>(31, 0.5)});
    ASSERT_TRUE(recipe_file_import(";A;B\nBlue;300;700\n", collections()).ok());
    Recipe& recipe = *standard->recipes[0];
    const RecipeScale percent{.unit = 1};
    const RecipeScale litres{.unit = 9};
    const std::vector<Recipe*> recipes{&recipe};

    struct Case {
        const char* what;
        std::function<std::u16string()> shown;
        std::u16string russian;
        std::u16string english;
    };
    const Case cases[] = {
        {"unit", [] { return std::u16string(recipe_unit_name(kRecipeUnits[8])); }, u"% объёма", u"% by volume"},
        {"dialog columns",
         [&] {
             const RecipeRow h = recipe_dialog_headers(litres);
             return h[0] + u"|" + h[1] + u"|" + h[3];
         },
         u"Колорант|литры|Цена", u"Colorant|litres|Price"},
        {"dialog total", [&] { return recipe_dialog_rows(recipe, percent).back()[0]; }, u"Всего:", u"Total:"},
        {"colorants column",
         [] { return std::u16string(colorants_dialog_header(ColorantColumn::Concentration)); }, u"Конц. %",
         u"Conc. %"},
        {"printout title", [&] { return recipe_printout(recipe, percent)[0]; }, u"Рецептура Recipe 1 эталона Blue",
         u"Recipe Recipe 1 of standard Blue"},
        {"printout database", [&] { return recipe_printout(recipe, percent)[1]; }, u"База пигментов: Colorants",
         u"Colorant database: Colorants"},
        {"printout columns", [&] { return recipe_printout(recipe, percent)[2]; }, u"Колорант\t% веса",
         u"Colorant\t% by mass"},
        {"list of recipes", [&] { return recipe_list_table(recipes, percent, 0).header[0]; }, u"Рецептура",
         u"Recipe"},
        {"list of colorants", [&] { return recipe_list_table(recipes, percent, 1).header[0]; }, u"Колорант",
         u"Colorant"},
        {"palette entry", [] { return std::u16string(palette_caption(1)); }, u"Спектр эталона", u"Standard's spectrum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text_language_set(Language::Russian);
        EXPECT_EQ(utf16_to_utf8(c.shown()), utf16_to_utf8(c.russian));
        text_language_set(Language::English);
        EXPECT_EQ(utf16_to_utf8(c.shown()), utf16_to_utf8(c.english));
    }
    // A palette file keeps its Russian comments in any language.
    EXPECT_EQ(palette_text(default_palette()).substr(0, 13), "FFFFFF 1 #" + utf16_to_cp1251(u"Фон"));
}

// The printout's title puts the recipe's and the measurement's names into the sentence of the
// language; a name that itself holds "%s" is taken as it is, not filled in turn.
TEST_F(LanguageTexts, PrintoutTitleTakesNamesAsTheyAre)
{
    Measurement* sample = add(MeasurementKind::Sample, "S%s", {400, 700, 10}, {std::vector<double>(31, 0.5)});
    ASSERT_TRUE(recipe_file_import(";A\nS%s;100\n", collections()).ok());
    Recipe& recipe = *sample->recipes[0];
    copy_text(recipe.header.name, std::u16string_view(u"R%s"));
    text_language_set(Language::English);
    EXPECT_EQ(utf16_to_utf8(recipe_printout(recipe, RecipeScale{})[0]), "Recipe R%s of sample S%s");
    text_language_set(Language::Russian);
    EXPECT_EQ(utf16_to_utf8(recipe_printout(recipe, RecipeScale{})[0]), "Рецептура R%s образца S%s");
}

} // namespace
