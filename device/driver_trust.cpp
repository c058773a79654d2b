#include "device/driver_trust.h"

#include "base/log.h"
#include "base/paths.h"
#include "device/build_key.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Key files are one line of hexadecimal; anything much larger is not one.
constexpr std::uintmax_t kMaxKeyFileSize = 4096;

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
    result.system_error = result.image.read(path);
    if (result.system_error == 0)
        result.signature = signature_verify_image(result.image.bytes(), trusted);
    result.image.release_bytes();
    return result;
}
