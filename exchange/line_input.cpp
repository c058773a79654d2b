#include "exchange/line_input.h"

#include "exchange/input_file.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

bool LineInput::fill()
{
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0;
            return false;
        }
        begin_ = 0;
        end_ = static_cast<size_t>(n);
        return true;
    }
}

LineInput::Status LineInput::next(std::string_view& line)
{
    line_.clear();
    bool started = false;  // bytes of a new line seen
    for (;;) {
        if (begin_ == end_ && !fill()) {
            if (error_)
                return Status::Error;
            if (!started || skipping_)
                return Status::End;
            ++number_;
            line = line_;
            return Status::Line;
        }
        if (after_cr_) {
            after_cr_ = false;
            if (buffer_[begin_] == '\n' && ++begin_ == end_)
                continue;
        }
        const std::string_view chunk(buffer_.data() + begin_, end_ - begin_);
        const size_t stop = chunk.find_first_of("\r\n");
        const std::string_view part = chunk.substr(0, stop);
        begin_ += part.size();
        if (skipping_) {
            if (stop == std::string_view::npos)
                continue;
        } else {
            started = true;
            if (line_.size() + part.size() > limit_) {
                // Reported now, not at its end, which may never come.
                skipping_ = true;
                line_.clear();
                ++number_;
                line = {};
                return Status::TooLong;
            }
            line_.append(part);
            if (stop == std::string_view::npos)
                continue;
        }
        after_cr_ = buffer_[begin_] == '\r';
        ++begin_;
        if (skipping_) {
            skipping_ = false;
            started = false;
            continue;
        }
        ++number_;
        line = line_;
        return Status::Line;
    }
}

bool line_input_acceptable(int fd, const char* what, std::string& reason)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = std::string("cannot read ") + what + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || ::isatty(fd))
        return true;
    struct stat null {};
    if (S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && null.st_rdev == st.st_rdev)
        return true;
    reason = std::string(what) + " is " + input_file_kind(st.st_mode) + ", not a file, a pipe or a terminal";
    return false;
}
