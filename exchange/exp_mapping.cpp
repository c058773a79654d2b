#include "exchange/exp_mapping.h"

#include "base/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

ExpError ExpMapping::open(const std::string& path)
{
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return ExpError::CantOpen;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || st.st_size < 0)
        return ExpError::CantGetSize;
    if (!S_ISREG(st.st_mode))
        return ExpError::CantCreateMapping;
    if (static_cast<uintmax_t>(st.st_size) > SIZE_MAX / 2)
        return ExpError::CantMapView;
    // Copied, not mapped: a mapped file that another program shortens while it is read would
    // kill the process with SIGBUS. A file that changes size meanwhile gives the bytes read.
    try {
        bytes_.resize(static_cast<size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        return ExpError::CantMapView;
    }
    size_t got = 0;
    while (got < bytes_.size()) {
        const ssize_t n = ::read(fd.get(), bytes_.data() + got, bytes_.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes_.clear();
            return ExpError::CantMapView;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    bytes_.resize(got);
    return ExpError::None;
}
