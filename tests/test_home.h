// A private home for a test process: HOME and the XDG folders point at a fresh temporary folder,
// so that no test ever reads or writes a real user's settings, data or log.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Creates the folder tree and sets the environment; returns the root to remove at exit ("" on failure).
inline std::string make_test_home(const char* prefix)
{
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data()))
        return {};
    const fs::path root(tmpl);
    for (const char* sub : {"home", "config", "data", "runtime", "docs"})
        fs::create_directories(root / sub);
    fs::permissions(root / "runtime", fs::perms::owner_all);  // as the desktop makes it
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    // Tests that compare the interface's texts compare the Russian ones: a first start takes the
    // interface language from the locale's messages.
    setenv("LC_MESSAGES", "ru_RU.UTF-8", 1);
    return tmpl;
}

inline void remove_test_home(const std::string& root)
{
    std::error_code ec;
    if (!root.empty())
        std::filesystem::remove_all(root, ec);
}
