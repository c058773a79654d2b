#include "device/driver_trust.h"

#include "base/log.h"
#include "base/paths.h"
#include "base/unique_fd.h"
#include "device/build_key.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Key files are one line of hexadecimal; anything much larger is not one.
constexpr std::uintmax_t kMaxKeyFileSize = 4096;
// No driver is this large; refusing early keeps a hostile file from mapping the address space.
constexpr off_t kMaxDriverFileSize = off_t{1} << 30;

// A read-only mapping of a whole file.
class FileMapping {
public:
    ~FileMapping()
    {
        if (data_)
            munmap(data_, size_);
    }
    // 0 on success, else errno.
    int map(const std::string& path)
    {
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0)
            return errno;
        struct stat st {};
        if (fstat(fd.get(), &st) != 0)
            return errno;
        if (!S_ISREG(st.st_mode))
            return EISDIR;
        if (st.st_size > kMaxDriverFileSize)
            return EFBIG;
        size_ = static_cast<size_t>(st.st_size);
        if (size_ == 0)
            return 0;
        void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
        if (p == MAP_FAILED)
            return errno;
        data_ = p;
        return 0;
    }
    std::span<const uint8_t> bytes() const { return {static_cast<const uint8_t*>(data_), data_ ? size_ : 0}; }

private:
    void* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace

std::string driver_keys_folder()
{
    return config_folder() + "/driver-keys";
}

std::vector<DriverPublicKey> trusted_driver_keys()
{
    std::vector<DriverPublicKey> keys{build_public_key()};
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(driver_keys_folder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        std::string text;
        if (fs::file_size(p, ec) <= kMaxKeyFileSize && !ec) {
            std::ifstream in(p, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            text = s.str();
        }
        DriverPublicKey key{};
        if (!hex_decode(text, key)) {
            log_printf("hw: Key file '%s' holds no key\n", p.c_str());
            continue;
        }
        keys.push_back(key);
    }
    return keys;
}

DriverFileCheck driver_file_check(const std::string& path, const std::vector<DriverPublicKey>& trusted)
{
    DriverFileCheck result;
    FileMapping file;
    result.system_error = file.map(path);
    if (result.system_error == 0)
        result.signature = signature_verify_image(file.bytes(), trusted);
    return result;
}
