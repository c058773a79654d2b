// The Library window's content without Qt: the list's rows from a search by colour or by name,
// what "Add to document" and "Save standards to library" do to the document and the library, and
// when a reading asks for the nearest standards.
#include "app/library_panel.h"

#include "base/encoding.h"
#include "base/text_catalogue.h"
#include "library/standard_codec.h"
#include "recipe/colorant_db.h"
#include "library_test_standards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace {

namespace fs = std::filesystem;

class LibraryPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("tintrack-library-panel-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        LibraryResult<std::unique_ptr<LibraryStore>> store =
            LibraryStore::open(LibraryLocation{LibraryBackend::Sqlite, (folder_ / "library.sqlite").string()});
        ASSERT_TRUE(store.ok()) << store.status.message;
        store_ = std::move(*store);
        doc_.set_conditions(library_colour_conditions(library_test_condition()));
    }
    void TearDown() override
    {
        store_.reset();
        fs::remove_all(folder_);
    }

    void put(const MeasurementPtr& m) { ASSERT_TRUE(store_->save(*m, {}).ok()); }
    Measurement* add_standard(Document& doc, const MeasurementPtr& m)
    {
        return doc.collections().create_measurement(m.get(), MeasurementKind::Standard, nullptr);
    }

    fs::path folder_;
    std::unique_ptr<LibraryStore> store_;
    Document doc_;
};

TEST(LibraryPanel, RowsOfASearchByColourShowTwoDecimalsAndNothingForAMissingColour)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const NearestStandard found[] = {
        {"Red 1", 0.123, {45.678, 60.001, 30.5}, "lot.cxf"},
        {"No colour", 2.5, {nan, nan, nan}, ""},
    };
    const std::vector<LibraryRow> rows = library_rows(found);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Red 1");
    EXPECT_EQ(rows[0].delta_e, "0.12");
    EXPECT_EQ(rows[0].L, "45.68");
    EXPECT_EQ(rows[0].a, "60.00");
    EXPECT_EQ(rows[0].b, "30.50");
    EXPECT_EQ(rows[0].source, "lot.cxf");
    EXPECT_EQ(rows[1].delta_e, "2.50");
    EXPECT_EQ(rows[1].L, "");
    EXPECT_EQ(rows[1].b, "");
}

TEST_F(LibraryPanelTest, SearchByNameFindsNamesHoldingTheTextIgnoringCase)
{
    put(library_test_stated("Red 1", 45, 60, 30));
    put(library_test_stated("Dark red", 30, 40, 20));
    put(library_test_stated("Green", 60, -50, 20));
    const LibraryCondition condition = library_document_condition(doc_);

    const struct {
        std::u16string text;
        std::vector<std::string> names;
    } cases[] = {
        {u"red", {"Dark red", "Red 1"}},
        {u"RED 1", {"Red 1"}},
        {u"", {"Dark red", "Green", "Red 1"}},
        {u"blue", {}},
    };
    for (const auto& c : cases) {
        const LibraryResult<std::vector<LibraryRow>> rows = library_search_name(*store_, c.text, condition);
        ASSERT_TRUE(rows.ok()) << rows.status.message;
        std::vector<std::string> names;
        for (const LibraryRow& r : *rows)
            names.push_back(r.name);
        EXPECT_EQ(names, c.names) << utf16_to_utf8(c.text);
    }
    // A search by name gives no dE, and the colour under the document's condition.
    const LibraryResult<std::vector<LibraryRow>> green = library_search_name(*store_, u"green", condition);
    ASSERT_TRUE(green.ok() && green->size() == 1u);
    EXPECT_EQ((*green)[0].delta_e, "");
    EXPECT_EQ((*green)[0].L, "60.00");
    EXPECT_EQ((*green)[0].a, "-50.00");
}

