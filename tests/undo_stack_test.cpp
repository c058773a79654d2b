// Undoing deletions, moves and links of measurements: the tree, the lists, the links, the spectra,
// the selections and the current spectra come back as they were, newest step first.
#include "base/encoding.h"
#include "base/settings.h"
#include "collections/collections.h"
#include "collections/undo_stack.h"
#include "process_state.h"
#include "recipe/colorant_db.h"
#include "recipe/recipe.h"
#include "record_fixture.h"
#include "tree_mirror.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string name_of(const NodeHeader& h)
{
    return utf16_to_utf8(name_view(h.name));
}

// Everything undo has to give back, as text: the tree as its observer built it (items, order,
// bold states, images), the lists with links, places, spectra and recipes, the selections, the
// current spectra and the title.
std::string describe(const Collections& c, const TreeMirror& tree)
{
    std::string out;
    std::function<void(const NodeHeader*, int)> item = [&](const NodeHeader* parent, int depth) {
        for (const NodeHeader* n : tree.children(parent)) {
            const TreeMirror::Item& it = tree.item(*n);
            out += std::string(static_cast<size_t>(depth) * 2, ' ') + name_of(*n) + (it.bold ? " bold" : "") + " image " +
                   std::to_string(static_cast<int>(it.image)) + "\n";
            item(n, depth + 1);
        }
    };
    item(nullptr, 0);
    auto measurement = [&](const Measurement* m) {
        out += name_of(m->header) + " under " + name_of(*c.parent_of(*m)) + " linked " +
               (m->linked_standard ? name_of(m->linked_standard->header) : "-") + " modified " +
               std::to_string(m->header.modified) + "\n";
        for (int i = 0; i < m->spectrum_count(); ++i) {
            const SpectrumRecord* s = m->spectra[i];
            out += "  " + name_of(s->header) + " points " + std::to_string(s->point_count) + " geometry " +
                   std::to_string(s->geometry);
            for (int k = 0; k < s->point_count; k += 10)
                out += " " + std::to_string(s->values[k]);
            out += s->header.owner == m ? "\n" : " WRONG OWNER\n";
        }
        for (int j = 0; j < m->recipe_count(); ++j) {
            const Recipe* r = m->recipes[j];
            out += "  recipe " + name_of(r->header) + " components " + std::to_string(r->component_count) +
                   " substrate " + (r->substrate ? name_of(r->substrate->header) : "-") + "\n";
        }
    };
    out += "standards:\n";
    for (const Measurement* m : c.standards())
        measurement(m);
    out += "samples:\n";
    for (const Measurement* m : c.samples())
        measurement(m);
    out += "selection:";
    for (const SpectrumRecord* s : c.selection())
        out += " " + name_of(s->header.owner->header) + "/" + name_of(s->header);
    out += "\nrecipes selected:";
    for (const Recipe* r : c.recipe_selection())
        out += " " + name_of(r->header.owner->header) + "/" + name_of(r->header);
    auto spectrum = [](const SpectrumRecord* s) {
        return s ? name_of(s->header.owner->header) + "/" + name_of(s->header) : std::string("-");
    };
    out += "\ncurrent standard " + spectrum(c.current_standard()) + ", sample " + spectrum(c.current_sample());
    out += "\n" + c.title() + "\n";
    return out;
}

MeasurementPtr scratch(std::u16string_view name, int spectra, double base)
{
    MeasurementPtr m = make_measurement(400, 700, 10);
    set_name(m->header.name, name);
    for (int i = 0; i < spectra; ++i) {
        SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
        s->point_count = 31;
        s->geometry = i;
        for (int k = 0; k < 31; ++k)
            s->values[k] = base + 0.01 * i + 0.001 * k;
    }
    return m;
}

class UndoStackTest : public ::testing::Test {
protected:
    void SetUp() override { c.set_observer(&tree); }
    void TearDown() override { c.set_observer(nullptr); }

    Measurement* add(MeasurementKind kind, std::u16string_view name, Measurement* linked = nullptr, int spectra = 2)
    {
        MeasurementPtr t = scratch(name, spectra, 0.1 + 0.05 * static_cast<double>(++made_));
        return c.create_measurement(t.get(), kind, linked);
    }
    Measurement* find(std::u16string_view name) const
    {
        for (Measurement* m : c.standards())
            if (name_view(m->header.name) == name)
                return m;
        for (Measurement* m : c.samples())
            if (name_view(m->header.name) == name)
                return m;
        return nullptr;
    }

