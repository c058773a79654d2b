#include "measure/grid.h"
#include "measure/measurement.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace {

std::u16string name_of(const SpectrumRecord* s)
{
    return std::u16string(name_view(s->header.name));
}

} // namespace

TEST(Measurement, AddedSpectraAreNamedByCountAndRemovalKeepsOrder)
{
    auto m = make_measurement(400, 700, 10);
    SpectrumRecord* s[3];
    for (auto& p : s)
        p = spectrum_add(*m, -1, nullptr);
    ASSERT_EQ(m->spectrum_count(), 3);
    EXPECT_EQ(name_of(s[0]), u"1");
    EXPECT_EQ(name_of(s[1]), u"2");
    EXPECT_EQ(name_of(s[2]), u"3");
    EXPECT_EQ(s[1]->header.kind, MeasurementKind::Spectrum);
    EXPECT_EQ(s[1]->header.owner, m.get());
    EXPECT_EQ(m->header.modified, 1);

    m->header.modified = 0;
    spectrum_remove(s[1]);
    ASSERT_EQ(m->spectrum_count(), 2);
    EXPECT_EQ(name_of(m->spectra[0]), u"1");
    EXPECT_EQ(name_of(m->spectra[1]), u"3");
    EXPECT_EQ(m->spectra[2], nullptr);
    EXPECT_EQ(m->header.modified, 1);

    // Inserting at a position moves later entries up.
    SpectrumRecord* front = spectrum_add(*m, 0, nullptr);
    EXPECT_EQ(m->spectra[0], front);
    EXPECT_EQ(name_of(m->spectra[1]), u"1");
}

TEST(Measurement, TemplateCopyFixesHeaderAndKeepsOrStampsCreationTime)
{
    auto from = make_measurement(400, 700, 10);
    auto to = make_measurement(400, 700, 10);
    SpectrumRecord* tmpl = spectrum_add(*from, -1, nullptr);
    set_name(tmpl->header.name, u"D65 sample");
    tmpl->header.selected = 1;
    tmpl->header.tree_item = 42;
    tmpl->display_colour = 0x80FF0000u;
    ASSERT_NE(spectrum_work_buffer(*tmpl), nullptr);

    tmpl->header.created = 0;
    const auto before = static_cast<int32_t>(std::time(nullptr));
    SpectrumRecord* a = spectrum_add(*to, -1, tmpl);
    EXPECT_GE(a->header.created, before);

    tmpl->header.created = 12345;
    SpectrumRecord* b = spectrum_add(*to, -1, tmpl);
    EXPECT_EQ(b->header.created, 12345);
    EXPECT_EQ(name_of(b), u"D65 sample");
    EXPECT_EQ(b->header.owner, to.get());
    EXPECT_EQ(b->header.selected, 0);
    EXPECT_EQ(b->header.tree_item, 0u);
    EXPECT_EQ(b->display_colour, 0u);
    EXPECT_FALSE(b->work_buffer.allocated());  // never shared with the template
}

TEST(Measurement, ResamplingExtendsLinearlyAndClipsAtZero)
{
    auto from = make_measurement(400, 700, 10);
    auto to = make_measurement(380, 730, 10);
    SpectrumRecord* tmpl = spectrum_add(*from, -1, nullptr);
    // Rising towards the red, falling steeply at the blue end so that 380 nm extends below 0.
    for (int i = 0; i < 31; ++i)
        tmpl->values[i] = 0.2 + 0.02 * i;
    tmpl->values[0] = 0.05;
    tmpl->values[1] = 0.15;
    tmpl->point_count = 31;
    tmpl->spline_valid = 0;

    SpectrumRecord* s = spectrum_add(*to, -1, tmpl);
    ASSERT_EQ(s->point_count, 36);
    EXPECT_DOUBLE_EQ(s->values[1], 0.0);      // 390: 0.05 - 0.10 < 0 → 0
    EXPECT_DOUBLE_EQ(s->values[0], 0.0);      // 380
    EXPECT_DOUBLE_EQ(s->values[2], 0.05);     // 400: on the template's grid
    EXPECT_DOUBLE_EQ(s->values[32], 0.8);     // 700
    EXPECT_NEAR(s->values[35], 0.86, 1e-12);  // 730 = 0.8 + 3 * 0.02
    EXPECT_EQ(s->spline_valid, 1);            // refreshed on the new grid
}

