#include "base/log.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Everything the log owns; one instance for the whole process.
struct LogState {
    std::mutex mutex;           // one call's text is never interleaved with another's
    FILE* file = nullptr;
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

bool log_open(const std::string& path)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file)
        std::fclose(s.file);
    s.file = std::fopen(path.c_str(), "w+");
    return s.file != nullptr;
}

void log_close()
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file)
        std::fclose(s.file);
    s.file = nullptr;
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
    FILE* f = state().file;
    return f ? fileno(f) : -1;
}

void log_set_sink(std::function<void(std::string_view)> sink)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}