    // Standards Z (unsorted first) and A; samples a1, a2 nested under A, loose (no link), b1 linked
    // to Z but not nested, a3 nested under A again. A recipe on a2 with its second spectrum as
    // substrate. Selected: a2's spectra and loose's first, a2's recipe; A/2 is the current
    // standard, a2/1 the current sample.
    void build()
    {
        Measurement* z = add(MeasurementKind::Standard, u"Z");
        Measurement* a = add(MeasurementKind::Standard, u"A", nullptr, 3);
        settings().nested_samples = 1;
        add(MeasurementKind::Sample, u"a1", a);
        Measurement* a2 = add(MeasurementKind::Sample, u"a2", a);
        Measurement* loose = add(MeasurementKind::Sample, u"loose");
        settings().nested_samples = 0;
        add(MeasurementKind::Sample, u"b1", z);
        settings().nested_samples = 1;
        add(MeasurementKind::Sample, u"a3", a);

        Colorant white = colorant_template();
        set_name(white.name, u"White");
        Colorant* w = colorant_db_find_or_add(nullptr, &white, true);
        Recipe* r = c.add_recipe(*a2, nullptr);
        ASSERT_NE(recipe_add_component(*r, w, nullptr), nullptr);
        r->substrate = a2->spectra[1];

        c.select_spectrum(a2->spectra[0], {});
        c.select_spectrum(loose->spectra[0], {.ctrl = true});
        c.select_spectrum(a2->spectra[1], {.ctrl = true});
        c.select_spectrum(a2->spectra[0], {.ctrl = true});  // off and on again: last in the list
        c.select_spectrum(a2->spectra[0], {.ctrl = true});
        c.recipe_selection_add(r);
        c.set_current_standard(a->spectra[1]);
        c.set_current_sample(a2->spectra[0]);
        c.mark_modified();
    }

    ScopedCollections guard;
    ScopedRecordingHost host;
    TreeMirror tree;
    Collections& c = collections();
    UndoStack& undo = collections().undo();
    int made_ = 0;
};

