#include "base/paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string env_or_empty(const char* name)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string();
}

// $VAR when set, else $HOME/fallback, else empty.
std::string xdg_base(const char* var, const char* fallback)
{
    std::string base = env_or_empty(var);
    if (!base.empty())
        return base;
    const std::string home = env_or_empty("HOME");
    return home.empty() ? std::string() : home + "/" + fallback;
}

// XDG_DOCUMENTS_DIR from the environment or from user-dirs.dirs ("$HOME/Documents" form).
std::string xdg_documents()
{
    std::string dir = env_or_empty("XDG_DOCUMENTS_DIR");
    if (!dir.empty())
        return dir;
    const std::string home = env_or_empty("HOME");
    std::ifstream in(xdg_base("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (!value.empty() && value.back() == '"')
            value.pop_back();
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        return value;
    }
    return {};
}

} // namespace

std::string program_folder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::current_path(ec).string();
    return exe.parent_path().string();
}

std::string data_folder()
{
    const std::string base = xdg_base("XDG_DATA_HOME", ".local/share");
    return base.empty() ? program_folder() : base + "/Tintrack";
}

std::string config_folder()
{
    const std::string base = xdg_base("XDG_CONFIG_HOME", ".config");
    return base.empty() ? program_folder() : base + "/Tintrack";
}

std::string documents_folder()
{
    std::string docs = xdg_documents();
    std::error_code ec;
    if (!docs.empty() && fs::is_directory(docs, ec))
        return docs;
    return env_or_empty("HOME");
}

std::string runtime_folder()
{
    std::string dir = env_or_empty("XDG_RUNTIME_DIR");
    return dir.empty() ? data_folder() : dir;
}
