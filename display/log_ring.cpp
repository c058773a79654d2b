#include "display/log_ring.h"

#include "base/log.h"

#include <algorithm>

LogRing::LogRing() : text_(kTextBytes), index_(kLines) {}

void LogRing::append(std::string_view text)
{
    std::lock_guard lock(mutex_);
    for (char ch : text) {
        if (ch == '\r')
            continue;
        if (ch == '\n') {
            if (!line_open_) {  // an empty line still takes an entry
                index_[opened_ % kLines] = {written_, 0};
                ++opened_;
            }
            line_open_ = false;
            continue;
        }
        if (!line_open_) {
            index_[opened_ % kLines] = {written_, 0};
            ++opened_;
            line_open_ = true;
        }
        text_[written_ % kTextBytes] = ch;
        ++written_;
        ++index_[(opened_ - 1) % kLines].length;
    }
}

std::vector<std::string> LogRing::lines(size_t count, size_t offset) const
{
    std::lock_guard lock(mutex_);
    const uint64_t held = std::min<uint64_t>(opened_, kLines);
    std::vector<std::string> out;
    if (offset >= held)
        return out;
    const uint64_t last = opened_ - offset;  // one past the newest line shown
    const uint64_t first = last - std::min<uint64_t>(count, held - offset);
    for (uint64_t n = first; n < last; ++n) {
        const Entry& e = index_[n % kLines];
        if (!readable(e))
            continue;
        std::string line(e.length, '\0');
        for (size_t i = 0; i < e.length; ++i)
            line[i] = text_[(e.start + i) % kTextBytes];
        out.push_back(std::move(line));
    }
    return out;
}

size_t LogRing::size() const
{
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::min<uint64_t>(opened_, kLines));
}

uint64_t LogRing::opened() const
{
    std::lock_guard lock(mutex_);
    return opened_;
}

void LogRing::clear()
{
    std::lock_guard lock(mutex_);
    written_ = 0;
    opened_ = 0;
    line_open_ = false;
}

LogRing& log_ring()
{
    static LogRing ring;
    return ring;
}

void log_ring_attach()
{
    log_set_sink([](std::string_view text) { log_ring().append(text); });
}

size_t log_scroll_after_append(size_t offset, uint64_t added)
{
    return offset == 0 ? 0 : offset + static_cast<size_t>(added);
}

size_t log_scroll_max(size_t held, size_t visible) { return held > visible ? held - visible : 0; }
