// The host of the commands that drive an instrument without a window: posted tasks and timers
// wait in queues and run on the command's own thread inside run_until; message boxes and status
// texts are the command's to answer.
#pragma once

#include "base/host_services.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class HeadlessHost : public HostServices {
public:
    void beep(int, int) override {}
    void timer_start(int id, int milliseconds, std::function<void()> on_fire) override;
    void timer_kill(int id) override;
    // Thread-safe: the instrument's reading thread posts its results here.
    void post(std::function<void()> task) override;

    // Runs posted tasks and due timers until `done` holds after a pass that left nothing posted;
    // false when `limit` passes first.
    bool run_until(const std::function<bool()>& done, std::chrono::steady_clock::duration limit);

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> posted_;
    std::map<int, std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> timers_;
};

// Puts back the host the command replaced, whatever way it ends.
class HostGuard {
public:
    explicit HostGuard(std::unique_ptr<HostServices> h);
    ~HostGuard();
    HostGuard(const HostGuard&) = delete;
    HostGuard& operator=(const HostGuard&) = delete;

private:
    std::unique_ptr<HostServices> previous_;
};

class CommandSession;
class Document;

// Reads an existing OUT.cxf into the document; true when it is not there or was read, else false
// after saying that it is left as it is.
bool load_existing(const CommandSession& session, Document& doc, const std::string& path);