TEST_F(LibraryPanelTest, NearestToASampleComesFirstWithItsDeltaE)
{
    const MeasurementPtr sample = library_test_measured("Sample", 0.4, 0.2);
    MeasurementPtr same = library_test_measured("Same", 0.4, 0.2);
    put(same);
    put(library_test_measured("Darker", 0.2, 0.2));
    put(library_test_measured("Flat", 0.5, 0.0));
    const LibraryResult<std::vector<LibraryRow>> rows =
        library_search_nearest(*store_, *sample->spectra[0], library_document_condition(doc_), 2);
    ASSERT_TRUE(rows.ok()) << rows.status.message;
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].name, "Same");
    EXPECT_EQ((*rows)[0].delta_e, "0.00");
    EXPECT_FALSE((*rows)[1].delta_e.empty());

    // Without an illuminant the search is refused, not answered with nonsense.
    EXPECT_FALSE(library_search_nearest(*store_, *sample->spectra[0], LibraryCondition{}).ok());
}

TEST_F(LibraryPanelTest, AddToDocumentBringsTheChosenStandardsAndKeepsOnesOfTheSameName)
{
    put(library_test_stated("Red 1", 45, 60, 30));
    put(library_test_stated("Green", 60, -50, 20));
    // The document has its own "Green", of another colour: it stays as it is.
    Measurement* own = add_standard(doc_, library_test_stated("Green", 10, 0, 0));
    ASSERT_TRUE(own);
    const Lab own_lab = library_standard_lab(*own, library_document_condition(doc_));

    const std::vector<std::string> names{"Red 1", "Green", "Red 1"};
    ASSERT_EQ(colorant_db(), nullptr);
    const LibraryResult<LibraryAddCounts> added = library_add_to_document(*store_, doc_, names);
    ASSERT_TRUE(added.ok()) << added.status.message;
    EXPECT_EQ(added->added, 1);
    EXPECT_EQ(added->kept, 2);
    Collections& c = doc_.collections();
    const Measurement* red = c.find_standard(u"Red 1");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->header.kind, MeasurementKind::Standard);
    EXPECT_NEAR(library_standard_lab(*red, library_document_condition(doc_)).a, 60.0, 1e-9);
    EXPECT_EQ(c.find_standard(u"Green"), own);
    // Standards without recipes make no colorants database.
    EXPECT_EQ(colorant_db(), nullptr);
    EXPECT_NEAR(library_standard_lab(*own, library_document_condition(doc_)).L, own_lab.L, 0.0);
    EXPECT_TRUE(c.modified());
    int standards = 0;
    for ([[maybe_unused]] const Measurement* m : c.standards())
        ++standards;
    EXPECT_EQ(standards, 2);
}

TEST_F(LibraryPanelTest, AStandardWithARecipeComesWithItsColorants)
{
    {
        std::unique_ptr<ColorantDatabase, void (*)(ColorantDatabase*)> own(new ColorantDatabase{}, colorant_db_free);
        MeasurementPtr m = library_test_measured("Ocker", 0.4, 0.3);
        Colorant red = colorant_template();
        set_name(red.name, u"Oxidrot");
        RecipePtr r = recipe_new();
        r->components[0] = {colorant_db_find_or_add(own.get(), &red, false), 0.3};
        r->component_count = 1;
        Recipe* placed = measurement_add_recipe(*m, std::move(r));
        ++placed->components[0].colorant->use_count;
        put(m);
    }
    ASSERT_EQ(colorant_db(), nullptr);
    const std::vector<std::string> names{"Ocker"};
    ASSERT_TRUE(library_add_to_document(*store_, doc_, names).ok());
    const Measurement* ocker = doc_.collections().find_standard(u"Ocker");
    ASSERT_TRUE(ocker);
    ASSERT_EQ(ocker->recipe_count(), 1);
    ASSERT_TRUE(colorant_db());
    EXPECT_EQ(ocker->recipes[0]->components[0].colorant, colorant_db_find(*colorant_db(), u"Oxidrot"));
}

TEST_F(LibraryPanelTest, AddToDocumentOfAMissingStandardAddsNone)
{
    put(library_test_stated("Red 1", 45, 60, 30));
    const std::vector<std::string> names{"Red 1", "Gone"};
    const LibraryResult<LibraryAddCounts> added = library_add_to_document(*store_, doc_, names);
    EXPECT_EQ(added.status.code, LibraryError::NotFound);
    EXPECT_EQ(doc_.collections().find_standard(u"Red 1"), nullptr);
    EXPECT_FALSE(doc_.collections().modified());
}

