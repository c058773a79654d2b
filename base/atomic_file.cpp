#include "base/atomic_file.h"

#include "base/unique_fd.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// More links in a chain than this is a loop (the kernel's own limit for a path).
constexpr int kMaxLinks = 40;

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

// The file a chain of symbolic links ends at, which need not exist yet: writing there keeps the
// links. `path` itself when it is no link. False with errno set when a link cannot be read or
// the chain loops.
bool follow_links(std::string& path)
{
    namespace fs = std::filesystem;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        if (hops == kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) {
            errno = ec.value();
            return false;
        }
        // A relative target is relative to the folder of the link, not to the working folder.
        path = target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
    }
}

// Creates a temporary file beside `path` with `mode` (less the umask, as for any new file) and
// returns its descriptor, or -1 with errno set; `temp` receives its name.
int create_temp(const std::string& path, mode_t mode, std::string& temp)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + '.';
        for (int i = 0; i < 6; ++i)
            temp += kLetters[pick(random)];
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool atomic_write_file(const std::string& target, std::string_view data, std::string* error)
{
    namespace fs = std::filesystem;
    std::string path = target;
    if (!follow_links(path))
        return fail(error, "cannot follow the link '" + target + "'");
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        if (error)
            *error = "'" + path + "' is not a regular file";
        return false;
    }
    // A new file gets the mode of any new file, 0666 less the umask; one that replaces a file
    // starts private and then takes the replaced file's mode.
    std::string temp;
    UniqueFd fd(create_temp(path, replacing ? 0600 : 0666, temp));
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
