// What LineInput must give for a text, worked out the plain way (the whole text split at once),
// and what it does give reading the text through a descriptor a few bytes at a time. Shared by the
// fuzz target and the ordinary test of its seeds.
#pragma once

#include "exchange/line_input.h"

#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

struct LineResult {
    bool too_long = false;
    std::string text;  // empty when too long
    long number = 0;

    friend bool operator==(const LineResult&, const LineResult&) = default;
};

// The lines of `text` (ended by LF, CRLF or CR; a last line without its end counts when it has
// bytes), numbered from 1, those longer than `limit` marked too long.
inline std::vector<LineResult> expected_lines(std::string_view text, size_t limit)
{
    std::vector<LineResult> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        const long number = static_cast<long>(lines.size()) + 1;
        lines.push_back(line.size() > limit ? LineResult{true, {}, number} : LineResult{false, std::string(line), number});
        pos = end;
        if (pos < text.size())
            pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
    }
    return lines;
}

// LineInput's results for `text` read `chunk` bytes at a time; false when the text could not be
// put behind a descriptor or reading failed.
inline bool line_input_results(std::string_view text, size_t limit, size_t chunk, std::vector<LineResult>& out)
{
    out.clear();
    const int fd = ::memfd_create("line-input", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::lseek(fd, 0, SEEK_SET) == 0;
    LineInput input(fd, limit, chunk);
    std::string_view line;
    while (ok) {
        const LineInput::Status status = input.next(line);
        if (status == LineInput::Status::End)
            break;
        if (status == LineInput::Status::Error)
            ok = false;
        else if (status == LineInput::Status::TooLong)
            out.push_back({true, {}, input.number()});
        else
            out.push_back({false, std::string(line), input.number()});
    }
    ::close(fd);
    return ok;
}

// A seed or fuzz input: its first byte chooses the chunk size (1..16), its second the limit
// (0..31), the rest is the text.
struct LineInputCase {
    size_t chunk, limit;
    std::string_view text;
};

inline LineInputCase line_input_case(std::string_view data)
{
    const auto byte = [&](size_t i) { return i < data.size() ? static_cast<unsigned char>(data[i]) : 0u; };
    return {1 + byte(0) % 16, byte(1) % 32, data.size() > 2 ? data.substr(2) : std::string_view()};
}
