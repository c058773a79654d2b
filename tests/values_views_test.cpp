// Content and geometry of the values views: the measurements list's rows, cells and copy text,
// the QC display's rows, verdict colour and font fitting, the colour patches' grid and halves, the
// log ring and its scrolling, and the recipe list in both orientations.
#include "base/encoding.h"
#include "display/colour_patches.h"
#include "display/log_ring.h"
#include "display/measurements_list.h"
#include "display/recipe_list.h"
#include "process_state.h"
#include "recipe/colorant_db.h"
#include "recipe/recipe.h"
#include "value_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string u8(std::u16string_view s) { return utf16_to_utf8(s); }

// A spectrum of constant reflectance `level` in a measurement of its own.
struct Specimen {
    MeasurementPtr m;
    SpectrumRecord* s;
};
Specimen specimen(std::u16string_view name, double level, MeasurementKind kind = MeasurementKind::Sample)
{
    Specimen out{value_measurement(name, 1, kind), nullptr};
    out.s = out.m->spectra[0];
    for (int p = 0; p < 31; ++p)
        out.s->values[p] = level;
    return out;
}

// Only the rows with these keys visible, at the positions of their order here.
void show_only(std::initializer_list<const char*> keys)
{
    auto rows = value_catalogue();
    for (int i = 0; i < kValueRowCount; ++i)
        rows[i].visible = 0;
    int position = 0;
    for (const char* key : keys) {
        const int row = value_row_by_key(key);
        ASSERT_GE(row, 0) << key;
        // Exchange positions so that they stay a permutation.
        for (int i = 0; i < kValueRowCount; ++i)
            if (rows[i].position == position)
                rows[i].position = rows[row].position;
        rows[row].position = position++;
        rows[row].visible = 1;
    }
}

class ValuesViewsTest : public ::testing::Test {
protected:
    ScopedColourState colour_{true};
    ScopedValueCatalogue catalogue_;
    Specimen standard_ = specimen(u"Red std", 0.40, MeasurementKind::Standard);
    Specimen a_ = specimen(u"Batch A", 0.42);
    Specimen b_ = specimen(u"Batch B", 0.30);
    Specimen c_ = specimen(u"Batch C", 0.20);

    MeasurementsInput input(SpectrumRecord* sample, bool show_standard, std::vector<SpectrumRecord*> selection)
    {
        MeasurementsInput in;
        in.standard = standard_.s;
        in.sample = sample;
        in.show_standard = show_standard;
        in.values.cc = current_colour_conditions();
        in.values.selection = std::move(selection);
        return in;
    }
};

