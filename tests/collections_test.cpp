/*
 * Tests the collections of standards and samples through collections(), covering measurements made
 * from templates or taken over whole, never-reused naming counters, lookup of a standard by its
 * exact name, linking and nesting of samples, deletion that clears every reference, click
 * selection, stable sorting, find-by-name, clipboard text, moving and copying between the two
 * roots, and clearing everything. The fixture attaches a TreeMirror as the observer for each test,
 * so every change is announced to it. After the operations, expect_tree_matches rebuilds the
 * expected tree from the collections and compares it with the mirror. Settings such as
 * nested_samples, add_to_sel, select_standard and select_samples are changed before the calls they
 * are meant to affect.
 */
#include "base/encoding.h"
#include "collections/collections.h"
#include "colour/colour_selections.h"
#include "measure/grid.h"
#include "process_state.h"
#include "recipe/colorant_db.h"
#include "recipe/recipe.h"
#include "recipe/recipe_dialog.h"
#include "record_fixture.h"
#include "tree_mirror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Copies the name into an owned string, so it can be compared with u"..." literals and stored in
// vectors.
std::u16string name_of(const NodeHeader& h)
{
    return std::u16string(name_view(h.name));
}

// A measurement as a file reader fills it: a name and spectra on 400..700 nm by 10, spectrum i
// with geometry `geometries[i]` (0 when not given) and values 0.10 + 0.01 i + 0.001 k.
MeasurementPtr scratch(std::u16string_view name, int spectra = 1, std::vector<int> geometries = {})
{
    // The grid 400..700 nm by 10 has 31 points. That is why point_count is 31 and the value loop
    // runs k < 31.
    MeasurementPtr m = make_measurement(400, 700, 10);
    set_name(m->header.name, name);
    for (int i = 0; i < spectra; ++i) {
        SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
        s->point_count = 31;
        // When geometries is shorter than spectra, the remaining spectra get geometry 0. Spectrum
        // 1 at k = 5 holds 0.10 + 0.01 + 0.005 = 0.115.
        s->geometry = i < static_cast<int>(geometries.size()) ? geometries[i] : 0;
        for (int k = 0; k < 31; ++k)
            s->values[k] = 0.10 + 0.01 * i + 0.001 * k;
    }
    return m;
}

// Keeps list order, so one EXPECT_EQ checks both the names and their order.
std::vector<std::u16string> names(NodeRange<Measurement> list)
{
    std::vector<std::u16string> out;
    for (const Measurement* m : list)
        out.push_back(name_of(m->header));
    return out;
}

// Copies the selection in its own order, so tests compare both which spectra are selected and
// their sequence.
std::vector<const SpectrumRecord*> selected()
{
    const auto sel = collections().selection();
    return {sel.begin(), sel.end()};
}

// The bold rule the mirror must show. A list head is bold only when it is the active root. A
// standard or sample is bold when it owns the current standard spectrum. A spectrum is bold when
// it is selected or is the current standard. A recipe is bold when it is selected. Any other kind
// is never bold.
bool expected_bold(const Collections& c, const NodeHeader& n)
{
    // This may be null when no standard is current, which is why the measurement case tests it
    // before following owner.
    const SpectrumRecord* standard = c.current_standard();
    switch (n.kind) {
    case MeasurementKind::ListHead: return &n == &c.active_root();
    case MeasurementKind::Standard:
    case MeasurementKind::Sample: return standard && &standard->header.owner->header == &n;
    case MeasurementKind::Spectrum: return n.selected || &n == reinterpret_cast<const NodeHeader*>(standard);
    case MeasurementKind::Recipe: return n.selected != 0;
    default: return false;
    }
}

// The tree rebuilt from the announcements is the tree of the collections: roots and database at
// the top, standards in list order, every measurement under its parent with its spectra and
// recipes first, and every bold state as the current spectra and selections say.
void expect_tree_matches(const TreeMirror& t)
{
    const Collections& c = collections();
    // The top level holds the two roots, and the colorant database only while one exists. After
    // clear_all or deleting the database it is absent.
    std::vector<const NodeHeader*> top{&c.standards_root(), &c.samples_root()};
    if (const ColorantDatabase* db = colorant_db())
        top.push_back(&db->header);
    // children(nullptr) is the mirror's top level.
    EXPECT_EQ(t.children(nullptr), top);
    std::vector<const NodeHeader*> standards;
    for (const Measurement* m : c.standards())
        standards.push_back(&m->header);
    EXPECT_EQ(t.children(&c.standards_root()), standards);

    // Counts the measurements whose parent is the samples root. At the end this count must equal
    // the mirror's child count there, so no stray or missing items pass unnoticed.
    size_t under_samples_root = 0;
    auto check = [&](const Measurement* m) {
        SCOPED_TRACE(utf16_to_utf8(name_of(m->header)));
        // An ASSERT here returns only from the lambda. A measurement missing from the mirror skips
        // its remaining checks while the others are still checked.
        ASSERT_TRUE(t.shown(m->header));
        EXPECT_EQ(t.parent(m->header), c.parent_of(*m));
        under_samples_root += c.parent_of(*m) == &c.samples_root();
        std::vector<const NodeHeader*> own;
        for (int i = 0; i < m->spectrum_count(); ++i)
            own.push_back(&m->spectra[i]->header);
        for (int i = 0; i < m->recipe_count(); ++i)
            own.push_back(&m->recipes[i]->header);
        // The mirror's children must start with the measurement's own spectra and then its
        // recipes, each in index order.
        const std::vector<const NodeHeader*> kids = t.children(&m->header);
        ASSERT_GE(kids.size(), own.size());
        EXPECT_EQ(std::vector<const NodeHeader*>(kids.begin(), kids.begin() + static_cast<long>(own.size())), own);
        // Any children past those are nested samples. Each must be a sample whose linked standard
        // is this measurement.
        for (size_t k = own.size(); k < kids.size(); ++k) {
            const auto* nested = reinterpret_cast<const Measurement*>(kids[k]);
            EXPECT_EQ(nested->header.kind, MeasurementKind::Sample);
            EXPECT_EQ(nested->linked_standard, m);
        }
        for (const NodeHeader* n : own)
            EXPECT_EQ(t.item(*n).bold, expected_bold(c, *n));
        // The measurement item's own bold state is checked as well, not only its children's.
        EXPECT_EQ(t.item(m->header).bold, expected_bold(c, m->header));
    };
    for (const Measurement* m : c.standards())
        check(m);
    for (const Measurement* m : c.samples())
        check(m);
    // Together with the per-measurement parent checks, this shows the samples root holds exactly
    // the unnested measurements.
    EXPECT_EQ(t.children(&c.samples_root()).size(), under_samples_root);
    EXPECT_EQ(t.item(c.standards_root()).bold, expected_bold(c, c.standards_root()));
    EXPECT_EQ(t.item(c.samples_root()).bold, expected_bold(c, c.samples_root()));
    EXPECT_EQ(t.title, c.title());
}

