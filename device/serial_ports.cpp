#include "device/serial_ports.h"

#include "measure/measurement.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

std::vector<std::string> serial_ports(const std::string& folder)
{
    static constexpr std::string_view kPrefixes[] = {"ttyS", "ttyUSB", "ttyACM"};
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (std::string_view prefix : kPrefixes) {
            if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
                std::isdigit(static_cast<unsigned char>(name[prefix.size()]))) {
                names.push_back(name);
                break;
            }
        }
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return natural_compare(a, b) < 0; });
    std::vector<std::string> paths;
    for (const std::string& n : names)
        paths.push_back((fs::path(folder) / n).string());
    return paths;
}
