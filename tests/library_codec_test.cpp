// A standard's stored bytes: everything that matters comes back, and bytes cut short are refused
// without harm.
#include "library/standard_codec.h"
#include "measure/stated_colour.h"
#include "measure/tolerance_set.h"
#include "recipe/colorant_db.h"

#include "library_test_standards.h"

#include <gtest/gtest.h>

namespace {

struct ColorantsDeleter {
    void operator()(ColorantDatabase* db) const { colorant_db_free(db); }
};
using Colorants = std::unique_ptr<ColorantDatabase, ColorantsDeleter>;

Colorants new_colorants()
{
    return Colorants(new ColorantDatabase{});
}

Colorant named_colorant(const char16_t* name, double density)
{
    Colorant c = colorant_template();
    set_name(c.name, name);
    set_name(c.manufacturer, u"Pigmentwerk");
    c.density = density;
    c.price = 12.5;
    return c;
}

// A standard with every part filled: texts, two spectra and an accumulator, a colour-only
// spectrum, tolerances with factors and points, custom values and a recipe on a substrate.
MeasurementPtr full_standard(ColorantDatabase& colorants)
{
    MeasurementPtr m = library_test_measured("Ocker 12", 0.4, 0.3);
    set_name(m->manufacturer, u"X-Rite");
    set_name(m->model, u"Ci7800");
    m->serial_number.assign("SN-42");
    m->reference_serial_number.assign("REF-7");
    m->software_version.assign("2.1");
    m->comment.assign(u"Kunde: Müller, Charge 3");
    m->header.created = 1700000000;
    m->thickness = 0.25;
    m->spectra[0]->correction[0] = 0.5;
    m->spectra[0]->geometry = TT_GEOMETRY_SPEX;
    m->spectra[0]->aperture = 60;
    m->spectra[0]->reading_statistics[2] = 0.125;
    SpectrumRecord* second = spectrum_add(*m, -1, m->spectra[0]);
    set_name(second->header.name, u"UV excluded");
    second->filter = TT_FILTER_400_EXCLUDED;
    second->values[3] = 0.777;
    SpectrumRecord* stated = spectrum_add(*m, -1, nullptr);
    set_stated_colour(*stated, StatedColour{51.5, 12.25, -3.5, "CIE_D65", "CIE1964"});
    SpectrumPtr acc = spectrum_new();
    acc->values.assign(std::vector<double>{1.0, 2.0, 3.0});
    measurement_add_accumulator(*m, std::move(acc));
    ToleranceSet t;
    t.formula = ToleranceFormula::E2000;
    t.limit = 1.2;
    t.dl = 0.8;
    t.kl = 2.0;
    set_tolerance_set(*m, t);
    m->tolerance_points[1] = {1.0, 2.0, 3.0};
    m->custom_value_count = 2;
    m->custom_values[0] = 7.5;
    m->custom_values[1] = -1.0;
    RecipePtr r = recipe_new();
    set_name(r->header.name, u"Rezept A");
    const Colorant red = named_colorant(u"Oxidrot", 4.2), white = named_colorant(u"Titanweiß", 4.0);
    r->components[0] = {colorant_db_find_or_add(&colorants, &red, false), 0.3};
    r->components[1] = {colorant_db_find_or_add(&colorants, &white, false), 0.7};
    r->component_count = 2;
    r->substrate = second;
    r->delta_e = 0.42;
    Recipe* placed = measurement_add_recipe(*m, std::move(r));
    for (int k = 0; k < placed->component_count; ++k)
        ++placed->components[k].colorant->use_count;
    return m;
}

} // namespace

