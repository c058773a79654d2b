#include "exchange/input_file.h"

#include "base/unique_fd.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool readable_kind(mode_t mode)
{
    return S_ISREG(mode) || S_ISFIFO(mode);
}

std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

std::string not_a_file(const std::string& path, mode_t mode)
{
    return quoted(path) + " is " + input_file_kind(mode) + ", not a file or a pipe";
}

std::string size_text(size_t bytes)
{
    if (bytes % (size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

InputFileError fail(InputFileError error, std::string text, std::string& message, std::string& out)
{
    out.clear();
    out.shrink_to_fit();
    message = std::move(text);
    return error;
}

} // namespace

const char* input_file_kind(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG: return "a file";
    case S_IFDIR: return "a folder";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFIFO: return "a pipe";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    }
    return "of an unknown kind";
}

InputFileError input_file_read(const std::string& path, std::string& text, std::string& message, size_t limit)
{
    text.clear();
    message.clear();
    // The type first, so that a device is never opened (opening some has effects of its own).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return fail(InputFileError::CannotOpen, "cannot open " + quoted(path) + ": " + std::strerror(errno), message, text);
    if (!readable_kind(st.st_mode))
        return fail(InputFileError::NotAFile, not_a_file(path, st.st_mode), message, text);

    // A named pipe is opened to wait for its writer (an unnamed one never waits); anything else
    // without blocking, in case the path was swapped for a device since the check.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (S_ISFIFO(st.st_mode) ? 0 : O_NONBLOCK);
    UniqueFd fd(::open(path.c_str(), flags));
    if (fd.get() < 0)
        return fail(InputFileError::CannotOpen, "cannot open " + quoted(path) + ": " + std::strerror(errno), message, text);
    if (::fstat(fd.get(), &st) != 0)
        return fail(InputFileError::ReadError, "cannot read " + quoted(path) + ": " + std::strerror(errno), message, text);
    if (!readable_kind(st.st_mode))
        return fail(InputFileError::NotAFile, not_a_file(path, st.st_mode), message, text);
    if ((flags & O_NONBLOCK) && ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0)
        return fail(InputFileError::ReadError, "cannot read " + quoted(path) + ": " + std::strerror(errno), message, text);

    const std::string too_large = quoted(path) + " is larger than " + size_text(limit);
    if (S_ISREG(st.st_mode)) {
        if (static_cast<unsigned long long>(st.st_size) > limit)
            return fail(InputFileError::TooLarge, too_large, message, text);
        text.reserve(static_cast<size_t>(st.st_size));  // files under /proc say 0 and are read all the same
    }
    // Read in chunks up to one byte past the limit: a pipe or a growing file shows its size only so.
    char buffer[65536];
    for (;;) {
        const size_t room = limit - text.size();
        const size_t want = room < sizeof buffer ? room + 1 : sizeof buffer;
        const ssize_t n = ::read(fd.get(), buffer, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(InputFileError::ReadError, "cannot read " + quoted(path) + ": " + std::strerror(errno), message, text);
        if (n == 0)
            return InputFileError::None;
        if (static_cast<size_t>(n) > room)
            return fail(InputFileError::TooLarge, too_large, message, text);
        text.append(buffer, static_cast<size_t>(n));
    }
}
