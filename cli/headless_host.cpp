#include "cli/headless_host.h"

#include "cli/command_session.h"
#include "cli/tsv_output.h"

#include <cerrno>
#include <sys/stat.h>

void HeadlessHost::timer_start(int id, int milliseconds, std::function<void()> on_fire)
{
    timers_[id] = {std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds), std::move(on_fire)};
}

void HeadlessHost::timer_kill(int id)
{
    timers_.erase(id);
}

void HeadlessHost::post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
    }
    wake_.notify_one();
}

bool HeadlessHost::run_until(const std::function<bool()>& done, std::chrono::steady_clock::duration limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(posted_);
        }
        for (auto& t : tasks)
            t();
        const auto now = std::chrono::steady_clock::now();
        // A timer may start or kill timers when it fires: the walk starts again after each.
        for (auto it = timers_.begin(); it != timers_.end();) {
            if (it->second.first > now) {
                ++it;
                continue;
            }
            std::function<void()> fire = std::move(it->second.second);
            timers_.erase(it);
            fire();
            it = timers_.begin();
        }
        bool idle = false;
        {
            std::lock_guard lock(mutex_);
            idle = posted_.empty();
        }
        if (idle && done())
            return true;
        if (now > end)
            return false;
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return !posted_.empty(); });
    }
}

HostGuard::HostGuard(std::unique_ptr<HostServices> h) : previous_(set_host(std::move(h))) {}

HostGuard::~HostGuard()
{
    set_host(std::move(previous_));
}

bool load_existing(const CommandSession& session, Document& doc, const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        return true;  // created when missing
    if (session.open(doc, path))
        return true;
    session.say("'" + tsv_escape(path) + "' cannot be read as a CxF file; it is left as it is");
    return false;
}
