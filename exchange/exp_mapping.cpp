#include "exchange/exp_mapping.h"

#include "base/unique_fd.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdint>

ExpMapping::~ExpMapping()
{
    if (mapped_)
        ::munmap(const_cast<uint8_t*>(data_), size_);
}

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
    if (static_cast<uintmax_t>(st.st_size) > SIZE_MAX)
        return ExpError::CantMapView;
    size_ = static_cast<size_t>(st.st_size);
    if (size_ == 0)  // mmap refuses a length of 0; there is nothing to read either
        return ExpError::None;
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (p == MAP_FAILED) {
        size_ = 0;
        return ExpError::CantMapView;
    }
    data_ = static_cast<const uint8_t*>(p);
    mapped_ = true;
    return ExpError::None;
}