TEST(Measurement, CopiesOntoTheTemplatesOwnGridKeepEveryValue)
{
    // Negative values, and a grid that does not start on a multiple of its step, both for a
    // template with and without a spline.
    for (const bool spline : {false, true}) {
        auto from = make_measurement(405, 705, 10);
        auto to = make_measurement(405, 705, 10);
        SpectrumRecord* tmpl = spectrum_add(*from, -1, nullptr);
        for (int i = 0; i < 31; ++i)
            tmpl->values[i] = (i % 2 ? 0.3 : -0.01) + 0.01 * i;
        tmpl->point_count = 31;
        if (spline)
            spectrum_refresh_spline(*tmpl);
        SpectrumRecord* s = spectrum_add(*to, -1, tmpl);
        ASSERT_EQ(s->point_count, 31);
        for (int i = 0; i < 31; ++i)
            EXPECT_EQ(s->values[i], tmpl->values[i]) << i;
        EXPECT_EQ(s->spline_valid, 1);
    }
}

TEST(Measurement, ResamplingIsSkippedWhenEitherGridIsInvalid)
{
    const struct { int first, last, step; } bad[] = {{400, 700, 0}, {700, 400, 10}, {0, 700, 10},
                                                     {400, 400, 10}, {1, 2000000000, 1}};
    for (const auto& g : bad) {
        auto from = make_measurement(g.first, g.last, g.step);
        auto to = make_measurement(400, 700, 10);
        SpectrumRecord* tmpl = spectrum_add(*from, -1, nullptr);
        tmpl->values[0] = 0.5;
        tmpl->point_count = 7;
        SpectrumRecord* s = spectrum_add(*to, -1, tmpl);
        EXPECT_EQ(s->point_count, 7) << g.first << ".." << g.last << "/" << g.step;
        EXPECT_EQ(s->values[0], 0.5);
        // And the other direction: an invalid target grid.
        SpectrumRecord* back = spectrum_add(*from, -1, s);
        EXPECT_EQ(back->point_count, 7);
    }
}

TEST(Measurement, CapacitiesAreRefusedWithoutChange)
{
    auto m = make_measurement(400, 700, 10);
    for (int i = 0; i < kMaxSpectra; ++i)
        ASSERT_NE(spectrum_add(*m, -1, nullptr), nullptr);
    SpectrumRecord* last = m->spectra[kMaxSpectra - 1];
    m->header.modified = 0;
    EXPECT_EQ(spectrum_add(*m, 0, nullptr), nullptr);
    EXPECT_EQ(m->spectrum_count(), kMaxSpectra);
    EXPECT_EQ(m->spectra[kMaxSpectra - 1], last);
    EXPECT_EQ(m->header.modified, 0);

    for (int i = 0; i < kMaxAccumulators; ++i)
        ASSERT_NE(measurement_add_accumulator(*m, spectrum_new()), nullptr);
    SpectrumPtr extra = spectrum_new();
    EXPECT_EQ(measurement_add_accumulator(*m, std::move(extra)), nullptr);
    EXPECT_NE(extra, nullptr);  // refused: the caller still owns it
    EXPECT_EQ(m->accumulator_count(), kMaxAccumulators);

    for (int i = 0; i < kMaxRecipes; ++i)
        ASSERT_NE(measurement_add_recipe(*m, recipe_new()), nullptr);
    RecipePtr recipe = recipe_new();
    EXPECT_EQ(measurement_add_recipe(*m, std::move(recipe)), nullptr);
    EXPECT_NE(recipe, nullptr);
    EXPECT_EQ(m->recipe_count(), kMaxRecipes);
}

TEST(Measurement, RemovingASubstrateSpectrumClearsTheRecipeReference)
{
    auto m = make_measurement(400, 700, 10);
    SpectrumRecord* substrate = spectrum_add(*m, -1, nullptr);
    SpectrumRecord* other = spectrum_add(*m, -1, nullptr);
    Recipe* using_it = measurement_add_recipe(*m, recipe_new());
    Recipe* using_other = measurement_add_recipe(*m, recipe_new());
    ASSERT_TRUE(using_it && using_other);
    using_it->substrate = substrate;
    using_other->substrate = other;

    spectrum_remove(substrate);
    EXPECT_EQ(using_it->substrate, nullptr);
    EXPECT_EQ(using_other->substrate, other);
}

