// The tree's context menus: the items of each node kind and their greying.
#include "process_state.h"

#include "app/tree_menu.h"
#include "base/encoding.h"
#include "collections/document.h"
#include "measure/grid.h"
#include "recipe/colorant_db.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> ids(const std::vector<MenuItem>& menu)
{
    std::vector<int> out;
    for (const MenuItem& m : menu)
        out.push_back(m.id);
    return out;
}

bool enabled(const std::vector<MenuItem>& menu, CommandId id)
{
    for (const MenuItem& m : menu)
        if (m.id == command_int(id))
            return m.enabled;
    ADD_FAILURE() << "no item " << command_int(id);
    return false;
}

class TreeMenu : public ::testing::Test {
protected:
    Measurement* add(MeasurementKind kind, Measurement* linked = nullptr)
    {
        MeasurementPtr t = measurement_new(kind);
        set_grid(*t, {.first = 400, .last = 700, .step = 10});
        Measurement* m = c_.create_measurement(t.get(), kind, linked);
        SpectrumRecord* s = c_.add_spectrum(*m, -1, nullptr);
        s->point_count = 31;
        return m;
    }
    ScopedSettings settings_;
    Document doc_;
    Collections& c_ = doc_.collections();
};

TEST_F(TreeMenu, ItemsOfEachKindInOrder)
{
    Measurement* standard = add(MeasurementKind::Standard);
    Measurement* sample = add(MeasurementKind::Sample);
    EXPECT_EQ(ids(tree_menu(c_, &sample->header)), (std::vector<int>{1170, 1101, 1102, 1005, 0, 1501, 1110, 0, 1100}));
    EXPECT_EQ(ids(tree_menu(c_, &standard->header)), (std::vector<int>{1170, 1104, 1005, 0, 1501, 1110, 0, 1126}));
    EXPECT_EQ(ids(tree_menu(c_, &sample->spectra[0]->header)),
              (std::vector<int>{1107, 1103, 1106, 1111, 0, 1170, 0, 1112, 0, 1500, 1110, 0, 1125}));
    EXPECT_EQ(ids(tree_menu(c_, nullptr)), (std::vector<int>{1113, 1150}));
    EXPECT_EQ(ids(tree_menu(c_, &c_.samples_root())), (std::vector<int>{1113, 1150}));
    EXPECT_EQ(utf16_to_utf8(tree_menu(c_, &sample->header).back().text), "Удалить");

    // The link item says what it will do for the current sample and standard.
    EXPECT_EQ(utf16_to_utf8(tree_menu(c_, &sample->header)[2].text), "Привязать к эталону");
    c_.select_spectrum(standard->spectra[0], {});
    c_.select_spectrum(sample->spectra[0], {});
    ASSERT_EQ(c_.link_current(), LinkResult::Linked);
    EXPECT_EQ(utf16_to_utf8(tree_menu(c_, &sample->header)[2].text), "Отвязать от эталона");
}

TEST_F(TreeMenu, GreyingFollowsTheDatabaseTheKindAndTheCurrentStandard)
{
    Measurement* standard = add(MeasurementKind::Standard);
    Measurement* sample = add(MeasurementKind::Sample);
    // No database: no recipes can be added; creating one is possible.
    EXPECT_FALSE(enabled(tree_menu(c_, &sample->header), CommandId::AddRecipe));
    EXPECT_TRUE(enabled(tree_menu(c_, nullptr), CommandId::CreateColorantsDatabase));
    // A spectrum of a standard cannot be used as standard or search for one.
    const auto std_spectrum = tree_menu(c_, &standard->spectra[0]->header);
    EXPECT_FALSE(enabled(std_spectrum, CommandId::UseAsStandard));
    EXPECT_FALSE(enabled(std_spectrum, CommandId::FindStandard));
    EXPECT_TRUE(enabled(tree_menu(c_, &sample->spectra[0]->header), CommandId::FindStandard));

    ColorantDatabase* db = colorant_db_get();
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(enabled(tree_menu(c_, &sample->header), CommandId::AddRecipe));
    EXPECT_TRUE(enabled(tree_menu(c_, &standard->header), CommandId::AddRecipe));
    EXPECT_FALSE(enabled(tree_menu(c_, nullptr), CommandId::CreateColorantsDatabase));
    EXPECT_EQ(ids(tree_menu(c_, &db->header)), (std::vector<int>{1151, 0, 1152}));
    EXPECT_TRUE(enabled(tree_menu(c_, &db->header), CommandId::DeleteColorantsDatabase));

    // A standard holding a recipe takes no second one.
    ASSERT_NE(c_.add_recipe(*standard, nullptr), nullptr);
    EXPECT_FALSE(enabled(tree_menu(c_, &standard->header), CommandId::AddRecipe));
    // A recipe offers copying only while a measurement is current.
    const NodeHeader& recipe = standard->recipes[0]->header;
    EXPECT_EQ(ids(tree_menu(c_, &recipe)), (std::vector<int>{1172, 1110, 0, 1171}));
    c_.select_spectrum(sample->spectra[0], {});
    EXPECT_EQ(ids(tree_menu(c_, &recipe)), (std::vector<int>{1172, 1173, 1110, 0, 1171}));

    // The use-as-standard text turns round once the spectrum is the current standard.
    ASSERT_TRUE(c_.use_as_standard(sample->spectra[0]));
    EXPECT_EQ(utf16_to_utf8(tree_menu(c_, &sample->spectra[0]->header).front().text), "Не использовать как эталон");
}

} // namespace
