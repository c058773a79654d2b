// Recipe table files into the recipes of the measurements, and the printout of a recipe.
#include "cxf_fixture.h"

#include "base/encoding.h"
#include "base/fixed_text.h"
#include "collections/document.h"
#include "exchange/exchange_files.h"
#include "exchange/recipe_file.h"
#include "recipe/colorant_db.h"
#include "recipe/recipe.h"
#include "recipe/recipe_printout.h"

namespace {

namespace fs = std::filesystem;

// Adds to CxfTest a helper that puts a named measurement with a flat spectrum, and one that reads
// a recipe back as name and amount pairs.
class RecipeFileTest : public CxfTest {
protected:
    // The grid 400 to 700 nm in 10 nm steps is 31 points, so the spectrum of 31 values at 0.5
    // fills it.
    Measurement* measurement(MeasurementKind kind, std::string_view name)
    {
        return add(kind, name, {400, 700, 10}, {std::vector<double>(31, 0.5)});
    }
    // The components of a recipe as colorant name (UTF-8) and amount.
    static std::vector<std::pair<std::string, double>> components(const Recipe& r)
    {
        std::vector<std::pair<std::string, double>> out;
        // Pairs keep the recipe's stored order, so comparing whole Components lists also checks
        // how the import sorted them.
        for (int i = 0; i < r.component_count; ++i)
            out.emplace_back(utf16_to_utf8(text_view(r.components[i].colorant->name)), r.components[i].amount);
        return out;
    }
    using Components = std::vector<std::pair<std::string, double>>;
};

// The numbers show amounts read as thousandths: 900 gives 0.9, 100 gives 0.1, and the zero is
// dropped. The row naming no measurement adds nothing, and a second Sample 1 row adds a second
// recipe.
TEST_F(RecipeFileTest, RowsGiveTheirMeasurementsRecipesOfThePositiveAmounts)
{
    Measurement* sample = measurement(MeasurementKind::Sample, "Sample 1");
    Measurement* standard = measurement(MeasurementKind::Standard, "Эталон");
    // Code page 1251 names; a blank, a zero and a negative amount; a row naming nothing; CRLF.
    const std::string text = utf16_to_cp1251(u";White;Black;Жёлтый\r\n"
                                             u"Sample 1;900;100;0\r\n"
                                             u"nobody;500;500;0\r\n"
                                             u"Эталон;-5;;250,5\r\n"
                                             u"Sample 1;1;2;3");
    // The text goes in as code page 1251 bytes, so the Cyrillic header and the row Эталон must be
    // decoded to match the measurement's name.
    ASSERT_TRUE(recipe_file_import(text, collections()).ok());
    ColorantDatabase* db = colorant_db();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->count, 3);
    EXPECT_DOUBLE_EQ(db->colorants[0]->density, 1.0);

    ASSERT_EQ(sample->recipe_count(), 2);
    EXPECT_EQ(components(*sample->recipes[0]), (Components{{"Black", 0.1}, {"White", 0.9}}));  // sorted by name
    EXPECT_EQ(name_of(sample->recipes[0]->header), "Recipe 1");
    EXPECT_EQ(name_of(sample->recipes[1]->header), "Recipe 2");
    ASSERT_EQ(standard->recipe_count(), 1);
    // -5 and the blank cell are left out; 250,5 reads with a decimal comma as 250.5, and 250.5 /
    // 1000 = 0.2505.
    EXPECT_EQ(components(*standard->recipes[0]), (Components{{"Жёлтый", 0.2505}}));
    // One use per recipe holding White: Recipe 1 and Recipe 2 of the sample.
    EXPECT_EQ(db->colorants[0]->use_count, 2);  // White in both recipes of the sample
}

// Header names match database colorants ignoring case, and a repeated name adds to one component:
// White gets 600 + 100 = 700 thousandths, and Black maps onto the stored black at 0.3.
TEST_F(RecipeFileTest, AmountsGoToTheColorantsTheHeaderNamesWhateverTheDatabaseHeld)
{
    Measurement* sample = measurement(MeasurementKind::Sample, "S");
    // The database already holds Black (differently cased) and Red, in another order than the header.
    for (const char16_t* name : {u"Red", u"black"}) {
        Colorant c = colorant_template();
        set_name(c.name, name);
        c.density = 2.0;
        // The null database argument still adds to colorant_db(), as the count of 3 after the
        // import shows.
        colorant_db_find_or_add(nullptr, &c, false);
    }
    // White named twice: one component of both amounts.
    ASSERT_TRUE(recipe_file_import(";White;Black;WHITE\nS;600;300;100\n", collections()).ok());
    ASSERT_EQ(sample->recipe_count(), 1);
    EXPECT_EQ(components(*sample->recipes[0]), (Components{{"White", 0.7}, {"black", 0.3}}));
    // black keeps its density 2.0 rather than the 1.0 a new colorant gets.
    EXPECT_DOUBLE_EQ(sample->recipes[0]->components[1].colorant->density, 2.0);  // its own, kept
    EXPECT_EQ(colorant_db()->count, 3);
}

