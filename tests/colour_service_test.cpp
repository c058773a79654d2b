// The colour services a driver asks for, under the current illuminant (D65) and observer (10°) as
// published for them, from any thread while the selections change.
#include "process_state.h"

#include "base/settings.h"
#include "colour/colour_conditions.h"
#include "colour/illuminant.h"
#include "colour/record_colour.h"
#include "colour/tristimulus.h"
#include "colour/colour_selections.h"
#include "device/colour_service.h"
#include "device/driver_records.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// Asks for a service as a driver does: on a driver record of the program record's grid, whose
// fields the program record takes back afterwards.
int serve(int operation, SpectrumRecord* r, void* argument)
{
    if (!r)
        return driver_colour_service(operation, nullptr, argument);
    auto owner = std::make_unique<driver::Measurement>();
    auto record = std::make_unique<driver::SpectrumRecord>();
    spectrum_to_driver(*r, *record);
    if (const Measurement* m = r->header.owner) {
        owner->first_wavelength = m->first_wavelength;
        owner->last_wavelength = m->last_wavelength;
        owner->step = m->step;
        record->header.owner = owner.get();
    }
    const int result = driver_colour_service(operation, record.get(), argument);
    spectrum_from_driver(*record, *r);
    return result;
}

class ColourServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(colour_selections().illuminant, nullptr) << "no illuminant files beside the tests";
        m_ = measurement_new(MeasurementKind::Sample);
        set_grid(*m_, {.first = 400, .last = 700, .step = 10});
        r_ = spectrum_add(*m_, -1, nullptr);
        colour_service_publish(current_colour_conditions());
    }

    std::array<double, 3> xyz()
    {
        std::array<double, 3> out{};
        EXPECT_EQ(serve(TT_COLOUR_XYZ, r_, out.data()), 0);
        return out;
    }

    ScopedColourState colour_{true};
    MeasurementPtr m_;
    SpectrumRecord* r_ = nullptr;
};

TEST_F(ColourServiceTest, IlluminantAndValueAtAWavelength)
{
    ASSERT_EQ(serve(TT_COLOUR_ILLUMINANT, r_, nullptr), 0);
    EXPECT_EQ(name_view(r_->header.name), u"Illuminant D65");
    EXPECT_EQ(r_->point_count, 31);
    EXPECT_EQ(r_->values[10], illuminant_value_at(colour_selections().illuminant, 500));

    for (int i = 0; i < 31; ++i)
        r_->values[i] = 0.01 * i;
    spectrum_refresh_spline(*r_);
    double lambda = 455.9;  // truncated to 455 nm
    ASSERT_EQ(serve(TT_COLOUR_VALUE_AT, r_, &lambda), 0);
    EXPECT_NEAR(lambda, 0.055, 1e-3);
    double nan = std::nan("");
    EXPECT_EQ(serve(TT_COLOUR_VALUE_AT, r_, &nan), -1);
}

// A spectrum built for a colour has that colour (the reconstruction on 400..700 nm is close).
TEST_F(ColourServiceTest, SpectraFromLabAndXyzAndOneCorrectiveStep)
{
    double lab[3] = {60.0, 20.0, -15.0};
    ASSERT_EQ(serve(TT_COLOUR_FROM_LAB, r_, lab), 0);
    EXPECT_EQ(name_view(r_->header.name), u"from Lab at D65/10°");
    EXPECT_GT(r_->header.created, 0);
    Lab got{};
    ASSERT_EQ(record_lab(r_, got), 1);
    EXPECT_NEAR(got.L, 60.0, 1.5);
    EXPECT_NEAR(got.a, 20.0, 1.5);
    EXPECT_NEAR(got.b, -15.0, 1.5);

    double target[3] = {0.30, 0.25, 0.20};
    ASSERT_EQ(serve(TT_COLOUR_FROM_XYZ, r_, target), 0);
    EXPECT_EQ(name_view(r_->header.name), u"from XYZ at D65/10°");
    auto distance = [&] {
        const auto v = xyz();
        return std::hypot(v[0] - target[0], v[1] - target[1], v[2] - target[2]);
    };
    const double before = distance();
    for (double& v : r_->values)
        v *= 1.1;
    const double off = distance();
    ASSERT_EQ(serve(TT_COLOUR_ADJUST_TO_XYZ, r_, target), 0);
    EXPECT_LT(distance(), off / 4);
    EXPECT_LT(before, 0.01);
}

