// Text input (standard input, a pipe) read a line at a time, for commands that take one item per
// line. Never more than one line of at most a limit is held: a longer line is reported as soon as
// it passes the limit and the rest of it is skipped, so endless input cannot make the program grow.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class LineInput {
public:
    enum class Status {
        Line,     // a line, without its line end
        TooLong,  // the line passed the limit; what is left of it is skipped by the next call
        End,      // no more input
        Error,    // reading failed (errno says why)
    };

    // Reads from `fd`, which it does not own, `chunk` bytes at a time (at least 1); lines end in
    // LF, CRLF or CR and hold at most `limit` bytes.
    LineInput(int fd, size_t limit, size_t chunk = 65536) : fd_(fd), limit_(limit), buffer_(chunk ? chunk : 1) {}

    // The next line; `line` stays valid until the next call.
    Status next(std::string_view& line);
    // 1-based number of the line last returned.
    long number() const { return number_; }

private:
    bool fill();  // false at the end of the input or on an error (error_ set)

    int fd_;
    size_t limit_;
    std::string line_;
    std::vector<char> buffer_;
    size_t begin_ = 0, end_ = 0;
    long number_ = 0;
    bool skipping_ = false;     // inside a line already reported as too long
    bool after_cr_ = false;     // the last line ended in CR: a LF right after it belongs to it
    bool error_ = false;
};

// Whether `fd` can be read as lines: a file, a pipe, a socket, a terminal or /dev/null. Otherwise
// (a folder, an endless device such as /dev/zero) false, with why in `reason` ("standard input is
// a character device, not a file, a pipe or a terminal").
bool line_input_acceptable(int fd, const char* what, std::string& reason);