// Each file must fail with its own message, the shared caption and its path as source, while no
// box is shown, no recipe is made and no colorant database is created.
TEST_F(RecipeFileTest, FilesWithoutATableFailWithAMessageAndChangeNothing)
{
    Measurement* sample = measurement(MeasurementKind::Sample, "S");
    // The process id keeps parallel runs of the test binary from writing over each other's files.
    const fs::path dir = fs::path(::testing::TempDir()) / ("tintrack-recipe-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    write_file(dir / "empty.recipe", "");
    write_file(dir / "prose.recipe", "A letter, not a table\nS;1000\n");
    // 5001 bytes on the header line, past the 4095 byte limit.
    write_file(dir / "wide.recipe", ";" + std::string(5000, 'x') + "\nS;1000\n");
    // Only the second line is too long here; the header is valid.
    write_file(dir / "long.recipe", ";A\n" + std::string(5000, 'x') + "\nS;1000\n");
    const struct {
        const char* file;
        std::string message;
    } cases[] = {
        {"empty.recipe", "The recipe file is empty!"},
        {"missing.recipe", "Can't open recipe file for reading!"},
        {"prose.recipe", "The first line of the recipe file names no colorant!"},
        {"wide.recipe", "The first line of the recipe file is longer than 4095 bytes!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Result r = exchange_open_file(test_document(), (dir / c.file).string());
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.message(), c.message);
        EXPECT_EQ(r.caption(), "Recipe file open error!");
        EXPECT_EQ(r.where().source, (dir / c.file).string());
        EXPECT_TRUE(host_.boxes().empty());
        EXPECT_EQ(sample->recipe_count(), 0);
        EXPECT_EQ(colorant_db(), nullptr);
    }
    // An overlong line is skipped, not read in pieces; the lines after it still count.
    EXPECT_TRUE(exchange_open_file(test_document(), (dir / "long.recipe").string()).ok());
    EXPECT_TRUE(log_.contains("line 2 is longer than 4095 bytes"));
    // The S;1000 line after the skipped one still makes a recipe.
    EXPECT_EQ(sample->recipe_count(), 1);
    fs::remove_all(dir);
}

TEST_F(RecipeFileTest, PrintoutListsTheRecipeInTheCurrentUnit)
{
    Measurement* standard = measurement(MeasurementKind::Standard, "Blue");
    ASSERT_TRUE(recipe_file_import(";A;B\nBlue;300;700\n", collections()).ok());
    Recipe& r = *standard->recipes[0];
    copy_text(r.comment, std::u16string_view(u"matt"));
    RecipeScale scale;
    scale.unit = 1;  // "% веса"
    EXPECT_EQ(recipe_printout(r, scale),
              (std::vector<std::u16string>{u"Рецептура Recipe 1 эталона Blue", u"matt", u"База пигментов: Colorants",
                                           u"Колорант\t% веса", u"A\t30.000000", u"B\t70.000000",
                                           u"Всего:\t100.000000"}));
    scale.unit = 3;  // kilograms of a 2.5 kg batch
    scale.total = 2.5;
    const std::vector<std::u16string> kg = recipe_printout(r, scale);
    // Index 3 is the column header, after the title, the comment and the database name.
    EXPECT_EQ(kg[3], u"Колорант\tкилограммы");
    EXPECT_EQ(kg.back(), u"Всего:\t2.500000");
}

} // namespace

namespace {

// The fuzz target's seeds as ordinary inputs: each imports, and every recipe it makes is of
// positive finite amounts on colorants of the database.
TEST_F(RecipeFileTest, FuzzSeedsImport)
{
    // The corpus is read from the source tree, so its absence skips the test rather than failing
    // it.
    const fs::path corpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/recipe_file";
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no seed corpus";
    int seeds = 0, recipes = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        // Resetting before each seed keeps one seed's recipes from being counted with the next;
        // the measurements are then added again so rows naming S, Sample 1 or Э find them.
        collections().reset();
        measurement(MeasurementKind::Sample, "S");
        measurement(MeasurementKind::Sample, "Sample 1");
        measurement(MeasurementKind::Standard, "Э");
        EXPECT_TRUE(recipe_file_import(read_file(entry.path()), collections()).ok());
        for (const Measurement* m : samples())
            for (int i = 0; i < m->recipe_count(); ++i, ++recipes)
                for (const auto& [name, amount] : components(*m->recipes[i]))
                    EXPECT_TRUE(amount > 0.0 && std::isfinite(amount)) << name;
        ++seeds;
    }
    // Lower bounds stop the test passing on an empty corpus or on seeds that make no recipe.
    EXPECT_GE(seeds, 3);
    EXPECT_GE(recipes, 2);
}

} // namespace