TEST_F(LibraryPanelTest, AStandardBroughtFromTheLibraryGoesBackUnchanged)
{
    // As a document made it: stamped with its creation time.
    Document other;
    other.set_conditions(library_colour_conditions(library_test_condition()));
    ASSERT_TRUE(add_standard(other, library_test_measured("Red 1", 0.4, 0.2)));
    ASSERT_TRUE(library_save_document(*store_, other).ok());

    const std::vector<std::string> names{"Red 1"};
    ASSERT_TRUE(library_add_to_document(*store_, doc_, names).ok());
    const Measurement* red = doc_.collections().find_standard(u"Red 1");
    ASSERT_TRUE(red);
    EXPECT_EQ(standard_changes(store_->find("Red 1")->data, standard_encode(*red)), "no change");
    const LibraryResult<LibrarySaveCounts> saved = library_save_document(*store_, doc_);
    ASSERT_TRUE(saved.ok()) << saved.status.message;
    EXPECT_EQ(saved->saved, 0);
    EXPECT_EQ(saved->unchanged, 1);
}

TEST_F(LibraryPanelTest, SaveCountsNewVersionsAndUnchangedStandards)
{
    text_catalogue_clear();
    add_standard(doc_, library_test_stated("Red 1", 45, 60, 30));
    Measurement* green = add_standard(doc_, library_test_stated("Green", 60, -50, 20));
    ASSERT_TRUE(green);

    LibraryResult<LibrarySaveCounts> first = library_save_document(*store_, doc_);
    ASSERT_TRUE(first.ok()) << first.status.message;
    EXPECT_EQ(first->saved, 2);
    EXPECT_EQ(first->unchanged, 0);

    // Only the changed standard gets a version of its own.
    set_name(green->spectra[0]->header.name, u"remeasured");
    LibraryResult<LibrarySaveCounts> second = library_save_document(*store_, doc_);
    ASSERT_TRUE(second.ok()) << second.status.message;
    EXPECT_EQ(second->saved, 1);
    EXPECT_EQ(second->unchanged, 1);
    EXPECT_EQ(store_->history("Green")->size(), 2u);
    EXPECT_EQ(store_->history("Red 1")->size(), 1u);
    EXPECT_EQ(library_save_status(*second), "Сохранено в библиотеку: 1, без изменений: 1");

    // The saved standards are found by colour under the document's condition.
    const LibraryResult<std::vector<NearestStandard>> near =
        store_->nearest(Lab{45, 60, 30}, library_document_condition(doc_), SearchFormula{}, 1);
    ASSERT_TRUE(near.ok() && near->size() == 1u);
    EXPECT_EQ((*near)[0].name, "Red 1");
}

TEST_F(LibraryPanelTest, ANewSampleReadingAsksOnceForItsNearestStandards)
{
    Collections& c = doc_.collections();
    MeasurementPtr t = library_test_measured("Sample 1", 0.4, 0.2);
    t->header.kind = MeasurementKind::Sample;
    Measurement* sample = c.create_measurement(t.get(), MeasurementKind::Sample, nullptr);
    Measurement* standard = add_standard(doc_, library_test_measured("Std", 0.4, 0.2));
    ASSERT_TRUE(sample && standard);
    c.set_current_sample(sample->spectra[0]);

    LibraryReadingFollower follower;
    // Nothing read yet: a refresh asks nothing.
    EXPECT_EQ(follower.take(c, true), nullptr);

    follower.reading_closed(*sample);
    EXPECT_EQ(follower.take(c, true), sample->spectra[0]);
    EXPECT_EQ(follower.take(c, true), nullptr) << "once per reading";

    // A closed window lets the reading go by.
    follower.reading_closed(*sample);
    EXPECT_EQ(follower.take(c, false), nullptr);
    EXPECT_EQ(follower.take(c, true), nullptr);

    // A standard measured is no sample to search for.
    follower.reading_closed(*standard);
    EXPECT_EQ(follower.take(c, true), nullptr);
}

} // namespace
