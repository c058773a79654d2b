// The colour services a driver asks for, under the current illuminant (D65) and observer (10°).
#include "process_state.h"

#include "colour/illuminant.h"
#include "colour/record_colour.h"
#include "colour/tristimulus.h"
#include "device/colour_service.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ColourServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(colour_selections().illuminant, nullptr) << "no illuminant files beside the tests";
        m_ = measurement_new(MeasurementKind::Sample);
        set_grid(*m_, {.first = 400, .last = 700, .step = 10});
        r_ = spectrum_add(*m_, -1, nullptr);
    }
    void TearDown() override { driver_colour_set_whiteness(nullptr); }

    std::array<double, 3> xyz()
    {
        std::array<double, 3> out{};
        EXPECT_EQ(driver_colour_service(TT_COLOUR_XYZ, r_, out.data()), 0);
        return out;
    }

    ScopedColourState colour_{true};
    MeasurementPtr m_;
    SpectrumRecord* r_ = nullptr;
};

TEST_F(ColourServiceTest, IlluminantAndValueAtAWavelength)
{
    ASSERT_EQ(driver_colour_service(TT_COLOUR_ILLUMINANT, r_, nullptr), 0);
    EXPECT_EQ(name_view(r_->header.name), u"Illuminant D65");
    EXPECT_EQ(r_->point_count, 31);
    EXPECT_EQ(r_->values[10], illuminant_value_at(colour_selections().illuminant, 500));

    for (int i = 0; i < 31; ++i)
        r_->values[i] = 0.01 * i;
    spectrum_refresh_spline(*r_);
    double lambda = 455.9;  // truncated to 455 nm
    ASSERT_EQ(driver_colour_service(TT_COLOUR_VALUE_AT, r_, &lambda), 0);
    EXPECT_NEAR(lambda, 0.055, 1e-3);
    double nan = std::nan("");
    EXPECT_EQ(driver_colour_service(TT_COLOUR_VALUE_AT, r_, &nan), -1);
}

// A spectrum built for a colour has that colour (the reconstruction on 400..700 nm is close).
TEST_F(ColourServiceTest, SpectraFromLabAndXyzAndOneCorrectiveStep)
{
    double lab[3] = {60.0, 20.0, -15.0};
    ASSERT_EQ(driver_colour_service(TT_COLOUR_FROM_LAB, r_, lab), 0);
    EXPECT_EQ(name_view(r_->header.name), u"from Lab at D65/10°");
    EXPECT_GT(r_->header.created, 0);
    Lab got{};
    ASSERT_EQ(record_lab(r_, got), 1);
    EXPECT_NEAR(got.L, 60.0, 1.5);
    EXPECT_NEAR(got.a, 20.0, 1.5);
    EXPECT_NEAR(got.b, -15.0, 1.5);

    double target[3] = {0.30, 0.25, 0.20};
    ASSERT_EQ(driver_colour_service(TT_COLOUR_FROM_XYZ, r_, target), 0);
    EXPECT_EQ(name_view(r_->header.name), u"from XYZ at D65/10°");
    auto distance = [&] {
        const auto v = xyz();
        return std::hypot(v[0] - target[0], v[1] - target[1], v[2] - target[2]);
    };
    const double before = distance();
    for (double& v : r_->values)
        v *= 1.1;
    const double off = distance();
    ASSERT_EQ(driver_colour_service(TT_COLOUR_ADJUST_TO_XYZ, r_, target), 0);
    EXPECT_LT(distance(), off / 4);
    EXPECT_LT(before, 0.01);
}

TEST_F(ColourServiceTest, WhitenessAndMissingInputs)
{
    double w = 0.0;
    EXPECT_EQ(driver_colour_service(TT_COLOUR_WHITENESS, r_, &w), -1);
    EXPECT_TRUE(std::isnan(w));
    driver_colour_set_whiteness([](const SpectrumRecord*) { return 87.5; });
    EXPECT_EQ(driver_colour_service(TT_COLOUR_WHITENESS, r_, &w), 0);
    EXPECT_EQ(w, 87.5);

    SpectrumPtr orphan = spectrum_new();  // no owner, so no grid
    double v[3] = {1, 2, 3};
    EXPECT_EQ(driver_colour_service(TT_COLOUR_FROM_XYZ, orphan.get(), v), -1);
    EXPECT_EQ(driver_colour_service(TT_COLOUR_XYZ, orphan.get(), v), -1);
    EXPECT_EQ(driver_colour_service(TT_COLOUR_ILLUMINANT, orphan.get(), nullptr), -1);
    EXPECT_EQ(driver_colour_service(TT_COLOUR_FROM_LAB, r_, nullptr), -1);
    EXPECT_EQ(driver_colour_service(TT_COLOUR_XYZ, nullptr, v), -1);
    EXPECT_EQ(driver_colour_service(7, r_, v), -1);
    colour_selections().illuminant = nullptr;
    EXPECT_EQ(driver_colour_service(TT_COLOUR_FROM_XYZ, r_, v), -1);
}

} // namespace