TEST_F(ValuesViewsTest, MeasurementsRowsFollowShowStandard)
{
    SpectrumRecord* S = standard_.s;
    struct Case {
        const char* what;
        SpectrumRecord* sample;
        bool show;
        std::vector<SpectrumRecord*> selection, rows;
    };
    const Case cases[] = {
        {"hidden standard", a_.s, false, {a_.s, b_.s, c_.s}, {a_.s, b_.s, c_.s}},
        {"shown standard on top", a_.s, true, {a_.s, b_.s, c_.s}, {S, a_.s, b_.s, c_.s}},
        {"no sample shows the standard", nullptr, false, {}, {S}},
        {"sample is the standard", S, false, {S, b_.s}, {S, b_.s}},
        {"selection order kept", c_.s, false, {c_.s, a_.s}, {c_.s, a_.s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(measurements_rows(input(c.sample, c.show, c.selection)), c.rows) << c.what;
    MeasurementsInput none = input(nullptr, true, {b_.s});
    none.standard = nullptr;
    EXPECT_EQ(measurements_rows(none), std::vector<SpectrumRecord*>{b_.s});
}

TEST_F(ValuesViewsTest, MeasurementsCellsBlankDifferenceAndLocalNumbers)
{
    show_only({"Name", "L", "dEab"});
    MeasurementsInput in = input(a_.s, true, {a_.s, b_.s});
    in.decimal = u',';
    const MeasurementsTable t = measurements_table(in);
    ASSERT_EQ(t.captions.size(), 3u);
    EXPECT_EQ(u8(t.captions[0]), "Name");
    EXPECT_EQ(u8(t.captions[2]), "ΔEab*");
    ASSERT_EQ(t.cells.size(), 3u);
    EXPECT_EQ(u8(t.cells[0][0]), "Red std");
    EXPECT_EQ(u8(t.cells[0][2]), "") << "the standard against itself has no difference";
    EXPECT_EQ(u8(t.cells[1][0]), "Batch A");
    // Computed from the spectra, written with the user's separator.
    const std::string L = u8(t.cells[1][1]);
    EXPECT_NE(L.find(','), std::string::npos) << L;
    EXPECT_EQ(L.find('.'), std::string::npos) << L;
    EXPECT_FALSE(t.cells[2][2].empty());
    EXPECT_NE(t.cells[1][1], t.cells[2][1]);
}

TEST(MeasurementsCopy, PathHeaderAndSelectedRows)
{
    MeasurementsTable t;
    t.captions = {u"Name", u"L*"};
    t.cells = {{u"A", u"50.00"}, {u"B", u""}, {u"C", u"60.00"}};
    EXPECT_EQ(u8(measurements_copy_text(u"/home/lab", u"demo.cxf", t, {})), "/home/lab/demo.cxf\r\nName\tL*\r\n");
    const std::vector<int> rows{0, 1, 7};
    EXPECT_EQ(u8(measurements_copy_text(u"/home/lab/", u"demo.cxf", t, rows)),
              "/home/lab/demo.cxf\r\nName\tL*\r\nA\t50.00\r\nB\t\r\n");
    // Cut at the clipboard buffer.
    t.cells.assign(10000, {u"0123456789", u"0123456789"});
    std::vector<int> all(10000);
    for (int i = 0; i < 10000; ++i)
        all[i] = i;
    EXPECT_EQ(measurements_copy_text(u"", u"", t, all).size(), kListCopyChars);
}

TEST(LocaliseDecimal, OnlyPointsBetweenDigits)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"12.34", u"12,34"}, {u"-0.5", u"-0,5"}, {u"Ltd. 2.0 (x.y)", u"Ltd. 2,0 (x.y)"}, {u".5", u".5"},
        {u"1.2.3", u"1,2,3"}, {u"", u""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(u8(localise_decimal(in, u',')), u8(out)) << u8(in);
    EXPECT_EQ(u8(localise_decimal(u"12.34", u'.')), "12.34");
}

TEST(PatchGrid, EveryPatchHasACell)
{
    struct Case {
        int n, columns, rows;
    };
    const Case cases[] = {{1, 1, 1}, {2, 1, 2}, {3, 2, 2}, {4, 2, 2}, {5, 2, 3}, {7, 3, 3}, {10, 3, 4}, {12, 3, 4}};
    for (const Case& c : cases) {
        const PatchGrid g = patch_grid(c.n);
        EXPECT_EQ(g.columns, c.columns) << c.n;
        EXPECT_EQ(g.rows, c.rows) << c.n;
        EXPECT_GE(g.columns * g.rows, c.n);
    }
    EXPECT_EQ(patch_grid(0).columns, 0);
    const PatchGrid g{2, 2};
    EXPECT_EQ(patch_cell(g, 0, 420, 220), (PatchRect{10, 10, 200, 100}));
    EXPECT_EQ(patch_cell(g, 3, 420, 220), (PatchRect{210, 110, 200, 100}));
}

TEST_F(ValuesViewsTest, PatchesSplitIntoStandardAndSpectrum)
{
    Specimen d = specimen(u"Batch D", 0.10);
    const std::vector<SpectrumRecord*> selection{standard_.s, a_.s, b_.s, c_.s, d.s};
    const ColourConditions cc = current_colour_conditions();
    const std::vector<Patch> patches = patches_layout(standard_.s, selection, 420, 220, cc);
    ASSERT_EQ(patches.size(), 4u);  // 2 × 2, the standard itself not among them
    for (const Patch& p : patches) {
        ASSERT_EQ(p.parts.size(), 2u);
        EXPECT_EQ(u8(p.parts[0].text), "Red std (R1)");
        EXPECT_EQ(p.parts[0].rect.y + p.parts[0].rect.height, p.parts[1].rect.y);
        EXPECT_EQ(p.parts[0].colour, patches[0].parts[0].colour);
    }
    EXPECT_EQ(u8(patches[3].parts[1].text), "Batch D (R1)");
    EXPECT_EQ(patches[3].parts[1].rect, (PatchRect{210, 160, 200, 50}));
    // A darker spectrum, a darker patch; dark colours carry white text.
    EXPECT_LT(patches[3].parts[1].colour & 0xFF, patches[0].parts[1].colour & 0xFF);
    EXPECT_EQ(patches[3].parts[1].text_colour, 0xFFFFFFu);

    const std::vector<Patch> alone = patches_layout(standard_.s, {}, 420, 220, cc);
    ASSERT_EQ(alone.size(), 1u);
    ASSERT_EQ(alone[0].parts.size(), 1u);
    EXPECT_EQ(alone[0].parts[0].rect, (PatchRect{10, 10, 400, 200}));
    EXPECT_TRUE(patches_layout(nullptr, {}, 420, 220, cc).empty());
    EXPECT_EQ(patches_layout(nullptr, selection, 420, 220, cc).front().parts.size(), 1u);
}

TEST(PatchText, WhiteUpToLightness70)
{
    EXPECT_EQ(patch_text_colour(70.0), 0xFFFFFFu);
    EXPECT_EQ(patch_text_colour(69.9), 0xFFFFFFu);
    EXPECT_EQ(patch_text_colour(70.01), 0x000000u);
}

TEST(LogRingTest, LinesWithoutCarriageReturnsAcrossCalls)
{
    LogRing ring;
    ring.append("main: one\r\nmain: t");
    ring.append("wo\n\nhw: three");
    EXPECT_EQ(ring.lines(10), (std::vector<std::string>{"main: one", "main: two", "", "hw: three"}));
    EXPECT_EQ(ring.lines(2, 1), (std::vector<std::string>{"main: two", ""}));
    EXPECT_TRUE(ring.lines(3, 4).empty());
    EXPECT_EQ(ring.opened(), 4u);
}

TEST(LogRingTest, TheLineAfterTheLastEntryReplacesTheFirst)
{
    LogRing ring;
    for (int i = 1; i <= 1025; ++i)
        ring.append("line " + std::to_string(i) + "\n");
    EXPECT_EQ(ring.size(), LogRing::kLines);
    const std::vector<std::string> all = ring.lines(2000);
    ASSERT_EQ(all.size(), 1024u);
    EXPECT_EQ(all.front(), "line 2");
    EXPECT_EQ(all.back(), "line 1025");
}

TEST(LogRingTest, TextOverwrittenByTheStoreIsNotShown)
{
    LogRing ring;
    const std::string big(100 * 1024, 'x');
    ring.append("first\n");
    ring.append(big + "\n");
    ring.append(big + "\n");
    ring.append("last\n");
    EXPECT_EQ(ring.lines(10).front(), "first");
    ring.append(big + "\n");  // 306 KiB written: "first" and the first block are gone
    const std::vector<std::string> now = ring.lines(10);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0], big);
    EXPECT_EQ(now[1], "last");
    EXPECT_EQ(now[2], big);
}

