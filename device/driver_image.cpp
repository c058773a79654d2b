#include "device/driver_image.h"

#include "base/unique_fd.h"

#include <cerrno>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// No driver is this large; refusing early keeps a hostile file from filling memory.
constexpr off_t kMaxDriverFileSize = off_t{1} << 30;
// How many taken loader names are skipped before giving up.
constexpr int kMaxNameTries = 16;

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

// A memory file that may hold code: kernels that know MFD_EXEC are asked for it explicitly (a
// system may make memory files non-executable by default); older ones refuse the flag.
int memory_file()
{
    int fd = memfd_create("tintrack-driver", MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (fd < 0 && errno == EINVAL)
        fd = memfd_create("tintrack-driver", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    return fd;
}

// Copies all of `from` into `to`; 0 or errno.
int copy_all(int from, int to)
{
    std::vector<char> buffer(64 * 1024);
    off_t total = 0;
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        total += n;
        if (total > kMaxDriverFileSize)
            return EFBIG;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += w;
        }
    }
}

std::string fd_path(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

DriverImage::~DriverImage()
{
    reset();
}

DriverImage::DriverImage(DriverImage&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0))
{
}

DriverImage& DriverImage::operator=(DriverImage&& other) noexcept
{
    if (this != &other) {
        reset();
        fd_ = std::exchange(other.fd_, -1);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void DriverImage::reset()
{
    release_bytes();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

int DriverImage::read(const std::string& path)
{
    reset();
    // Non-blocking: opening a named pipe put where a driver is expected would wait for a writer.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0)
        return errno;
    struct stat st {};
    if (fstat(file.get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EISDIR;
    if (st.st_size > kMaxDriverFileSize)
        return EFBIG;

    UniqueFd copy(memory_file());
    if (copy.get() >= 0) {
        if (const int error = copy_all(file.get(), copy.get()))
            return error;
        // Sealed: from here on nobody, this program included, can change the copy.
        if (fcntl(copy.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
            return errno;
    }
    // Without memory files the open file itself is checked and loaded: a file put in its place
    // at the path changes nothing, though a rewrite of the same file would.
    const UniqueFd& kept = copy.get() >= 0 ? copy : file;
    struct stat now {};
    if (fstat(kept.get(), &now) != 0)
        return errno;
    if (now.st_size > kMaxDriverFileSize)
        return EFBIG;
    const size_t size = static_cast<size_t>(now.st_size);
    if (size > 0) {
        void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, kept.get(), 0);
        if (p == MAP_FAILED)
            return errno;
        data_ = p;
        size_ = size;
    }
    fd_ = fcntl(kept.get(), F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) {
        const int error = errno;
        reset();
        return error;
    }
    return 0;
}

std::span<const uint8_t> DriverImage::bytes() const
{
    return {static_cast<const uint8_t*>(data_), data_ ? size_ : 0};
}

void DriverImage::release_bytes()
{
    if (data_)
        munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

std::string DriverImage::loader_name()
{
    if (fd_ < 0)
        return {};
    // A module that could not be unloaded keeps the name of a descriptor since closed: another
    // descriptor of the copy gets a number of its own.
    std::vector<int> taken;
    std::string name;
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
        name = fd_path(fd_);
        void* loaded = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!loaded)
            break;
        dlclose(loaded);
        const int other = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (other < 0) {
            name.clear();
            break;
        }
        taken.push_back(fd_);
        fd_ = other;
        name.clear();
    }
    for (int fd : taken)
        ::close(fd);
    return name;
}
