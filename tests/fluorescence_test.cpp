#include "base/settings.h"
#include "colour/fluorescence.h"
#include "measure/measurement.h"
#include "process_state.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Fluorescence, FluorescentPartSplitsAndRescales)
{
    const ScopedSettings defaults;
    auto inc = make_record(400, 700, 10, ramp(31, 0.5, 0.01));
    auto exc = make_record(400, 700, 10, ramp(31, 0.4, 0.01));
    exc.r->filter = 1;  // UV excluded: the pair is swapped into place
    SpectrumRecord* included = inc.r;
    ASSERT_EQ(uv_split(exc.r, inc.r), 0);
    ASSERT_TRUE(included->work_buffer.allocated());
    EXPECT_NEAR(included->work_buffer[10], 0.1, 1e-12);
    EXPECT_NEAR(included->values[10], 0.6, 1e-12);  // scale 1 keeps the values

    ASSERT_EQ(uv_rescale(included, 1.0), 0);
    EXPECT_NEAR(included->values[10], 0.6, 1e-12);
    ASSERT_EQ(uv_rescale(included, 2.0), 0);
    EXPECT_NEAR(included->values[10], 0.7, 1e-12);
    EXPECT_EQ(settings().uv_scale, 2.0);
    EXPECT_EQ(uv_rescale(exc.r, 3.0), -1);  // no fluorescent part: nothing changes
    EXPECT_EQ(settings().uv_scale, 2.0);
    EXPECT_EQ(uv_split(nullptr, inc.r), -1);
}

TEST(Fluorescence, FluorescentSplitAcrossDifferentGridsStaysInBounds)
{
    const ScopedSettings defaults;
    auto inc = make_record(360, 830, 1, ramp(471, 0.5, 0.0));
    auto exc = make_record(400, 700, 20, ramp(16, 0.4, 0.0));
    ASSERT_EQ(uv_split(inc.r, exc.r), 0);
    EXPECT_NEAR(inc.r->work_buffer[0], 0.1, 1e-12);    // 360 nm: the excluded record extended
    EXPECT_NEAR(inc.r->work_buffer[470], 0.1, 1e-12);  // 830 nm
    auto wide = make_record(400, 700, 10, ramp(31, 0.5, 0.0));
    auto narrow_owner_less = make_record(400, 700, 10, ramp(31, 0.4, 0.0));
    narrow_owner_less.r->header.owner = nullptr;
    EXPECT_EQ(uv_split(wide.r, narrow_owner_less.r), -1);
    narrow_owner_less.r->header.owner = narrow_owner_less.m.get();
}
