#include "base/encoding.h"
#include "collections/document.h"
#include "colour/colour_selections.h"
#include "colour/observer.h"
#include "measure/grid.h"
#include "process_state.h"
#include "recipe/colorant_db.h"
#include "recipe/recipe.h"
#include "record_fixture.h"
#include "tree_mirror.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

Measurement* add_standard(Collections& c, std::u16string_view name)
{
    MeasurementPtr t = make_measurement(400, 700, 10);
    set_name(t->header.name, name);
    SpectrumRecord* s = spectrum_add(*t, -1, nullptr);
    for (int k = 0; k < 31; ++k)
        s->values[k] = 0.5;
    return c.create_measurement(t.get(), MeasurementKind::Standard, nullptr);
}

// Two documents in one process keep apart: each has its own standards, current standard,
// selection and tree, and what one deletes reaches nothing of the other.
TEST(Document, TwoDocumentsKeepTheirOwnRecordsSelectionsAndTrees)
{
    ScopedCollections program;  // the process-wide one stays out of it
    Document a, b;
    TreeMirror tree_a, tree_b;
    a.collections().set_observer(&tree_a);
    b.collections().set_observer(&tree_b);
    Measurement* red_a = add_standard(a.collections(), u"Red");
    Measurement* red_b = add_standard(b.collections(), u"Red");
    ASSERT_NE(red_a, red_b);
    EXPECT_EQ(a.collections().find_standard(u"Red"), red_a);
    EXPECT_EQ(b.collections().find_standard(u"Red"), red_b);
    EXPECT_FALSE(a.collections().holds(red_b));

    a.collections().set_current_standard(red_a->spectra[0]);
    b.collections().set_current_standard(red_b->spectra[0]);
    ASSERT_TRUE(b.collections().selection_add(red_b->spectra[0]));
    EXPECT_EQ(a.conditions().current_standard, red_a->spectra[0]);
    EXPECT_EQ(b.conditions().current_standard, red_b->spectra[0]);

    const int removed_b = tree_b.removed;
    ASSERT_TRUE(a.collections().delete_node(&red_a->header));
    EXPECT_EQ(a.collections().current_standard(), nullptr);
    EXPECT_EQ(b.collections().current_standard(), red_b->spectra[0]);
    EXPECT_EQ(b.collections().selection().begin() != b.collections().selection().end(), true);
    EXPECT_EQ(tree_b.removed, removed_b);
    EXPECT_GT(tree_a.removed, 0);

    // A document that goes takes its records with it and leaves the other whole.
    {
        Document c;
        Measurement* red_c = add_standard(c.collections(), u"Red");
        c.collections().set_current_standard(red_c->spectra[0]);
    }
    EXPECT_EQ(b.collections().current_standard(), red_b->spectra[0]);
    a.collections().set_observer(nullptr);
    b.collections().set_observer(nullptr);
}

// A document follows the program's conditions until it is given its own; its current standard
// is always its own, and whoever listens hears of it.
TEST(Document, ConditionsFollowTheProgramUntilChosen)
{
    ScopedCollections program;
    const Observer* before = colour_selections().observer;
    Document d;
    colour_selections().observer = &observer_cie1931;
    EXPECT_EQ(d.conditions().observer, &observer_cie1931);
    ColourConditions own;
    own.observer = &observer_cie1964;
    own.weighting = Weighting::E308Table6;
    d.set_conditions(own);
    EXPECT_EQ(d.conditions().observer, &observer_cie1964);
    EXPECT_EQ(d.conditions().weighting, Weighting::E308Table6);
    d.follow_program_conditions();
    EXPECT_EQ(d.conditions().observer, &observer_cie1931);
    colour_selections().observer = before;

    const SpectrumRecord* heard = nullptr;
    int told = 0;
    d.collections().set_current_standard_listener([&](const SpectrumRecord* s) {
        heard = s;
        ++told;
    });
    Measurement* m = add_standard(d.collections(), u"Blue");
    d.collections().set_current_standard(m->spectra[0]);
    EXPECT_EQ(heard, m->spectra[0]);
    ASSERT_TRUE(d.collections().delete_node(&m->header));
    EXPECT_EQ(heard, nullptr);
    EXPECT_EQ(told, 3);  // at once, when set, when deleted
    d.collections().set_current_standard_listener(nullptr);
}

// The colorants database is the program's: a document that is cleared or goes leaves it to the
// documents whose recipes still use it, and the last user takes it along.
TEST(Document, TheColorantsDatabaseStaysWhileAnotherDocumentsRecipesUseIt)
{
    ScopedCollections program;
    auto a = std::make_unique<Document>();
    Colorant white = colorant_template();
    set_name(white.name, u"White");
    Colorant* w = colorant_db_find_or_add(nullptr, &white, true);
    ASSERT_NE(w, nullptr);
    MeasurementPtr t = make_measurement(400, 700, 10);
    set_name(t->header.name, u"Panel");
    spectrum_add(*t, -1, nullptr);
    Recipe* r = measurement_add_recipe(*t, recipe_new());
    r->component_count = 1;
    r->components[0] = {w, 1.0};
    Measurement* panel = a->collections().create_measurement(t.get(), MeasurementKind::Standard, nullptr);
    ASSERT_EQ(panel->recipe_count(), 1);
    EXPECT_EQ(w->use_count, 1);

    {
        Document b;
        b.collections().clear_all();  // a document opened over an empty one
    }
    ASSERT_NE(colorant_db(), nullptr);
    EXPECT_EQ(panel->recipes[0]->components[0].colorant, w);
    EXPECT_EQ(std::u16string(name_view(w->name)), u"White");
    EXPECT_EQ(w->use_count, 1);

    a.reset();  // the last document with recipes takes the database along
    EXPECT_EQ(colorant_db(), nullptr);
}

} // namespace