TEST(LogScroll, BackViewKeepsItsLines)
{
    EXPECT_EQ(log_scroll_after_append(0, 5), 0u);
    EXPECT_EQ(log_scroll_after_append(3, 5), 8u);
    EXPECT_EQ(log_scroll_max(100, 30), 70u);
    EXPECT_EQ(log_scroll_max(10, 30), 0u);
}

class RecipeListTest : public ::testing::Test {
protected:
    ScopedCollections collections_;
    MeasurementPtr m_ = value_measurement(u"Ivory");
    Colorant* white_ = add(u"White");
    Colorant* black_ = add(u"Black");
    Colorant* ochre_ = add(u"Ochre");

    static Colorant* add(std::u16string_view name)
    {
        Colorant t = colorant_template();
        set_name(t.name, name);
        return colorant_db_find_or_add(nullptr, &t, false);
    }
    Recipe* recipe(std::initializer_list<RecipeComponent> parts, double de)
    {
        RecipePtr r = recipe_new();
        for (const RecipeComponent& c : parts)
            r->components[r->component_count++] = c;
        r->delta_e = de;
        return recipe_create(*m_, r.get());
    }
};

TEST_F(RecipeListTest, BothOrientationsAndCopy)
{
    Recipe* r1 = recipe({{white_, 0.9}, {black_, 0.1}}, 0.456);
    Recipe* r2 = recipe({{white_, 0.5}, {ochre_, 0.5}}, 1.0);
    const std::vector<Recipe*> recipes{r1, r2};
    const RecipeScale fraction{};  // "доля веса": amounts as fractions

    const RecipeTable rows = recipe_list_table(recipes, fraction, 0);
    std::vector<std::string> header;
    for (const auto& h : rows.header)
        header.push_back(u8(h));
    EXPECT_EQ(header, (std::vector<std::string>{"Рецептура", "Black", "White", "Ochre", "ΔE"}));
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(u8(rows.rows[0][0].text), "Ivory (Recipe 1)");
    EXPECT_EQ(u8(rows.rows[0][2].text), "0.900000");
    EXPECT_EQ(u8(rows.rows[0][3].text), "") << "a colorant the recipe lacks";
    EXPECT_EQ(u8(rows.rows[0][4].text), "0.46");

    const RecipeTable columns = recipe_list_table(recipes, fraction, 1);
    EXPECT_EQ(u8(columns.header[0]), "Колорант");
    EXPECT_EQ(u8(columns.header[2]), "Ivory (Recipe 2)");
    ASSERT_EQ(columns.rows.size(), 4u);
    EXPECT_EQ(u8(columns.rows[3][0].text), "ΔE");
    EXPECT_EQ(u8(columns.rows[3][2].text), "1.00");

    // In percent of weight, copied with the user's separator; labels keep theirs.
    const RecipeScale percent{.unit = 1};
    const std::vector<Recipe*> second{r2};
    const std::string text = u8(recipe_list_copy_text(recipe_list_table(second, percent, 1), u','));
    EXPECT_EQ(text, "Колорант\tIvory (Recipe 2)\r\nOchre\t50,000000\r\nWhite\t50,000000\r\nΔE\t1,00\r\n");
    EXPECT_EQ(u8(recipe_list_copy_text(recipe_list_table({}, fraction, 1), u',')), "Колорант\r\nΔE\r\n");
}

}  // namespace