// SetUp attaches the mirror before each test body and TearDown detaches it. Members are
// initialised in declaration order, so guard and host exist before c binds to collections().
class CollectionsTest : public ::testing::Test {
protected:
    void SetUp() override { c.set_observer(&tree); }
    void TearDown() override { c.set_observer(nullptr); }

    // The scratch template is released when add returns. What comes back is the collections' own
    // measurement: a copy of the template, or an existing standard of the same name.
    Measurement* add(MeasurementKind kind, std::u16string_view name, int spectra = 1, Measurement* linked = nullptr,
                     std::vector<int> geometries = {})
    {
        MeasurementPtr t = scratch(name, spectra, std::move(geometries));
        return c.create_measurement(t.get(), kind, linked);
    }
    Measurement* standard(std::u16string_view name, int spectra = 1) { return add(MeasurementKind::Standard, name, spectra); }
    Measurement* sample(std::u16string_view name, Measurement* linked = nullptr, int spectra = 1)
    {
        return add(MeasurementKind::Sample, name, spectra, linked);
    }

    ScopedCollections guard;
    ScopedRecordingHost host;
    TreeMirror tree;
    Collections& c = collections();
};

TEST_F(CollectionsTest, UnnamedMeasurementsAreNamedByNeverDecreasingCounters)
{
    // Created without a template, so each name comes from the sample counter.
    Measurement* s[3];
    for (auto& m : s)
        m = c.create_measurement(nullptr, MeasurementKind::Sample, nullptr);
    EXPECT_EQ(names(c.samples()), (std::vector<std::u16string>{u"Образец 1", u"Образец 2", u"Образец 3"}));
    // After deleting "Образец 2", the next sample is numbered 4, not 2: the counter never goes
    // back.
    ASSERT_TRUE(c.delete_node(&s[1]->header));
    c.create_measurement(nullptr, MeasurementKind::Sample, nullptr);
    EXPECT_EQ(names(c.samples()), (std::vector<std::u16string>{u"Образец 1", u"Образец 3", u"Образец 4"}));

    // A named template keeps its name but still counts; a standard found by name does not.
    standard(u"Red");
    // The second "Red" finds the first one. The unnamed standard after it is "Эталон 2", because
    // the first "Red" counted as 1 and the repeated one did not count.
    standard(u"Red");
    c.create_measurement(nullptr, MeasurementKind::Standard, nullptr);
    EXPECT_EQ(names(c.standards()), (std::vector<std::u16string>{u"Red", u"Эталон 2"}));
    EXPECT_EQ(c.standards_counter(), 2);
    // A new measurement gets a creation stamp but is not marked modified.
    EXPECT_NE(s[0]->header.created, 0);
    EXPECT_EQ(s[0]->header.modified, 0);
    expect_tree_matches(tree);
}

TEST_F(CollectionsTest, AStandardOfAnExistingNameIsThatStandardAndTheIndexFollowsRenamesAndDeletions)
{
    Measurement* red = standard(u"Red", 1);
    MeasurementPtr again = scratch(u"Red", 3);
    // Returns the existing standard itself. The three spectra of the template are not added to it.
    EXPECT_EQ(c.create_measurement(again.get(), MeasurementKind::Standard, nullptr), red);
    EXPECT_EQ(red->spectrum_count(), 1);  // nothing copied into it
    // Samples are never merged, and names are exact.
    EXPECT_NE(sample(u"Red"), red);
    // Lookup is case-sensitive: "red" does not find "Red".
    EXPECT_EQ(c.find_standard(u"red"), nullptr);

    ASSERT_TRUE(c.rename(&red->header, u"Blue"));
    EXPECT_EQ(c.find_standard(u"Red"), nullptr);
    EXPECT_EQ(c.find_standard(u"Blue"), red);
    // After the rename the name "Red" is free, so a new standard of that name is created.
    EXPECT_NE(standard(u"Red"), red);

    // Two standards of one name (by renaming): the first in tree order is the one found, also
    // after sorting moves another standard in front.
    Measurement* other = standard(u"Other");
    ASSERT_TRUE(c.rename(&other->header, u"Blue"));
    EXPECT_EQ(c.find_standard(u"Blue"), red);
    // Sorting reorders the list, but the lookup still returns the first "Blue" the test expects,
    // before and after.
    c.sort_standards();
    EXPECT_EQ(c.find_standard(u"Blue"), red);
    ASSERT_TRUE(c.delete_node(&red->header));
    EXPECT_EQ(c.find_standard(u"Blue"), other);
    // Both renames are announced to the mirror, once each.
    EXPECT_EQ(tree.renamed, 2);
    expect_tree_matches(tree);
}