TEST(LibraryCodec, AStandardComesBackWhole)
{
    const Colorants original_colorants = new_colorants();
    const Colorants read_colorants = new_colorants();
    const MeasurementPtr m = full_standard(*original_colorants);
    const std::string bytes = standard_encode(*m);

    const LibraryResult<MeasurementPtr> back = standard_decode(bytes, read_colorants.get());
    ASSERT_TRUE(back.ok()) << back.status.message;
    const Measurement& b = **back;
    // Every stored field is written again to the same bytes ...
    EXPECT_EQ(standard_encode(b), bytes);
    // ... and reads as it was where the program uses it.
    EXPECT_EQ(b.header.name, u"Ocker 12");
    EXPECT_EQ(b.comment, u"Kunde: Müller, Charge 3");
    EXPECT_EQ(b.reference_serial_number.view(), "REF-7");
    ASSERT_EQ(b.spectrum_count(), 3);
    EXPECT_EQ(b.spectra[1]->values[3], 0.777);
    EXPECT_EQ(b.spectra[1]->header.owner, &b);
    EXPECT_EQ(b.spectra[0]->correction[0], 0.5);
    ASSERT_TRUE(stated_colour(*b.spectra[2]).has_value());
    EXPECT_EQ(*stated_colour(*b.spectra[2]), (StatedColour{51.5, 12.25, -3.5, "CIE_D65", "CIE1964"}));
    EXPECT_EQ(b.accumulator_count(), 1);
    EXPECT_EQ(tolerance_set(b).kl, 2.0);
    EXPECT_EQ(tolerance_set(b).formula, ToleranceFormula::E2000);
    EXPECT_EQ(b.tolerance_points[1][2], 3.0);
    EXPECT_EQ(b.custom_values[0], 7.5);
    ASSERT_EQ(b.recipe_count(), 1);
    const Recipe& recipe = *b.recipes[0];
    EXPECT_EQ(recipe.substrate, b.spectra[1]);
    ASSERT_EQ(recipe.component_count, 2);
    EXPECT_EQ(name_view(recipe.components[1].colorant->name), u"Titanweiß");
    EXPECT_EQ(recipe.components[1].amount, 0.7);
    EXPECT_EQ(recipe.components[0].colorant->density, 4.2);
    // The colorants joined the reader's database, each used once.
    EXPECT_EQ(read_colorants->count, 2);
    EXPECT_EQ(colorant_db_used_count(*read_colorants), 2);

    // Without a colorants database the colour is still there, the recipes are not.
    const LibraryResult<MeasurementPtr> colour_only = standard_decode(bytes, nullptr);
    ASSERT_TRUE(colour_only.ok());
    EXPECT_EQ((*colour_only)->recipe_count(), 0);
    EXPECT_EQ((*colour_only)->spectrum_count(), 3);
}

TEST(LibraryCodec, BytesCutShortOrAlteredAreRefused)
{
    const Colorants colorants = new_colorants();
    const MeasurementPtr m = full_standard(*colorants);
    const std::string bytes = standard_encode(*m);
    for (size_t n = 0; n < bytes.size(); ++n) {
        const Colorants scratch = new_colorants();
        const LibraryResult<MeasurementPtr> cut = standard_decode(std::string_view(bytes).substr(0, n), scratch.get());
        // A cut at a section's end leaves a shorter standard that still reads; anything else fails.
        if (!cut.ok())
            EXPECT_EQ(cut.status.code, LibraryError::BadData) << n;
    }
    // A spectrum that claims more points than any spectrum holds.
    std::string forged = standard_encode(*library_test_measured("F", 0.5, 0.0));
    const size_t at = forged.find(std::string("\x1f\0\0\0", 4));  // the 31 values' count
    ASSERT_NE(at, std::string::npos);
    forged.replace(at, 4, std::string("\xff\xff\xff\x7f", 4));
    EXPECT_EQ(standard_decode(forged, nullptr).status.code, LibraryError::BadData);
    EXPECT_EQ(standard_decode("not a standard", nullptr).status.code, LibraryError::BadData);
}

TEST(LibraryCodec, ChangesNameThePartsThatDiffer)
{
    const MeasurementPtr a = library_test_measured("A", 0.4, 0.1);
    MeasurementPtr b = library_test_measured("A", 0.4, 0.1);
    EXPECT_EQ(standard_changes(standard_encode(*a), standard_encode(*b)), "no change");
    b->spectra[0]->values[4] = 0.9;
    b->comment.assign(u"neu");
    EXPECT_EQ(standard_changes(standard_encode(*a), standard_encode(*b)), "texts, spectra changed");
}
