// Weighting tables: which inputs get one, that a table never outlives its illuminant list, and
// that every thread keeps its own. The sums themselves are checked bit for bit against the plain
// loop in record_colour_test.cpp.
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/tristimulus.h"
#include "colour/weighting_table.h"
#include "measure/measurement.h"
#include "process_state.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

constexpr WavelengthGrid kGrid{400, 700, 10};

TEST(WeightingTable, KeptForListedIlluminantsAndTheBuiltInObservers)
{
    const ScopedColourState state(true);
    Illuminant* d65 = illuminant_by_name("CIE_D65");
    ASSERT_NE(d65, nullptr);
    const WeightingTable* t = weighting_table(d65, &observer_cie1964, kGrid);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->points, 31);
    EXPECT_EQ(weighting_table(d65, &observer_cie1964, kGrid), t);  // built once
    EXPECT_NE(weighting_table(d65, &observer_cie1931, kGrid), t);
    EXPECT_NE(weighting_table(d65, &observer_cie1964, WavelengthGrid{400, 700, 5}), nullptr);

    // An illuminant the caller owns (and may change) and an observer of its own get no table.
    Illuminant own = *d65;
    EXPECT_EQ(weighting_table(&own, &observer_cie1964, kGrid), nullptr);
    Observer other = observer_cie1964;
    EXPECT_EQ(weighting_table(d65, &other, kGrid), nullptr);
}

TEST(WeightingTable, CallersIlluminantIsReadAfreshAfterAChange)
{
    const ScopedColourState state(true);
    Illuminant own = *illuminant_by_name("CIE_D65");
    RecordFixture f = make_record(400, 700, 10, ramp(31, 0.2, 0.01));
    TristimulusSums before, after;
    ASSERT_TRUE(tristimulus_sums(f.r, &own, &observer_cie1964, before));
    for (double& v : own.values)
        v *= 2.0;
    ASSERT_TRUE(tristimulus_sums(f.r, &own, &observer_cie1964, after));
    EXPECT_EQ(after.k, 2.0 * before.k);
}

TEST(WeightingTable, DroppedWhenTheIlluminantListIsFreedOrReloaded)
{
    RecordFixture f = make_record(400, 700, 10, ramp(31, 0.2, 0.01));
    TristimulusSums first, second;
    {
        const ScopedColourState state(true);
        const Illuminant* a = illuminant_by_name("CIE_A");
        const WeightingTable* t = weighting_table(a, &observer_cie1931, kGrid);
        ASSERT_NE(t, nullptr);
        const uint64_t generation = t->generation;
        ASSERT_TRUE(tristimulus_sums(f.r, a, &observer_cie1931, first));
        illuminant_scan_dir(TINTRACK_BIN_DIR);  // frees the list and loads it again
        const Illuminant* reloaded = illuminant_by_name("CIE_A");
        const WeightingTable* fresh = weighting_table(reloaded, &observer_cie1931, kGrid);
        ASSERT_NE(fresh, nullptr);
        EXPECT_GT(fresh->generation, generation);
        ASSERT_TRUE(tristimulus_sums(f.r, reloaded, &observer_cie1931, second));
    }
    EXPECT_EQ(first.x, second.x);
    EXPECT_EQ(first.k, second.k);
}

TEST(WeightingTable, EveryThreadKeepsItsOwn)
{
    const ScopedColourState state(true);
    const Illuminant* d65 = illuminant_by_name("CIE_D65");
    const WeightingTable* mine = weighting_table(d65, &observer_cie1964, kGrid);
    RecordFixture f = make_record(400, 700, 10, ramp(31, 0.2, 0.01));
    TristimulusSums here, there;
    ASSERT_TRUE(tristimulus_sums(f.r, d65, &observer_cie1964, here));
    const WeightingTable* theirs = nullptr;
    std::thread worker([&] {
        theirs = weighting_table(d65, &observer_cie1964, kGrid);
        tristimulus_sums(f.r, d65, &observer_cie1964, there);
    });
    worker.join();
    EXPECT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(std::memcmp(&here, &there, sizeof here), 0);
}

} // namespace