TEST_F(CollectionsTest, ATemplateGivesCopiesOfItsSpectraAndRecipesWithTheirSubstrates)
{
    Colorant white = colorant_template(), black = colorant_template();
    set_name(white.name, u"White");
    set_name(black.name, u"Black");
    // Both colorants go into the database passed as nullptr. Their use counts start from the
    // copies made below.
    Colorant* w = colorant_db_find_or_add(nullptr, &white, true);
    Colorant* k = colorant_db_find_or_add(nullptr, &black, false);

    Measurement* linked = standard(u"Std");
    MeasurementPtr t = scratch(u"Panel", 2);
    t->header.created = 1234;
    t->linked_standard = linked;
    Recipe* plain = measurement_add_recipe(*t, recipe_new());
    Recipe* on_second = measurement_add_recipe(*t, recipe_new());
    set_name(plain->header.name, u"R1");
    // This recipe's substrate is the template's second spectrum. The copy must point at its own
    // second spectrum instead.
    on_second->substrate = t->spectra[1];
    on_second->component_count = 2;
    on_second->components[0] = {w, 0.8};
    on_second->components[1] = {k, 0.2};

    // Copies the spectra and recipes into the collections, keeping the template's name and
    // creation stamp.
    Measurement* m = c.create_measurement(t.get(), MeasurementKind::Sample, linked);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(name_of(m->header), u"Panel");
    EXPECT_EQ(m->header.created, 1234);
    EXPECT_EQ(m->header.modified, 0);
    EXPECT_EQ(m->linked_standard, linked);
    ASSERT_EQ(m->spectrum_count(), 2);
    ASSERT_EQ(m->recipe_count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(m->spectra[i], t->spectra[i]);
        EXPECT_EQ(m->spectra[i]->header.owner, m);
        EXPECT_EQ(m->spectra[i]->values[5], t->spectra[i]->values[5]);
        EXPECT_EQ(m->recipes[i]->header.owner, m);
    }
    EXPECT_EQ(name_of(m->recipes[0]->header), u"R1");
    // An unnamed recipe is named by its position: the second becomes "Recipe 2".
    EXPECT_EQ(name_of(m->recipes[1]->header), u"Recipe 2");
    EXPECT_EQ(m->recipes[0]->substrate, nullptr);
    EXPECT_EQ(m->recipes[1]->substrate, m->spectra[1]);
    EXPECT_EQ(on_second->substrate, t->spectra[1]);  // the template is left as it was
    // The copy's components are used; the reader's scratch recipe is not counted.
    EXPECT_EQ(w->use_count, 1);
    EXPECT_EQ(k->use_count, 1);
    // A sample is linked only to a standard.
    Measurement* second = c.create_measurement(t.get(), MeasurementKind::Sample, m);
    EXPECT_EQ(second->linked_standard, nullptr);
    // Each copy adds one use to each colorant in its components, so two copies give 2.
    EXPECT_EQ(w->use_count, 2);
    expect_tree_matches(tree);

    // Deleting the copies gives the uses back.
    ASSERT_TRUE(c.delete_node(&m->header));
    ASSERT_TRUE(c.delete_node(&second->header));
    EXPECT_EQ(w->use_count, 0);
    EXPECT_EQ(k->use_count, 0);
}

// A reader's record handed over whole ends as the copy create_measurement makes of it: its own
// headers and names, values on its grid, recipes on its own spectra, no accumulators.
TEST_F(CollectionsTest, ARecordTakenOverEndsAsItsCopyWould)
{
    MeasurementPtr t = scratch(u"Panel", 3);
    t->header.created = 1234;
    // Each field set here is one that a copy resets or fills in, so the adopted record is compared
    // against that behaviour.
    t->spectra[1]->header.name.clear();  // named by its place, as a copy is
    t->spectra[2]->header.created = 0;
    t->spectra[0]->display_colour = 0x80123456;
    t->spectra[0]->header.tree_item = 77;
    t->spectra[0]->header.selected = 1;
    Recipe* on_third = measurement_add_recipe(*t, recipe_new());
    on_third->substrate = t->spectra[2];
    measurement_add_accumulator(*t, spectrum_new());

    MeasurementPtr whole(new Measurement(*t));
    measurement_add_accumulator(*whole, spectrum_new());  // a copy has none; the taken record drops its own
    // The pointer is kept to prove the adopted measurement keeps this very record rather than a
    // copy.
    SpectrumRecord* second = whole->spectra[1];
    Measurement* copied = c.create_measurement(t.get(), MeasurementKind::Sample, nullptr);
    // whole is moved in, so ownership passes to the collections. The copy is made first, from t,
    // to serve as the reference.
    Measurement* taken = c.adopt_measurement(std::move(whole), MeasurementKind::Sample, nullptr);
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->spectra[1], second);  // taken over, not copied
    EXPECT_EQ(taken->accumulator_count(), 0);
    EXPECT_EQ(taken->header.modified, 0);
    EXPECT_EQ(taken->header.created, 1234);
    ASSERT_EQ(taken->spectrum_count(), copied->spectrum_count());
    for (int i = 0; i < taken->spectrum_count(); ++i) {
        const SpectrumRecord &a = *taken->spectra[i], &b = *copied->spectra[i];
        EXPECT_EQ(a.header.owner, taken);
        EXPECT_EQ(name_of(a.header), name_of(b.header)) << i;
        EXPECT_EQ(a.point_count, b.point_count) << i;
        EXPECT_EQ(a.display_colour, b.display_colour) << i;
        EXPECT_EQ(a.header.selected, 0) << i;
        EXPECT_NE(a.header.created, 0) << i;
        EXPECT_EQ(a.spline_valid, b.spline_valid) << i;
        for (int k = 0; k < 31; ++k)
            EXPECT_EQ(a.values[k], b.values[k]) << i << " " << k;
    }
    // The spectrum whose name was cleared is named by its place: index 1 gives "2".
    EXPECT_EQ(name_of(taken->spectra[1]->header), u"2");
    ASSERT_EQ(taken->recipe_count(), 1);
    // The recipe's substrate now points at the taken measurement's own third spectrum.
    EXPECT_EQ(taken->recipes[0]->substrate, taken->spectra[2]);
    EXPECT_EQ(taken->recipes[0]->header.owner, taken);
    expect_tree_matches(tree);
    ASSERT_TRUE(c.delete_node(&taken->header));
    expect_tree_matches(tree);
}