TEST(Measurement, RemovingAnAccumulatorReleasesItOnce)
{
    // An accumulator removed on its own must leave its owner's table, or the owner would
    // release it a second time (AddressSanitizer reports the double release).
    auto m = make_measurement(400, 700, 10);
    SpectrumRecord* first = measurement_add_accumulator(*m, spectrum_new());
    SpectrumRecord* second = measurement_add_accumulator(*m, spectrum_new());
    ASSERT_TRUE(first && second);
    spectrum_remove(first);
    EXPECT_EQ(m->accumulator_count(), 1);
    EXPECT_EQ(m->accumulators[0], second);
    EXPECT_EQ(m->accumulators[1], nullptr);
}

namespace {
std::vector<const SpectrumRecord*> g_released;
void note_release(const SpectrumRecord& r)
{
    g_released.push_back(&r);
}
} // namespace

TEST(Measurement, EveryReleaseIsAnnouncedBeforeTheRecordGoes)
{
    ASSERT_TRUE(record_release_subscribe(note_release));
    ASSERT_TRUE(record_release_subscribe(note_release));  // once only, however often subscribed
    g_released.clear();
    auto m = make_measurement(400, 700, 10);
    SpectrumRecord* removed = spectrum_add(*m, -1, nullptr);
    SpectrumRecord* kept = spectrum_add(*m, -1, nullptr);
    SpectrumRecord* acc = measurement_add_accumulator(*m, spectrum_new());
    spectrum_remove(removed);
    EXPECT_EQ(g_released, std::vector<const SpectrumRecord*>{removed});
    m.reset();
    EXPECT_EQ(g_released, (std::vector<const SpectrumRecord*>{removed, kept, acc}));
    g_released.clear();
}

TEST(Measurement, NaturalCompareOrdersDigitRunsByValue)
{
    const struct { const char* a; const char* b; int sign; } cases[] = {
        {"Sample 2", "Sample 10", -1},
        {"F10", "F2", 1},
        {"F11", "F10", 1},
        {"CIE_D50", "CIE_D65", -1},
        {"abc", "abc", 0},
        {"abc", "abcd", -1},
        {"x007", "x7", 0},
        {"x99999999999999999999999", "x100000000000000000000000", -1},
        {"a2b", "a2c", -1},
    };
    for (const auto& c : cases) {
        const int r8 = natural_compare(std::string_view(c.a), std::string_view(c.b));
        const std::string sa(c.a), sb(c.b);
        const std::u16string wa(sa.begin(), sa.end()), wb(sb.begin(), sb.end());
        const int r16 = natural_compare(wa, wb);
        EXPECT_EQ((r8 > 0) - (r8 < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ((r16 > 0) - (r16 < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(WavelengthGrid, ValidityPointsAndWavelengths)
{
    const struct {
        WavelengthGrid g;
        bool valid;
        int points, valid_points;
    } cases[] = {
        {{.first = 400, .last = 700, .step = 10}, true, 31, 31},
        {{.first = 400, .last = 400, .step = 10}, false, 1, 0},  // one point: loops see it, a record grid is not valid
        {{.first = 400, .last = 705, .step = 10}, true, 31, 31},  // a last that is not on the grid
        {{.first = 700, .last = 400, .step = 10}, false, 0, 0},
        {{.first = 400, .last = 700, .step = 0}, false, 0, 0},
        {{.first = 0, .last = 700, .step = 10}, false, 71, 0},
        {{.first = 1, .last = 2000000000, .step = 1}, false, kMaxPoints, 0},  // loops stay in capacity
        {{.first = 1, .last = 1024, .step = 1}, true, 1024, 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.g.first << ".." << c.g.last << " by " << c.g.step);
        EXPECT_EQ(c.g.valid(), c.valid);
        EXPECT_EQ(c.g.points(), c.points);
        EXPECT_EQ(c.g.valid_points(), c.valid_points);
    }
    const WavelengthGrid far{.first = 2000000000, .last = 2100000000, .step = 100000000};
    EXPECT_EQ(far.wavelength(1), 2100000000);
    EXPECT_EQ(far.wavelength(2), 2200000000LL);  // no overflow in the wide form
    EXPECT_EQ(far.wavelength_int(2), static_cast<int>(far.wavelength(2)));  // the int form wraps alike
}
