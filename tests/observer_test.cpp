#include "base/settings.h"
#include "colour/colour_selections.h"
#include "colour/observer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class ObserverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings() = Settings{};
        colour_selections_reset();
    }
    void TearDown() override
    {
        settings() = Settings{};
        colour_selections_reset();
    }
};

TEST_F(ObserverTest, TablesAreThePublishedCieFunctions)
{
    struct Case {
        const Observer* o;
        const char* short_name;
        int field;
        double sum_y;
    } cases[] = {
        {&observer_cie1931, "2\xB0", 2, 106.857},
        {&observer_cie1964, "10\xB0", 10, 116.662},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.o->name);
        EXPECT_EQ(std::string(c.o->short_name), c.short_name);
        EXPECT_EQ(c.o->field_angle, c.field);
        EXPECT_EQ(c.o->first_wavelength, 360);
        EXPECT_EQ(c.o->last_wavelength, 830);
        EXPECT_EQ(c.o->step, 1);
        double sum = 0.0;
        for (int lambda = 360; lambda <= 830; ++lambda)
            sum += observer_row_at(c.o, lambda).y;
        EXPECT_NEAR(sum, c.sum_y, 1e-3);
    }
    EXPECT_EQ(observer_row_at(&observer_cie1931, 555).y, 1.0);
    EXPECT_EQ(observer_row_at(&observer_cie1964, 557).y, 1.0);
    // Both ends of the table are the published first and last rows.
    EXPECT_DOUBLE_EQ(observer_row_at(&observer_cie1931, 360).x, 0.0001299);
    EXPECT_GT(observer_row_at(&observer_cie1931, 830).x, 0.0);
}

TEST_F(ObserverTest, ListAndLookupByName)
{
    ASSERT_EQ(observer_list().size(), 2u);
    EXPECT_EQ(observer_list()[0], &observer_cie1931);
    EXPECT_EQ(observer_list()[1], &observer_cie1964);
    EXPECT_EQ(observer_by_name("CIE1964"), &observer_cie1964);
    EXPECT_EQ(observer_by_name("cie1931"), nullptr);
    EXPECT_EQ(observer_by_name(nullptr), nullptr);
}

TEST_F(ObserverTest, RowAtTakesTheNearestRowAndZerosOutside)
{
    // A 2 nm table makes the rounding visible: rows at 400, 402, 404.
    const ObserverRow rows[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    const Observer coarse{"T", "", "", 2, 400, 404, 2, rows, {}};
    const struct {
        int lambda;
        double expected;
    } cases[] = {
        {399, 0}, {400, 1}, {401, 2} /* half goes up */, {402, 2}, {403, 3}, {404, 3}, {405, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lambda);
        const ObserverRow r = observer_row_at(&coarse, c.lambda);
        EXPECT_EQ(r.x, c.expected);
        EXPECT_EQ(r.z, c.expected);
    }
    const ObserverRow out = observer_row_at(&observer_cie1964, 359);
    EXPECT_EQ(out.x + out.y + out.z, 0.0);
    EXPECT_EQ(observer_row_at(&observer_cie1964, 831).y, 0.0);
    EXPECT_EQ(observer_row_at(nullptr, 555).y, 0.0);
}

TEST_F(ObserverTest, ReconstructionReproducesTristimulusValues)
{
    observer_init();
    const double targets[][3] = {{0.3, 0.5, 0.2}, {95.047, 100.0, 108.883}, {0.0, 1.0, 0.0}};
    for (const Observer* o : observer_list()) {
        for (const auto& t : targets) {
            SCOPED_TRACE(std::string(o->name) + " " + std::to_string(t[0]));
            double sum[3] = {};
            for (int i = 0; i < kObserverRows; ++i) {
                const double* v = o->reconstruction[i];
                const double p = v[0] * t[0] + v[1] * t[1] + v[2] * t[2];
                const ObserverRow c = observer_row_at(o, o->first_wavelength + i);
                sum[0] += p * c.x;
                sum[1] += p * c.y;
                sum[2] += p * c.z;
            }
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(sum[k], t[k], 1e-9 * (1.0 + std::abs(t[k])));
        }
        // Rows beyond the table stay empty.
        EXPECT_EQ(o->reconstruction[kObserverRows][1], 0.0);
    }
}

TEST_F(ObserverTest, InitSelectsTheObserverNamedInTheSettings)
{
    const struct {
        const char* setting;
        const Observer* expected;
    } cases[] = {
        {"CIE1931", &observer_cie1931},
        {"CIE1964", &observer_cie1964},
        {"CIE1931 ", &observer_cie1964},  // exact comparison
        {"cie1931", &observer_cie1964},
        {"", &observer_cie1964},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        colour_selections_reset();
        std::snprintf(settings().observer_name, sizeof settings().observer_name, "%s", c.setting);
        observer_init();
        EXPECT_EQ(colour_selections().observer, c.expected);
    }
}

} // namespace
