#include "measure/interpolation.h"
#include "measure/measurement.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Interpolation, LinearRuleBetweenAndBeyondTheGrid)
{
    std::vector<double> v = ramp(31, 0.3, 0.01);
    v[1] = 0.5;
    auto f = make_record(400, 700, 10, v);
    EXPECT_DOUBLE_EQ(record_value_at(f.r, 405), (v[0] + v[1]) / 2);
    EXPECT_DOUBLE_EQ(record_value_at(f.r, 380), 0.0);  // 0.3 - 2 * 0.2 < 0
    v[1] = 0.32;
    auto g = make_record(400, 700, 10, v);
    EXPECT_NEAR(record_value_at(g.r, 380), 0.3 - 2 * 0.02, 1e-15);
    EXPECT_NEAR(record_value_at(g.r, 720), v[30] + 2 * (v[30] - v[29]), 1e-15);
    EXPECT_DOUBLE_EQ(record_value_at(g.r, 410), 0.32);
}

TEST(Interpolation, StoredValuesAreReturnedUnchangedEvenWithSplineOrNegative)
{
    std::vector<double> v = ramp(31, 0.1, 0.02);
    v[5] = -0.01;
    auto f = make_record(400, 700, 10, v);
    spline_build(*f.r);
    ASSERT_EQ(f.r->spline_valid, 1);
    EXPECT_EQ(record_value_at(f.r, 450), -0.01);
    EXPECT_EQ(record_value_at(f.r, 600), v[20]);
    EXPECT_GE(record_value_at(f.r, 455), 0.0);  // interpolated values never go below 0
}

TEST(Interpolation, SplineIsFlatAtARepeatedValueAndDoesNotOvershoot)
{
    auto f = make_record(400, 420, 10, {0.2, 0.2, 0.8});
    spline_build(*f.r);
    EXPECT_DOUBLE_EQ(f.r->values.slopes()[1], 0.0);
    for (int l = 400; l <= 410; ++l)
        EXPECT_NEAR(record_value_at(f.r, l), 0.2, 1e-15) << l;

    // A step edge: the curve stays within the data between every pair of points.
    auto g = make_record(400, 470, 10, {0.1, 0.1, 0.1, 0.1, 0.9, 0.9, 0.9, 0.9});
    spline_build(*g.r);
    for (int l = 400; l <= 470; ++l) {
        const double y = record_value_at(g.r, l);
        EXPECT_GE(y, 0.1 - 1e-12) << l;
        EXPECT_LE(y, 0.9 + 1e-12) << l;
    }
    // On a straight line the spline is exact.
    auto h = make_record(400, 700, 10, ramp(31, 0.2, 0.01));
    spline_build(*h.r);
    EXPECT_NEAR(record_value_at(h.r, 437), 0.2 + 0.37 * 0.1, 1e-12);
    EXPECT_NEAR(record_value_at(h.r, 710), 0.2 + 31 * 0.01, 1e-12);  // straight extension
}

TEST(Interpolation, SlopesMatchTheHarmonicMeanOfNeighbouringSecants)
{
    const double x[] = {0, 5, 10, 15};
    const double y[] = {0.0, 0.1, 0.4, 0.5};
    double s[4];
    EXPECT_EQ(spline_slopes(4, x, y, s), 0);
    auto expected = [](double d1, double d2, double h) {
        return (std::fabs(d2) * d1 + std::fabs(d1) * d2) / (h * (std::fabs(d1) + std::fabs(d2)));
    };
    EXPECT_NEAR(s[0], 0.02, 1e-15);
    EXPECT_NEAR(s[1], expected(0.1, 0.3, 5), 1e-15);
    EXPECT_NEAR(s[2], expected(0.3, 0.1, 5), 1e-15);
    EXPECT_NEAR(s[3], 0.02, 1e-15);
}

TEST(Interpolation, BadGridsAndMissingInputsNeverDivideOrReadOutside)
{
    EXPECT_TRUE(std::isnan(record_value_at(nullptr, 500)));
    auto zero_step = make_record(400, 700, 0, ramp(31, 0.5, 0));
    EXPECT_TRUE(std::isnan(record_value_at(zero_step.r, 500)));
    zero_step.r->spline_valid = 1;
    EXPECT_TRUE(std::isnan(record_value_at(zero_step.r, 505)));

    const double v[] = {0.1, 0.2, 0.3};
    EXPECT_TRUE(std::isnan(linear_value_at_array({}, {.first = 400, .last = 420, .step = 10}, 405)));
    EXPECT_TRUE(std::isnan(linear_value_at_array(v, {.first = 400, .last = 420, .step = 0}, 405)));
    // Grids that claim more points than the values hold stay inside the array.
    EXPECT_DOUBLE_EQ(linear_value_at_array(v, {.first = 400, .last = 100000, .step = 10}, 100000), 0.3);
    EXPECT_DOUBLE_EQ(linear_value_at_array(v, {.first = 400, .last = 380, .step = 10}, 405), 0.1);  // first > last
    auto huge = make_record(1, 2000000001, 1, ramp(8, 0.5, 0));
    huge.r->point_count = 5000;
    EXPECT_FALSE(std::isnan(record_value_at(huge.r, 1999999999)));
    spline_build(*huge.r);
    EXPECT_FALSE(std::isnan(record_value_at(huge.r, 2100000000)));
}