TEST_F(CollectionsTest, CapacitiesHoldOnEveryPathAndTheLogSaysWhatWasDropped)
{
    ScopedLogCapture log;
    // The template is filled to both limits, so the copy must fit exactly, with complete set true
    // and nothing logged.
    MeasurementPtr full = scratch(u"Full", kMaxSpectra);
    for (int i = 0; i < kMaxRecipes; ++i)
        ASSERT_NE(measurement_add_recipe(*full, recipe_new()), nullptr);

    bool complete = false;
    Measurement* m = c.create_measurement(full.get(), MeasurementKind::Sample, nullptr, &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(m->spectrum_count(), kMaxSpectra);
    EXPECT_EQ(m->recipe_count(), kMaxRecipes);
    EXPECT_EQ(log.text(), "");

    SpectrumRecord* last = m->spectra[kMaxSpectra - 1];
    // At the limit, adding returns null and leaves the last spectrum in place. The log names the
    // measurement and the count it already holds.
    EXPECT_EQ(c.add_spectrum(*m, 0, nullptr), nullptr);
    EXPECT_EQ(m->spectra[kMaxSpectra - 1], last);
    EXPECT_TRUE(log.contains("spectrum '' not added to 'Full': 64 spectra already")) << log.text();
    // The recipe limit is refused the same way and logged, and the count stays at kMaxRecipes.
    EXPECT_EQ(c.add_recipe(*m, nullptr), nullptr);
    EXPECT_EQ(m->recipe_count(), kMaxRecipes);
    EXPECT_TRUE(log.contains("'Full' holds 32 recipes, recipe '' not added")) << log.text();

    // Moved to the standards whole.
    c.selection_add(m->spectra[3]);
    // Selecting one spectrum moves its whole measurement. All spectra and recipes arrive, and the
    // samples list ends empty.
    Measurement* moved = c.move_to_standards();
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->spectrum_count(), kMaxSpectra);
    EXPECT_EQ(moved->recipe_count(), kMaxRecipes);
    EXPECT_TRUE(c.samples().empty());
    expect_tree_matches(tree);
}

TEST_F(CollectionsTest, DeletingLeavesNoReferenceBehind)
{
    // nested_samples is read when a sample is created. Nested is placed under Std, and Flat, made
    // with the setting off, under the samples root.
    settings().nested_samples = 1;
    Measurement* std_ = standard(u"Std", 2);
    Measurement* nested = sample(u"Nested", std_, 2);
    Measurement* plain = sample(u"Plain");
    settings().nested_samples = 0;
    Measurement* flat = sample(u"Flat", std_);
    ASSERT_EQ(c.parent_of(*nested), &std_->header);
    ASSERT_EQ(c.parent_of(*flat), &c.samples_root());
    // The recipe is both selected and open in the dialog, so deleting its standard must clear
    // both.
    Recipe* r = c.add_recipe(*std_, nullptr);
    c.recipe_selection_add(r);
    recipe_dialog_open(r);

    c.select_spectrum(std_->spectra[1], {});
    c.select_spectrum(nested->spectra[1], {});
    c.select_spectrum(plain->spectra[0], {.ctrl = true});
    // Leaves Std as the last match, and open_run sets Std as the run in progress. Deleting Std
    // must reset both.
    c.find_by_name(u"std");
    c.open_run(std_);
    ASSERT_EQ(c.current_standard(), std_->spectra[0]);  // "Select standard" picked the first
    ASSERT_EQ(c.last_match(), std_);
    ASSERT_EQ(selected(), (std::vector<const SpectrumRecord*>{nested->spectra[1], plain->spectra[0]}));
    expect_tree_matches(tree);

    // The standard goes: its samples lose their link and the nested one leaves its item.
    nested->header.modified = flat->header.modified = 0;
    ASSERT_TRUE(c.delete_node(&std_->header));
    EXPECT_EQ(nested->linked_standard, nullptr);
    EXPECT_EQ(flat->linked_standard, nullptr);
    EXPECT_EQ(nested->header.modified, 1);
    EXPECT_EQ(flat->header.modified, 1);
    EXPECT_EQ(c.parent_of(*nested), &c.samples_root());
    EXPECT_EQ(c.current_standard(), nullptr);
    EXPECT_EQ(colour_selections().current_standard, nullptr);
    EXPECT_EQ(c.last_match(), nullptr);
    EXPECT_EQ(c.in_progress(), nullptr);
    EXPECT_TRUE(c.recipe_selection().empty());
    EXPECT_EQ(recipe_dialog_recipe(), nullptr);
    expect_tree_matches(tree);

    // A sample spectrum that is current and selected, deleted alone and through its measurement.
    c.set_current_sample(nested->spectra[1]);
    ASSERT_TRUE(c.delete_node(&nested->spectra[1]->header));
    EXPECT_EQ(c.current_sample(), nullptr);
    EXPECT_EQ(selected(), std::vector<const SpectrumRecord*>{plain->spectra[0]});
    EXPECT_EQ(nested->spectrum_count(), 1);
    c.select_spectrum(nested->spectra[0], {.ctrl = true});
    ASSERT_TRUE(c.delete_node(&nested->header));
    EXPECT_EQ(c.current_sample(), nullptr);
    EXPECT_EQ(selected(), std::vector<const SpectrumRecord*>{plain->spectra[0]});

    // A spectrum released behind the collections' back leaves the selection too.
    c.set_current_sample(plain->spectra[0]);
    // The spectrum is released directly, not through the collections. The selection and current
    // sample must still drop it.
    spectrum_remove(plain->spectra[0]);
    EXPECT_TRUE(c.selection().empty());
    EXPECT_EQ(c.current_sample(), nullptr);
    // Building clipboard text afterwards still works, and the header line is unchanged.
    EXPECT_EQ(c.clipboard_text(*flat->spectra[0]).substr(0, 9), u"λ,нм;R,%\r");
    expect_tree_matches(tree);
}

