#include "base/atomic_file.h"

#include "base/unique_fd.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool write_all(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

} // namespace

bool atomic_write_file(const std::string& target, std::string_view data, std::string* error)
{
    namespace fs = std::filesystem;
    std::string path = target;
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        const fs::path resolved = fs::canonical(path, ec);
        if (!ec)
            path = resolved.string();
    }
    // The new file takes the mode of the one it replaces; a new file stays private (0600).
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        if (error)
            *error = "'" + path + "' is not a regular file";
        return false;
    }
    std::string temp = path + ".XXXXXX";
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return fail(error, "cannot create a temporary file beside '" + path + "'");
    const auto abandon = [&](const std::string& what) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail(error, what);
    };
    if (replacing && ::fchmod(fd.get(), old.st_mode & 07777) != 0)
        return abandon("cannot set the mode of '" + temp + "'");
    const bool written = write_all(fd.get(), data) && ::fsync(fd.get()) == 0;
    if (!written || !fd.close())
        return abandon("cannot write '" + temp + "'");
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return abandon("cannot replace '" + path + "'");
    // Make the rename itself durable; the file is already complete either way.
    const std::string folder = fs::path(path).parent_path().string();
    UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return true;
}
