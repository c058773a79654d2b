// Checking that a reader never waits on a named pipe put where a file is expected.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// Runs `work` on a thread and reports whether it finished without waiting. A reader stuck opening
// the named pipe at `fifo` (such an open waits for a writer) is let go by opening and closing the
// pipe's other end, so that a failing test ends instead of hanging.
inline bool runs_without_waiting_on(const std::string& fifo, const std::function<void()>& work)
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(3)) == std::future_status::ready) {
        done.get();
        return true;
    }
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0)
        ::close(writer);
    done.get();
    return false;
}