TEST_F(CollectionsTest, DeletingTheCurrentStandardSpectrumClearsItsMeasurementsBoldState)
{
    Measurement* s = standard(u"Std", 2);
    // A plain click on a standard's spectrum makes it current, which makes its measurement bold.
    c.select_spectrum(s->spectra[1], {});
    ASSERT_TRUE(tree.item(s->header).bold);
    ASSERT_TRUE(c.delete_node(&s->spectra[1]->header));
    EXPECT_EQ(c.current_standard(), nullptr);
    EXPECT_FALSE(tree.item(s->header).bold);
    // The measurement's image falls back to Plain once it holds no current standard.
    EXPECT_EQ(tree.item(s->header).image, ItemImage::Plain);
    expect_tree_matches(tree);
}

TEST_F(CollectionsTest, LinkingTogglesAndNestsAndRefusesWhatCannotBeLinked)
{
    Measurement* a = standard(u"A");
    Measurement* b = standard(u"B");
    Measurement* s = sample(u"S", nullptr, 2);
    // Each step sets the nesting setting, makes that standard's first spectrum current with S's
    // first spectrum, then links. The same standard twice unlinks, and a different one re-links.
    // With nesting on, S is placed under its standard. With nesting off, S stays under the samples
    // root even when linked.
    const struct {
        Measurement* standard;
        int nested;
        LinkResult result;
        Measurement* linked;
        const NodeHeader* parent;
    } steps[] = {
        {a, 1, LinkResult::Linked, a, &a->header},
        {b, 1, LinkResult::Linked, b, &b->header},          // re-linked: moves along
        {b, 0, LinkResult::Unlinked, nullptr, &c.samples_root()},
        {a, 0, LinkResult::Linked, a, &c.samples_root()},
        {a, 1, LinkResult::Unlinked, nullptr, &c.samples_root()},
    };
    for (const auto& step : steps) {
        settings().nested_samples = step.nested;
        c.set_current_standard(step.standard->spectra[0]);
        c.set_current_sample(s->spectra[0]);
        const std::u16string_view text = c.link_command_text();
        // The menu text predicts the result: "Отвязать от эталона" exactly when the link is
        // removed.
        EXPECT_EQ(text, step.result == LinkResult::Unlinked ? u"Отвязать от эталона" : u"Привязать к эталону");
        EXPECT_EQ(c.link_current(), step.result);
        EXPECT_EQ(s->linked_standard, step.linked);
        EXPECT_EQ(c.parent_of(*s), step.parent);
        expect_tree_matches(tree);
    }
    EXPECT_TRUE(c.modified());
    EXPECT_EQ(tree.title, "Tintrack *");

    // Refused: nothing current, the same spectrum, a sample spectrum used as standard.
    c.set_current_sample(nullptr);
    EXPECT_EQ(c.link_current(), LinkResult::Refused);
    c.set_current_sample(s->spectra[0]);
    c.set_current_standard(s->spectra[0]);
    EXPECT_EQ(c.link_current(), LinkResult::Refused);
    // A spectrum of a sample cannot serve as the standard to link to, so the request is refused.
    c.set_current_standard(s->spectra[1]);
    EXPECT_EQ(c.link_current(), LinkResult::Refused);
    EXPECT_EQ(s->linked_standard, nullptr);
}

TEST_F(CollectionsTest, ClicksOnSampleSpectraSelectAsTheKeysSay)
{
    Measurement* s[5];
    for (int i = 0; i < 5; ++i)
        s[i] = sample(u"S" + std::u16string(1, char16_t(u'1' + i)), nullptr, 2);
    auto first = [&](std::initializer_list<int> which) {
        std::vector<const SpectrumRecord*> out;
        for (int i : which)
            out.push_back(s[i]->spectra[0]);
        return out;
    };
    // Shift selects the span from the last clicked sample to this one in list order. From S4 back
    // to S1 it appends S1 and keeps S2 to S4. Ctrl toggles one spectrum. With add_to_sel set, a
    // plain click toggles as Ctrl would. A plain click otherwise replaces the selection. Every
    // click makes the clicked spectrum the current sample.
    const struct {
        int sample;
        ClickKeys keys;
        int add_to_sel;
        std::vector<const SpectrumRecord*> selection;
    } clicks[] = {
        {1, {}, 0, first({1})},
        {3, {.shift = true}, 0, first({1, 2, 3})},
        {0, {.shift = true}, 0, first({1, 2, 3, 0})},  // from S4 back to S1, already selected kept
        {2, {.ctrl = true}, 0, first({1, 3, 0})},      // toggled out
        {2, {}, 1, first({1, 3, 0, 2})},               // "Add to sel" toggles without Ctrl
        {4, {}, 0, first({4})},
    };
    for (const auto& click : clicks) {
        settings().add_to_sel = click.add_to_sel;
        c.click(&s[click.sample]->spectra[0]->header, click.keys);
        EXPECT_EQ(selected(), click.selection) << "click on S" << click.sample + 1;
        EXPECT_EQ(c.current_sample(), s[click.sample]->spectra[0]);
        expect_tree_matches(tree);
    }
    // Clicking S3's spectrum expanded its measurement's item.
    EXPECT_TRUE(tree.item(s[2]->header).expanded);
    EXPECT_EQ(tree.item(c.selection().front()->header).image, ItemImage::Selected);
    EXPECT_TRUE(tree.swatch.has_value());
}

