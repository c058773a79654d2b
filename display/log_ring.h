// The log view's memory ("Log"): the last lines of the program log in a text store of 256 KiB with
// an index of the last 1024 lines, fed by the log's sink from any thread, and the view's scroll
// offset, counted in lines up from the newest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class LogRing {
public:
    static constexpr size_t kTextBytes = 256 * 1024;
    static constexpr size_t kLines = 1024;

    LogRing();

    // Appends logged text: carriage returns are dropped, a line feed ends the current line; the
    // next text opens a new index entry, over the oldest once 1024 are held. Thread-safe.
    void append(std::string_view text);
    // Up to `count` lines ending `offset` lines before the newest, oldest first. Lines whose text
    // the store has overwritten since are left out. Thread-safe.
    std::vector<std::string> lines(size_t count, size_t offset = 0) const;
    // Lines held (at most 1024).
    size_t size() const;
    // Index entries opened since the start: grows with every new line, for noticing new text.
    uint64_t opened() const;
    void clear();

private:
    struct Entry {
        uint64_t start = 0;  // absolute byte position of the line's first byte
        size_t length = 0;
    };
    bool readable(const Entry& e) const { return written_ - e.start <= kTextBytes; }

    mutable std::mutex mutex_;
    std::vector<char> text_;
    std::vector<Entry> index_;
    uint64_t written_ = 0;     // bytes ever stored
    uint64_t opened_ = 0;      // entries ever opened; the newest is (opened_ - 1) % kLines
    bool line_open_ = false;   // the newest entry takes more text
};

// The ring the program's log feeds.
LogRing& log_ring();
// Makes log_ring() the log's sink (the log keeps one sink: this replaces any other).
void log_ring_attach();

// The offset after `added` new lines: a view at the newest lines stays there; a view scrolled back
// keeps showing the same lines.
size_t log_scroll_after_append(size_t offset, uint64_t added);
// The largest offset that still fills a window of `visible` lines from `held` lines.
size_t log_scroll_max(size_t held, size_t visible);
