// The simulated instrument's calibration answers the program the moment it asks: a reply to the
// instrument's question (place the black trap) that arrives while the instrument is still raising
// that question must not be refused as "busy".
#include "device_fixture.h"

#include "device/driver_library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace {

std::atomic<Spectro*> g_driver{nullptr};
std::future<int> g_reply;
std::atomic<int> g_done{0};

// Answers the trap question from another thread at once and keeps the instrument's own thread in
// this callback for a while, as a busy program's event dispatch would.
void TT_CDECL on_event(Spectro* d, int code, int value)
{
    if (code != TT_EVENT_CALIBRATION)
        return;
    if (value == TT_CALIBRATION_CONFIRM && !g_reply.valid()) {
        g_reply = std::async(std::launch::async, [d] { return d->calibrate(0.0); });
        g_reply.wait_for(std::chrono::milliseconds(100));
    } else if (value == TT_CALIBRATION_DONE || value == TT_CALIBRATION_FAILED) {
        g_done = value == TT_CALIBRATION_DONE ? 1 : -1;
    }
}

TEST(SimulatorCalibration, AReplyWhileTheQuestionIsRaisedIsTaken)
{
    ScopedEnv env{{"TT_SIM_DELAY_MS", "1"}};
    DriverLoadStatus status;
    std::unique_ptr<LoadedDriver> driver = driver_load(simulator_path(), &status);
    ASSERT_TRUE(driver) << driver_status_text(status);
    Spectro* d = driver->descriptor();
    const TtEventCallback program_event = d->event;
    d->event = on_event;
    ASSERT_GE(d->connect("sim", 9600), 0);

    EXPECT_EQ(d->calibrate(0.0), TT_CALIBRATION_CONFIRM);  // place the white tile
    EXPECT_EQ(d->calibrate(0.0), TT_CALIBRATION_WAIT);     // measuring it; then the trap is asked
    for (int i = 0; i < 500 && !g_reply.valid(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(g_reply.valid()) << "the instrument never asked for the black trap";
    EXPECT_EQ(g_reply.get(), TT_CALIBRATION_WAIT) << d->message;  // measuring the trap, not "busy"
    for (int i = 0; i < 500 && g_done == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g_done.load(), 1);

    d->disconnect();
    d->event = program_event;
}

} // namespace
