// An automatic-reset event: set() lets exactly one wait through (the one waiting, or the next to
// come) and clears itself as that wait returns. The stop signal of the automatic connection.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class AutoResetEvent {
public:
    void set();
    void reset();
    // Waits until the event is set (true, and clears it) or the time has passed (false).
    bool wait_for(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
};