TEST_F(UndoStackTest, EachDeletionUndoneGivesBackTheSameTree)
{
    struct Case {
        const char* what;
        std::u16string target;
        int spectrum;  // -1: the measurement itself
    };
    const Case cases[] = {
        {"standard with nested and linked samples, holding the current standard", u"A", -1},
        {"first standard", u"Z", -1},
        {"nested sample with a recipe, the current sample", u"a2", -1},
        {"first nested sample", u"a1", -1},
        {"sample at the top level between others", u"loose", -1},
        {"linked sample that is not nested, last in its list", u"b1", -1},
        {"spectrum that is the current standard", u"A", 1},
        {"selected spectrum that is a recipe's substrate", u"a2", 1},
        {"first spectrum, selected and the current sample", u"a2", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.set_observer(nullptr);
        c.reset();
        tree = TreeMirror();
        c.set_observer(&tree);
        made_ = 0;
        build();
        const std::string before = describe(c, tree);
        Measurement* m = find(k.target);
        ASSERT_NE(m, nullptr);
        const NodeHeader* node = k.spectrum < 0 ? &m->header : &m->spectra[k.spectrum]->header;
        ASSERT_TRUE(undo.delete_node(node));
        EXPECT_NE(describe(c, tree), before);
        EXPECT_EQ(undo.size(), 1u);
        ASSERT_TRUE(undo.undo());
        EXPECT_EQ(describe(c, tree), before);
        EXPECT_FALSE(undo.can_undo());
        // The recipe's colorant has exactly its one use again.
        ASSERT_NE(colorant_db(), nullptr);
        EXPECT_EQ(colorant_db()->colorants[0]->use_count, 1);
    }
}

TEST_F(UndoStackTest, StepsAreUndoneNewestFirstAndEachGivesBackItsState)
{
    build();
    std::vector<std::string> states{describe(c, tree)};
    // The standard goes with its samples unlinked, then one of those samples, then a spectrum of
    // the other standard, then the sample's former standard's last sample.
    ASSERT_TRUE(undo.delete_node(&find(u"A")->header));
    states.push_back(describe(c, tree));
    ASSERT_TRUE(undo.delete_node(&find(u"a2")->header));
    states.push_back(describe(c, tree));
    ASSERT_TRUE(undo.delete_node(&find(u"Z")->spectra[0]->header));
    states.push_back(describe(c, tree));
    ASSERT_TRUE(undo.delete_node(&find(u"a3")->header));
    EXPECT_EQ(undo.size(), 4u);
    while (!states.empty()) {
        ASSERT_TRUE(undo.undo());
        EXPECT_EQ(describe(c, tree), states.back()) << "after undoing down to state " << states.size() - 1;
        states.pop_back();
    }
    // Nothing left: undo changes nothing.
    const std::string now = describe(c, tree);
    EXPECT_FALSE(undo.undo());
    EXPECT_EQ(describe(c, tree), now);
    // The samples are linked to the standard put back, not to its deleted original.
    Measurement* a = find(u"A");
    for (const char16_t* name : {u"a1", u"a2", u"a3"})
        EXPECT_EQ(find(name)->linked_standard, a);
}

TEST_F(UndoStackTest, OnlyTheNewestStepsAreKept)
{
    for (int i = 0; i <= static_cast<int>(UndoStack::kDepth); ++i)
        add(MeasurementKind::Sample, utf8_to_utf16("s" + std::to_string(i)), nullptr, 1);
    for (int i = 0; i <= static_cast<int>(UndoStack::kDepth); ++i)
        ASSERT_TRUE(undo.delete_node(&c.samples().front()->header));
    EXPECT_TRUE(c.samples().empty());
    EXPECT_EQ(undo.size(), UndoStack::kDepth);
    while (undo.undo()) {
    }
    // The first deletion is beyond the depth; every later one is back, in its order.
    std::vector<std::string> names;
    for (const Measurement* m : c.samples())
        names.push_back(name_of(m->header));
    std::vector<std::string> expected;
    for (int i = 1; i <= static_cast<int>(UndoStack::kDepth); ++i)
        expected.push_back("s" + std::to_string(i));
    EXPECT_EQ(names, expected);
}

TEST_F(UndoStackTest, MovingToTheStandardsIsUndoneWithTheStandardsOrder)
{
    build();
    // A standard of a moved sample's name exists already: that sample goes without a copy.
    add(MeasurementKind::Standard, u"loose");
    const std::string before = describe(c, tree);
    ASSERT_EQ(name_of(c.selection().front()->header.owner->header), "loose");  // the sample
    Measurement* last = undo.move_to_standards();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(c.standards().front(), find(u"A"));  // sorted
    EXPECT_EQ(c.samples().front(), find(u"a1"));
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(describe(c, tree), before);
    EXPECT_EQ(c.find_standard(u"a2"), nullptr);
}

TEST_F(UndoStackTest, LinkingAndUnlinkingAreUndoneToTheOldPlace)
{
    build();
    Measurement* z = find(u"Z");
    Measurement* a = find(u"A");
    struct Step {
        const char* what;
        Measurement* standard;
        const char16_t* sample;
        LinkResult result;
    };
    const Step steps[] = {
        {"nested sample unlinked from its standard", a, u"a2", LinkResult::Unlinked},
        {"nested sample linked to another standard", z, u"a1", LinkResult::Linked},
        {"top-level sample linked and nested", a, u"loose", LinkResult::Linked},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        c.set_current_standard(s.standard->spectra[0]);
        c.set_current_sample(find(s.sample)->spectra[0]);
        const std::string before = describe(c, tree);
        EXPECT_EQ(undo.link_current(), s.result);
        EXPECT_NE(describe(c, tree), before);
        ASSERT_TRUE(undo.undo());
        EXPECT_EQ(describe(c, tree), before);
    }
    // A refused link leaves no step.
    c.set_current_sample(nullptr);
    EXPECT_EQ(undo.link_current(), LinkResult::Refused);
    EXPECT_FALSE(undo.can_undo());
}

TEST_F(UndoStackTest, UndoMarksTheDocumentModified)
{
    build();
    ASSERT_TRUE(undo.delete_node(&find(u"b1")->header));
    c.clear_modified();  // saved after the deletion
    ASSERT_TRUE(undo.undo());
    EXPECT_TRUE(c.modified());
    EXPECT_EQ(tree.title, c.title());
}

TEST_F(UndoStackTest, WhatGoesElsewhereIsForgottenAndANewDocumentClearsTheSteps)
{
    build();
    ASSERT_TRUE(undo.delete_node(&find(u"A")->header));
    // A script deletes one of the samples the standard's step would link again, and a new
    // sample may take its memory.
    ASSERT_TRUE(c.delete_node(&find(u"a1")->header));
    add(MeasurementKind::Sample, u"new");
    ASSERT_TRUE(undo.undo());
    Measurement* a = find(u"A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(find(u"a2")->linked_standard, a);
    EXPECT_EQ(find(u"new")->linked_standard, nullptr);
    EXPECT_EQ(find(u"a1"), nullptr);

    // Steps holding a recipe copy: a new document drops them and the database can go.
    ASSERT_TRUE(undo.delete_node(&find(u"a2")->header));
    ASSERT_TRUE(undo.delete_node(&find(u"loose")->header));
    EXPECT_EQ(colorant_db()->colorants[0]->use_count, 1);  // the copy's
    c.clear_all();
    EXPECT_FALSE(undo.can_undo());
    EXPECT_EQ(colorant_db(), nullptr);
    EXPECT_FALSE(undo.undo());
}

} // namespace