TEST_F(CollectionsTest, ASampleSpectrumPicksItsStandardsSpectrumOfTheSameGeometry)
{
    // The standard's spectra are SPIN, ANGLE at 15, ANGLE at 45 and SPEX.
    MeasurementPtr t = scratch(u"Std", 4, {TT_GEOMETRY_SPIN, TT_GEOMETRY_ANGLE, TT_GEOMETRY_ANGLE, TT_GEOMETRY_SPEX});
    t->spectra[1]->angle = 15;
    t->spectra[2]->angle = 45;
    Measurement* std_ = c.create_measurement(t.get(), MeasurementKind::Standard, nullptr);
    const struct {
        int geometry;
        double angle;
        int select_standard;
        // Traced: SPEX picks index 3, and ANGLE at 45 picks index 2. ANGLE at 45 + 1e-9 matches no
        // angle and falls back to the first spectrum. TEXT matches no geometry and also takes the
        // first. With select_standard off, nothing is made current.
        int expected;  // index of the standard's spectrum made current, -1: none
    } cases[] = {
        {TT_GEOMETRY_SPEX, 0, 1, 3},
        {TT_GEOMETRY_ANGLE, 45, 1, 2},
        {TT_GEOMETRY_ANGLE, 45 + 1e-9, 1, 0},  // no angle within 2.22e-16: the first
        {TT_GEOMETRY_TEXT, 0, 1, 0},
        {TT_GEOMETRY_SPEX, 0, 0, -1},
    };
    for (const auto& k : cases) {
        // Cleared each time, so only the click can set the current standard.
        c.set_current_standard(nullptr);
        settings().select_standard = k.select_standard;
        // A new sample is linked to Std in each case, so the click looks up its standard.
        Measurement* s = sample(u"S", std_);
        s->spectra[0]->geometry = k.geometry;
        s->spectra[0]->angle = k.angle;
        c.click(&s->spectra[0]->header, {});
        EXPECT_EQ(c.current_standard(), k.expected < 0 ? nullptr : std_->spectra[k.expected])
            << "geometry " << k.geometry << " angle " << k.angle;
    }
    expect_tree_matches(tree);
}

TEST_F(CollectionsTest, StandardSpectraToggleAsCurrentAndSelectTheirSamples)
{
    Measurement* a = standard(u"A", 2);
    Measurement* other = standard(u"B");
    Measurement* s1 = sample(u"S1", a);
    Measurement* s2 = sample(u"S2", other);
    Measurement* s3 = sample(u"S3", a);
    // S2's spectrum becomes the selection before any standard is clicked.
    c.click(&s2->spectra[0]->header, {});

    c.click(&a->spectra[1]->header, {});
    EXPECT_EQ(c.current_standard(), a->spectra[1]);
    EXPECT_EQ(selected(), std::vector<const SpectrumRecord*>{s2->spectra[0]});  // "Select samples" off
    EXPECT_EQ(tree.item(a->header).image, ItemImage::CurrentStandard);
    // Clicking the current standard spectrum again unsets it.
    c.click(&a->spectra[1]->header, {});
    EXPECT_EQ(c.current_standard(), nullptr);

    settings().select_samples = 1;
    c.click(&a->spectra[0]->header, {});
    EXPECT_EQ(c.current_standard(), a->spectra[0]);
    // With select_samples on, the samples linked to A are selected in list order, and the last
    // one, S3, becomes the current sample.
    EXPECT_EQ(selected(), (std::vector<const SpectrumRecord*>{s1->spectra[0], s3->spectra[0]}));
    EXPECT_EQ(c.current_sample(), s3->spectra[0]);
    expect_tree_matches(tree);

    // Roots: a click makes a root active, any other item the samples root.
    c.click(&c.standards_root(), {});
    EXPECT_EQ(&c.active_root(), &c.standards_root());
    expect_tree_matches(tree);
    c.click(&s1->header, {});
    EXPECT_EQ(&c.active_root(), &c.samples_root());
    expect_tree_matches(tree);
}

TEST_F(CollectionsTest, UseAsStandardTogglesASampleSpectrum)
{
    Measurement* s = sample(u"S", nullptr, 2);
    Measurement* std_ = standard(u"Std");
    // Refused for a spectrum that already belongs to a standard.
    EXPECT_FALSE(c.use_as_standard(std_->spectra[0]));
    EXPECT_EQ(c.use_as_standard_text(*s->spectra[1]), u"Использовать как эталон");
    EXPECT_TRUE(c.use_as_standard(s->spectra[1]));
    EXPECT_EQ(c.current_standard(), s->spectra[1]);
    // With no current sample, toggling on also made this spectrum the current sample.
    EXPECT_EQ(c.current_sample(), s->spectra[1]);  // there was none
    EXPECT_EQ(c.use_as_standard_text(*s->spectra[1]), u"Не использовать как эталон");
    EXPECT_EQ(tree.item(s->spectra[1]->header).image, ItemImage::CurrentStandard);
    EXPECT_TRUE(tree.item(s->header).bold);
    expect_tree_matches(tree);

    c.set_current_sample(s->spectra[0]);
    // The second call toggles it off. The current sample set in between stays.
    EXPECT_TRUE(c.use_as_standard(s->spectra[1]));
    EXPECT_EQ(c.current_standard(), nullptr);
    EXPECT_EQ(c.current_sample(), s->spectra[0]);
    EXPECT_FALSE(tree.item(s->header).bold);
    expect_tree_matches(tree);
}

// The order the standards must end in: repeated exchange of neighbours, a pair swapped only when
// the first compares greater, then one step back.
std::vector<Measurement*> neighbour_exchange_sort(std::vector<Measurement*> v)
{
    size_t i = 0;
    // Stepping back after a swap compares the moved name with its new predecessor. Equal names
    // (compare 0) are never swapped, so their order is kept. Traced on [C, B, A]: swap to [B, C,
    // A], i stays 0; B<C so i=1; swap to [B, A, C], i=0; swap to [A, B, C], then i climbs to the
    // end.
    while (i + 1 < v.size()) {
        if (natural_compare(name_view(v[i]->header.name), name_view(v[i + 1]->header.name)) > 0) {
            std::swap(v[i], v[i + 1]);
            if (i > 0)
                --i;
        } else {
            ++i;
        }
    }
    return v;
}

