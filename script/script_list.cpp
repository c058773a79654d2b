/*
 * Lists the .scr files of a folder and stores the chosen one in the settings. Directory errors end
 * the listing quietly instead of throwing, so an unreadable folder gives a short or empty list;
 * the names come back sorted.
 */
#include "script/script_list.h"

#include "base/fixed_text.h"
#include "base/paths.h"
#include "base/settings.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

bool has_script_extension(std::string_view name)
{
    constexpr std::string_view kExtension = ".scr";
    if (name.size() <= kExtension.size())
        return false;
    const std::string_view end = name.substr(name.size() - kExtension.size());
    // Only the name's letters are folded to lower case, so "A.SCR" matches; a bare ".scr" was
    // already refused above.
    return std::equal(end.begin(), end.end(), kExtension.begin(),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b; });
}

} // namespace

std::vector<std::string> script_names(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? program_folder() : folder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (has_script_extension(name) && it->is_regular_file(ec))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void choose_script(std::string_view name)
{
    copy_text(settings().script_name, name);
}