TEST_F(ColourServiceTest, WhitenessAndMissingInputs)
{
    // A perfect white diffuser: CIE whiteness 100 under the current D65 and 10°.
    for (int i = 0; i < 31; ++i)
        r_->values[i] = 1.0;
    r_->point_count = 31;
    double w = 0.0;
    ASSERT_EQ(serve(TT_COLOUR_WHITENESS, r_, &w), 0);
    EXPECT_NEAR(w, 100.0, 1e-9);
    colour_selections().illuminant = nullptr;  // no illuminant: not available
    colour_service_publish(current_colour_conditions());
    EXPECT_EQ(serve(TT_COLOUR_WHITENESS, r_, &w), -1);
    EXPECT_TRUE(std::isnan(w));

    SpectrumPtr orphan = spectrum_new();  // no owner, so no grid
    double v[3] = {1, 2, 3};
    EXPECT_EQ(serve(TT_COLOUR_FROM_XYZ, orphan.get(), v), -1);
    EXPECT_EQ(serve(TT_COLOUR_XYZ, orphan.get(), v), -1);
    EXPECT_EQ(serve(TT_COLOUR_ILLUMINANT, orphan.get(), nullptr), -1);
    EXPECT_EQ(serve(TT_COLOUR_FROM_LAB, r_, nullptr), -1);
    EXPECT_EQ(serve(TT_COLOUR_XYZ, nullptr, v), -1);
    EXPECT_EQ(serve(7, r_, v), -1);
    colour_selections().illuminant = nullptr;
    EXPECT_EQ(serve(TT_COLOUR_FROM_XYZ, r_, v), -1);
}

std::atomic<int> g_releases{0};

void count_release(const SpectrumRecord&)
{
    ++g_releases;
}

// The service's own working records are never announced as released: the listeners (the
// collections) belong to the interface thread, and a driver asks from its own.
TEST_F(ColourServiceTest, TheServiceAnnouncesNoReleaseOnTheDriversThread)
{
    ASSERT_TRUE(record_release_subscribe(count_release));
    const int before = g_releases.load();
    std::thread([&] {
        std::array<double, 3> v{};
        serve(TT_COLOUR_XYZ, r_, v.data());
        serve(TT_COLOUR_ILLUMINANT, r_, nullptr);
    }).join();
    EXPECT_EQ(g_releases.load(), before);
}

// A driver's thread works on what was published: the selections, the settings and the
// illuminant list may change or go meanwhile, and only the next publication changes the answer.
TEST_F(ColourServiceTest, DriverThreadsWorkOnThePublishedConditions)
{
    for (int i = 0; i < 31; ++i)
        r_->values[i] = 0.2 + 0.02 * i;
    const std::array<double, 3> published = xyz();
    ASSERT_GT(published[1], 0.0);

    colour_selections().illuminant = illuminant_by_name("CIE_A");
    ASSERT_NE(colour_selections().illuminant, nullptr);
    settings().weighting = 2;
    illuminant_list_free();  // frees every illuminant and clears the selections
    std::array<double, 3> seen{};
    std::u16string name;
    int result = -1;
    std::thread([&] {
        result = serve(TT_COLOUR_XYZ, r_, seen.data());
        if (serve(TT_COLOUR_ILLUMINANT, r_, nullptr) == 0)
            name = name_view(r_->header.name);
    }).join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(seen, published);
    EXPECT_EQ(name, u"Illuminant D65");

    colour_service_publish(current_colour_conditions());  // now without illuminants
    EXPECT_EQ(serve(TT_COLOUR_XYZ, r_, seen.data()), -1);
}

// Publishing while a driver's thread asks: every answer is one whole snapshot's (for the thread
// sanitizer, make tsan, also that nothing is shared unguarded).
TEST_F(ColourServiceTest, PublishingWhileADriverThreadAsks)
{
    for (int i = 0; i < 31; ++i)
        r_->values[i] = 0.5;
    const Illuminant* d65 = colour_selections().illuminant;
    const Illuminant* a = illuminant_by_name("CIE_A");
    ASSERT_NE(a, nullptr);
    std::array<double, 3> under_a{}, under_d65{};
    colour_selections().illuminant = a;
    colour_service_publish(current_colour_conditions());
    ASSERT_EQ(serve(TT_COLOUR_XYZ, r_, under_a.data()), 0);
    colour_selections().illuminant = d65;
    colour_service_publish(current_colour_conditions());
    ASSERT_EQ(serve(TT_COLOUR_XYZ, r_, under_d65.data()), 0);
    ASSERT_NE(under_a, under_d65);

    std::atomic<bool> done{false};
    int odd = 0, answers = 0;
    std::thread driver([&] {
        while (!done.load()) {
            std::array<double, 3> v{};
            if (serve(TT_COLOUR_XYZ, r_, v.data()) != 0 || (v != under_a && v != under_d65))
                ++odd;
            ++answers;
        }
    });
    for (int i = 0; i < 200; ++i) {
        colour_selections().illuminant = i % 2 ? d65 : a;
        settings().decmc_l = 1.0 + i % 3;  // a setting the services do not use changes too
        colour_service_publish(current_colour_conditions());
    }
    done.store(true);
    driver.join();
    EXPECT_EQ(odd, 0) << answers;
}

} // namespace