TEST_F(CollectionsTest, SortingGivesExactlyTheNeighbourExchangeOrder)
{
    // Names from a small alphabet with digit runs (leading zeros included), so that many compare
    // equal ("F01" and "F1") and equal names must keep their order.
    std::mt19937 random(20240611);
    // Every part can combine with the others, so names such as "F01" and "F1" occur, which compare
    // equal under natural comparison.
    const std::u16string parts[] = {u"F", u"f", u"Red ", u"0", u"1", u"01", u"2", u"10", u"007", u" ", u"-", u"Ж"};
    for (int round = 0; round < 20; ++round) {
        // Clears the collections before each round, so each round starts from an empty list.
        c.reset();
        // n is 1..120 standards, with names of 1..4 parts each.
        const int n = 1 + static_cast<int>(random() % 120);
        for (int i = 0; i < n; ++i) {
            std::u16string name;
            const int len = 1 + static_cast<int>(random() % 4);
            for (int k = 0; k < len; ++k)
                name += parts[random() % std::size(parts)];
            // Standards of one name are made by renaming: creating would find the first.
            Measurement* m = c.create_measurement(nullptr, MeasurementKind::Standard, nullptr);
            c.rename(&m->header, name);
        }
        const std::vector<Measurement*> before(c.standards().begin(), c.standards().end());
        const std::vector<Measurement*> expected = neighbour_exchange_sort(before);
        c.sort_standards();
        EXPECT_EQ(std::vector<Measurement*>(c.standards().begin(), c.standards().end()), expected) << "round " << round;
        // A list in order stays as it is, and one more standard still finds its place.
        Measurement* late = c.create_measurement(nullptr, MeasurementKind::Standard, nullptr);
        c.rename(&late->header, parts[random() % std::size(parts)]);
        const std::vector<Measurement*> again(c.standards().begin(), c.standards().end());
        c.sort_standards();
        EXPECT_EQ(std::vector<Measurement*>(c.standards().begin(), c.standards().end()), neighbour_exchange_sort(again))
            << "round " << round;
    }
    // A mirror attached only now is first shown the whole tree, then the sort is announced to it.
    // The end state must still match.
    TreeMirror fresh;
    c.set_observer(&fresh);
    c.sort_standards();
    expect_tree_matches(fresh);
    c.set_observer(nullptr);
}

TEST_F(CollectionsTest, FindByNameWalksStandardsThenSamplesAndForgetsOnFailure)
{
    Measurement* red1 = standard(u"Red 1");
    // This standard has no spectra, so no spectrum is selected in the tree when it is found.
    Measurement* red2 = standard(u"RED 2", 0);
    Measurement* blue = standard(u"Blue");
    Measurement* sRed = sample(u"red sample");
    Measurement* sRed2 = sample(u"Red sample");
    (void)blue;
    // Each search for the same text resumes after the last match: standards by case-insensitive
    // containment, then samples by exact case. When nothing is left it returns null and forgets,
    // so the next search starts from the top. Forgetting first restarts the search.
    const struct {
        std::u16string_view text;
        bool forget_first;
        Measurement* found;
    } steps[] = {
        {u"red", false, red1},       // standards ignore case
        {u"red", false, red2},
        {u"red", false, sRed},       // then samples, exactly
        {u"red", false, nullptr},    // the samples are exhausted: not found, forgotten
        {u"red", false, red1},       // from the top again
        {u"Red s", true, sRed2},     // edited text: from the top, no standard holds it
        {u"zzz", false, nullptr},
    };
    int failures = 0;
    for (const auto& step : steps) {
        if (step.forget_first)
            c.forget_last_match();
        EXPECT_EQ(c.find_by_name(step.text), step.found);
        EXPECT_EQ(c.last_match(), step.found);
        failures += step.found == nullptr;
        // When a found measurement has spectra, its first spectrum is selected in the tree.
        if (step.found && step.found->spectrum_count() > 0) {
            EXPECT_EQ(tree.selected, &step.found->spectra[0]->header);
        }
    }
    // Two of the seven steps find nothing: the exhausted search and "zzz".
    EXPECT_EQ(failures, 2);
    EXPECT_TRUE(host.boxes().empty());  // the caller tells the operator

    // Finding the current standard keeps it current.
    c.set_current_standard(red1->spectra[0]);
    c.find_by_name(u"Red 1");
    EXPECT_EQ(c.current_standard(), red1->spectra[0]);
}

TEST_F(CollectionsTest, ClipboardTextListsTheSelectionAndTheClickedSpectrumInPercent)
{
    // The grid 400..420 by 10 has three points.
    MeasurementPtr t = make_measurement(400, 420, 10);
    SpectrumRecord* a = spectrum_add(*t, -1, nullptr);
    SpectrumRecord* b = spectrum_add(*t, -1, nullptr);
    // Values print as percentages with two decimals: 0.12345 gives 12.35, -0.005 gives -0.50 and
    // 0.999949 gives 99.99. The selected spectrum (b) comes first and the clicked one (a) last.
    const double av[] = {0.5, 0.12345, 1.0}, bv[] = {0.0, -0.005, 0.999949};
    for (int k = 0; k < 3; ++k)
        a->values[k] = av[k], b->values[k] = bv[k];
    a->point_count = b->point_count = 3;
    Measurement* m = c.create_measurement(t.get(), MeasurementKind::Sample, nullptr);
    c.select_spectrum(m->spectra[1], {});
    EXPECT_EQ(c.clipboard_text(*m->spectra[0]),
              u"λ,нм;R,%\r\n"
              u"400;  0.00; 50.00\r\n"
              u"410; -0.50; 12.35\r\n"  // copied onto its own grid, a negative value stays
              u"420; 99.99; 100.00\r\n");
    // Clicked inside the selection: no second column for it.
    EXPECT_EQ(c.clipboard_text(*m->spectra[1]).size(), std::u16string(u"λ,нм;R,%\r\n400;  0.00\r\n").size() + 2 * 12);
}

TEST_F(CollectionsTest, ClipboardTextStopsAtTheClipboardLimit)
{
    ScopedLogCapture log;
    // Each spectrum on the grid 1..1024 by 1 has 1024 points. All kMaxSpectra selected columns are
    // far longer than the clipboard limit, so the text must be cut.
    MeasurementPtr t = make_measurement(1, 1024, 1);
    for (int i = 0; i < kMaxSpectra; ++i) {
        SpectrumRecord* s = spectrum_add(*t, -1, nullptr);
        s->point_count = 1024;
    }
    Measurement* m = c.create_measurement(t.get(), MeasurementKind::Sample, nullptr);
    for (int i = 0; i < kMaxSpectra; ++i)
        c.selection_add(m->spectra[i]);
    const std::u16string text = c.clipboard_text(*m->spectra[0]);
    EXPECT_LT(text.size(), 65536u);
    // The cut falls after a whole line, so the text still ends in "\r\n". The log records the cut.
    EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");
    EXPECT_TRUE(log.contains("spectra text cut at")) << log.text();
}

