// Release listeners: any number of them hear every release, measurement listeners hear until their
// subscription goes, and listeners may release records and end subscriptions while they are called.
#include "measure/measurement.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<const SpectrumRecord*> g_heard[8];

template <int N>
void hear(const SpectrumRecord& r)
{
    g_heard[N].push_back(&r);
}

TEST(ReleaseListeners, AnyNumberOfRecordListenersHearEveryRelease)
{
    const RecordReleaseListener listeners[] = {hear<0>, hear<1>, hear<2>, hear<3>,
                                               hear<4>, hear<5>, hear<6>, hear<7>};
    for (const RecordReleaseListener l : listeners) {
        EXPECT_TRUE(record_release_subscribe(l));
        EXPECT_TRUE(record_release_subscribe(l));  // once only
    }
    for (auto& h : g_heard)
        h.clear();
    auto m = make_measurement(400, 700, 10);
    SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
    spectrum_remove(s);
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(g_heard[n], std::vector<const SpectrumRecord*>{s}) << "listener " << n;
}

// What a measurement listener saw, with the spectrum releases around it.
struct Heard {
    std::string tag;
    std::vector<const Measurement*> measurements;
    std::vector<int> spectra_in_place;
};

std::vector<std::string> g_log;

void note_spectrum(const SpectrumRecord&)
{
    g_log.push_back("spectrum");
}

void note_measurement(const Measurement& m, void* context)
{
    auto* h = static_cast<Heard*>(context);
    h->measurements.push_back(&m);
    h->spectra_in_place.push_back(m.spectrum_count());
    g_log.push_back(h->tag);
}

TEST(ReleaseListeners, MeasurementListenersHearUntilTheirSubscriptionEnds)
{
    ASSERT_TRUE(record_release_subscribe(note_spectrum));
    Heard a{"a", {}, {}}, b{"b", {}, {}};
    ReleaseSubscription sa = measurement_release_subscribe(note_measurement, &a);
    ReleaseSubscription sb = measurement_release_subscribe(note_measurement, &b);
    ASSERT_TRUE(sa.active());
    ASSERT_TRUE(sb.active());
    g_log.clear();

    auto m1 = make_measurement(400, 700, 10);
    spectrum_add(*m1, -1, nullptr);
    spectrum_add(*m1, -1, nullptr);
    const Measurement* first = m1.get();
    m1.reset();
    // Told before its spectra go, while they are still listed.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a", "b", "spectrum", "spectrum"}));
    EXPECT_EQ(a.measurements, std::vector<const Measurement*>{first});
    EXPECT_EQ(a.spectra_in_place, std::vector<int>{2});
    EXPECT_EQ(b.measurements, std::vector<const Measurement*>{first});

    // A moved subscription goes on; one that ended hears nothing more.
    ReleaseSubscription moved = std::move(sb);
    EXPECT_FALSE(sb.active());
    sa.reset();
    EXPECT_FALSE(sa.active());
    auto m2 = make_measurement(400, 700, 10);
    const Measurement* second = m2.get();
    m2.reset();
    EXPECT_EQ(a.measurements.size(), 1u);
    EXPECT_EQ(b.measurements, (std::vector<const Measurement*>{first, second}));
    moved = ReleaseSubscription();  // assigning ends the one it held
    make_measurement(400, 700, 10).reset();
    EXPECT_EQ(b.measurements.size(), 2u);
}

// A listener that releases a record of its own and ends another subscription while it is called.
struct Meddler {
    MeasurementPtr inner;
    ReleaseSubscription* victim = nullptr;
    std::vector<const Measurement*> heard;
};

void meddle(const Measurement& m, void* context)
{
    auto* self = static_cast<Meddler*>(context);
    self->heard.push_back(&m);
    self->inner.reset();  // a nested release
    if (self->victim)
        self->victim->reset();
}

void count(const Measurement& m, void* context)
{
    static_cast<std::vector<const Measurement*>*>(context)->push_back(&m);
}

TEST(ReleaseListeners, ListenersMayReleaseRecordsAndEndSubscriptionsWhileCalled)
{
    Meddler meddler;
    meddler.inner = make_measurement(400, 700, 10);
    const Measurement* inner = meddler.inner.get();
    std::vector<const Measurement*> victim_heard, last_heard;
    ReleaseSubscription first = measurement_release_subscribe(meddle, &meddler);
    ReleaseSubscription victim = measurement_release_subscribe(count, &victim_heard);
    ReleaseSubscription last = measurement_release_subscribe(count, &last_heard);
    meddler.victim = &victim;

    auto outer = make_measurement(400, 700, 10);
    const Measurement* outer_address = outer.get();
    outer.reset();
    // Ended by the first listener's nested call before its turn came, the victim heard nothing;
    // the listener after it heard both releases.
    EXPECT_EQ(meddler.heard, (std::vector<const Measurement*>{outer_address, inner}));
    EXPECT_TRUE(victim_heard.empty());
    EXPECT_EQ(last_heard, (std::vector<const Measurement*>{inner, outer_address}));
    EXPECT_FALSE(victim.active());

    meddler.victim = nullptr;
    auto later = make_measurement(400, 700, 10);
    const Measurement* later_address = later.get();
    later.reset();
    EXPECT_TRUE(victim_heard.empty());
    EXPECT_EQ(last_heard.back(), later_address);
}

struct Slow {
    std::atomic<bool> entered{false}, left{false};
};

void slow_listener(const Measurement&, void* context)
{
    auto* s = static_cast<Slow*>(context);
    s->entered = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    s->left = true;
}

TEST(ReleaseListeners, EndingASubscriptionWaitsForACallUnderWayOnAnotherThread)
{
    Slow slow;
    ReleaseSubscription sub = measurement_release_subscribe(slow_listener, &slow);
    std::thread releaser([] { make_measurement(400, 700, 10).reset(); });
    while (!slow.entered)
        std::this_thread::yield();
    sub.reset();
    EXPECT_TRUE(slow.left);  // the call under way ended before the subscription did
    releaser.join();
}

} // namespace
