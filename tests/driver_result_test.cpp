// A driver's result taken into the program: a copy of its own, never reading outside a record
// nor keeping a pointer into the driver's memory.
#include "device_fixture.h"

#include "base/fixed_text.h"
#include "device/driver_result.h"
#include "measure/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A result as a careless driver leaves it: texts without terminators, its own pointers set.
void place(driver::Measurement& m, const WavelengthGrid& g)
{
    m.first_wavelength = g.first;
    m.last_wavelength = g.last;
    m.step = g.step;
}

struct DriverResult {
    driver::Measurement m{};
    driver::SpectrumRecord spectra[3]{};
    driver::Measurement other{};

    DriverResult()
    {
        std::fill(std::begin(m.header.name), std::end(m.header.name), u'N');
        std::fill(std::begin(m.comment), std::end(m.comment), u'c');
        std::memset(m.serial_number, 'S', sizeof m.serial_number);
        m.header.kind = static_cast<MeasurementKind>(9);
        m.header.next = m.header.previous = &other.header;
        m.linked_standard = &other;
        m.recipe_count = 5;
        m.accumulator_count = 2;
        m.custom_value_count = 99;
        place(m, {.first = 400, .last = 700, .step = 10});
        for (int i = 0; i < 3; ++i) {
            driver::SpectrumRecord& s = spectra[i];
            s.header.owner = &other;
            s.point_count = 31;
            for (int k = 0; k < 31; ++k)
                s.values[k] = 0.01 * k + i;
            s.values[31] = 123.0;  // beyond the grid: not carried
            s.colour[0] = 55.0;
            s.reading_count = 7;
            std::memset(s.geometry_text, 'g', sizeof s.geometry_text);
            m.spectra[i] = &s;
        }
        copy_text(spectra[0].header.name, std::u16string_view(u"SPIN"));
        m.spectrum_count = 3;
    }
};

TEST(DriverResult, CopyIsTerminatedAndOwnsNothingOfTheDriver)
{
    DriverResult r;
    LogCapture log;
    MeasurementPtr c = driver_result_copy(r.m);
    ASSERT_TRUE(c);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(c->header.kind, MeasurementKind::Sample);
    EXPECT_EQ(name_view(c->header.name).size(), size_t{kNameCapacity - 1});
    EXPECT_EQ(c->comment[kCommentCapacity - 1], 0);
    EXPECT_EQ(c->serial_number[kTextCapacity - 1], 0);
    EXPECT_EQ(c->linked_standard, nullptr);
    EXPECT_EQ(c->header.next, nullptr);
    EXPECT_EQ(c->recipe_count(), 0);
    EXPECT_EQ(c->accumulator_count(), 0);
    EXPECT_EQ(c->custom_value_count, kMaxCustomValues);
    ASSERT_EQ(c->spectrum_count(), 3);
    for (int i = 0; i < 3; ++i) {
        const SpectrumRecord& s = *c->spectra[i];
        EXPECT_NE(static_cast<const void*>(&s), static_cast<const void*>(&r.spectra[i]));
        EXPECT_EQ(s.header.owner, c.get());
        EXPECT_EQ(s.values[30], 0.3 + i);
        EXPECT_EQ(s.values[31], 0.0);
        EXPECT_EQ(s.colour[0], 0.0);
        EXPECT_EQ(s.reading_count, 0);
        EXPECT_EQ(s.geometry_text[kTextCapacity - 1], 0);
        EXPECT_TRUE(s.spline_valid);
    }
    EXPECT_EQ(name_view(c->spectra[0]->header.name), u"SPIN");
    EXPECT_EQ(name_view(c->spectra[1]->header.name), u"2");  // unnamed spectra are numbered
    r.m.header.kind = MeasurementKind::Standard;
    EXPECT_EQ(driver_result_copy(r.m)->header.kind, MeasurementKind::Standard);
}

TEST(DriverResult, SpectraThatCannotBeTakenAreLeftOut)
{
    DriverResult r;
    r.spectra[0].values[4] = std::nan("");
    r.spectra[1].point_count = 1024;
    r.m.spectra[2] = nullptr;
    LogCapture log;
    EXPECT_EQ(driver_result_copy(r.m), nullptr);
    EXPECT_EQ(log.text(),
              "hw: Result spectrum 1 refused: values that are not finite numbers\n"
              "hw: Result spectrum 2 refused: 1024 values on a grid of 31\n"
              "hw: Result spectrum 3 is missing\n"
              "hw: Result refused: no usable spectrum\n");

    DriverResult negative;
    negative.m.spectrum_count = -4;
    EXPECT_EQ(driver_result_copy(negative.m), nullptr);
}

TEST(DriverResult, GridsARecordCannotHoldAreRefused)
{
    const WavelengthGrid grids[] = {{400, 700, 0}, {400, 700, -10}, {700, 400, 10}, {0, 700, 10}, {380, 1404, 1}};
    for (const WavelengthGrid& g : grids) {
        DriverResult r;
        place(r.m, g);
        LogCapture log;
        EXPECT_EQ(driver_result_copy(r.m), nullptr) << g.first << " " << g.last << " " << g.step;
        EXPECT_EQ(log.text().rfind("hw: Result refused: grid ", 0), 0u) << log.text();
    }
}

} // namespace