TEST_F(CollectionsTest, MoveToStandardsAndCopyToSamples)
{
    Measurement* existing = standard(u"Beta");
    Measurement* alpha = sample(u"Alpha", nullptr, 2);
    Measurement* beta = sample(u"Beta", nullptr, 3);
    Measurement* gamma = sample(u"Gamma");
    // Selecting spectra of Beta and Alpha marks those two samples for the move. Gamma stays a
    // sample.
    c.select_spectrum(beta->spectra[0], {});
    c.select_spectrum(alpha->spectra[1], {.ctrl = true});
    c.open_run(gamma);

    Measurement* last = c.move_to_standards();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(names(c.standards()), (std::vector<std::u16string>{u"Alpha", u"Beta"}));
    EXPECT_EQ(names(c.samples()), std::vector<std::u16string>{u"Gamma"});
    // The sample named Beta goes to the existing standard of that name. Its three spectra are not
    // added to it.
    EXPECT_EQ(c.find_standard(u"Beta"), existing);
    EXPECT_EQ(existing->spectrum_count(), 1);  // the sample of that name went without being copied
    EXPECT_EQ(last->spectrum_count(), 2);
    // The last measurement moved, Alpha with its two spectra, is returned and selected in the
    // tree.
    EXPECT_EQ(tree.selected, &last->header);
    EXPECT_TRUE(c.selection().empty());
    EXPECT_EQ(c.in_progress(), nullptr);
    EXPECT_TRUE(c.modified());
    expect_tree_matches(tree);

    // With nesting on, the copy is placed under the standard it is linked to.
    settings().nested_samples = 1;
    Measurement* copy = c.copy_to_samples(last);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->header.kind, MeasurementKind::Sample);
    EXPECT_EQ(name_of(copy->header), u"Alpha");
    EXPECT_EQ(copy->linked_standard, last);
    EXPECT_EQ(copy->spectrum_count(), 2);
    EXPECT_EQ(c.parent_of(*copy), &last->header);
    EXPECT_EQ(tree.selected, &copy->header);
    expect_tree_matches(tree);
}

TEST_F(CollectionsTest, ClearAllLeavesTwoEmptyRootsAndNoDatabase)
{
    // colorant_db_get gives a database here, so clearing must remove one that exists.
    ASSERT_NE(colorant_db_get(), nullptr);
    Measurement* std_ = standard(u"Std");
    Measurement* s = sample(u"S", std_);
    c.click(&std_->spectra[0]->header, {});
    c.click(&s->spectra[0]->header, {});
    c.click(&c.standards_root(), {});
    c.mark_modified();
    // Sets a run in progress and a modified state, both of which clearing must reset.
    c.open_run(s);
    expect_tree_matches(tree);

    c.clear_all();
    EXPECT_TRUE(c.standards().empty());
    EXPECT_TRUE(c.samples().empty());
    EXPECT_TRUE(c.selection().empty());
    EXPECT_EQ(colorant_db(), nullptr);
    EXPECT_EQ(c.current_standard(), nullptr);
    EXPECT_EQ(c.current_sample(), nullptr);
    EXPECT_EQ(c.in_progress(), nullptr);
    EXPECT_EQ(&c.active_root(), &c.samples_root());
    EXPECT_FALSE(c.modified());
    EXPECT_EQ(tree.title, "Tintrack");
    // Only the two empty roots remain in the mirror, and the title drops the modified mark.
    EXPECT_EQ(tree.size(), 2u);
    expect_tree_matches(tree);
    // The counters go on.
    EXPECT_EQ(name_of(c.create_measurement(nullptr, MeasurementKind::Sample, nullptr)->header), u"Образец 2");
}

TEST_F(CollectionsTest, ADatabaseInUseIsNotDeleted)
{
    ColorantDatabase* db = colorant_db_get();
    EXPECT_TRUE(tree.shown(db->header));
    // A colorant is added to this database without a template. The recipe component below gives it
    // one use.
    Colorant* w = colorant_db_find_or_add(db, nullptr, false);
    Measurement* s = sample(u"S");
    Recipe* r = c.add_recipe(*s, nullptr);
    recipe_add_component(*r, w, nullptr);
    // Refused while a recipe uses one of its colorants. Once the recipe is deleted, the use count
    // is 0 and deletion succeeds.
    EXPECT_FALSE(c.delete_node(&db->header));
    EXPECT_EQ(colorant_db(), db);
    ASSERT_TRUE(c.delete_node(&r->header));
    EXPECT_EQ(w->use_count, 0);
    EXPECT_TRUE(c.delete_node(&db->header));
    EXPECT_EQ(colorant_db(), nullptr);
    expect_tree_matches(tree);
}

TEST_F(CollectionsTest, AnObserverSetLaterIsShownTheWholeTree)
{
    // With no observer, nothing is announced, so no item exists for A (tree_item stays 0).
    c.set_observer(nullptr);
    settings().nested_samples = 1;
    colorant_db_get();
    Measurement* a = standard(u"A", 2);
    Measurement* nested = sample(u"N", a);
    sample(u"Plain", nullptr, 3);
    c.add_recipe(*a, nullptr);
    c.click(&a->spectra[1]->header, {});
    c.click(&nested->spectra[0]->header, {});
    c.mark_modified();
    EXPECT_EQ(a->header.tree_item, 0u);

    TreeMirror late;
    c.set_observer(&late);
    // 2 roots + 1 database + A with 2 spectra and a recipe (4) + N with its spectrum (2) + Plain
    // with 3 spectra (4) = 13 items.
    EXPECT_EQ(late.size(), 2u + 1 + (1 + 2 + 1) + (1 + 1) + (1 + 3));  // roots, database, A, N, Plain
    expect_tree_matches(late);
    EXPECT_EQ(late.item(a->spectra[0]->header).image, ItemImage::CurrentStandard);
    c.set_observer(nullptr);
}

} // namespace
