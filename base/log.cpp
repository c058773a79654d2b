#include "base/log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Everything the log owns; one instance for the whole process.
struct LogState {
    std::mutex mutex;           // one call's text is never interleaved with another's
    FILE* file = nullptr;
    // file's descriptor for the crash handler, which reads it without the mutex. Cleared before
    // the file is closed, so that a fault from then on writes nothing rather than into whatever
    // file takes the descriptor number next.
    std::atomic<int> fd{-1};
    static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads fd");
    std::function<void(std::string_view)> sink;
};

LogState& state()
{
    static LogState s;
    return s;
}

} // namespace

int log_printf(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return n;
    const size_t len = std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1);
    const std::string_view text(buffer, len);

    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.sink)
        s.sink(text);
    if (s.file) {
        std::fwrite(buffer, 1, len, s.file);
        if (text.find('\n') != std::string_view::npos)
            std::fflush(s.file);
    }
    return n;
}

namespace {

// Caller holds the mutex.
void close_file(LogState& s)
{
    s.fd.store(-1);
    if (s.file)
        std::fclose(s.file);
    s.file = nullptr;
}

} // namespace

bool log_open(const std::string& path)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    close_file(s);
    // The previous run's log may end in its crash report: keep it as "<path>.1", replacing any
    // older one. When it cannot be renamed (or there is none) the new log starts regardless.
    const std::string kept = path + ".1";
    std::rename(path.c_str(), kept.c_str());
    s.file = std::fopen(path.c_str(), "w+");
    if (!s.file)
        return false;
    s.fd.store(fileno(s.file));
    return true;
}

void log_close()
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    close_file(s);
}

bool log_is_open()
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.file != nullptr;
}

int log_fd()
{
    // Read without the lock: the crash handler must not block on a mutex a faulting thread holds.
    return state().fd.load();
}

void log_set_sink(std::function<void(std::string_view)> sink)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}
