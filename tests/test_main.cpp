// Test entry point: points HOME and the XDG folders at a fresh temporary folder so that
// no test ever reads or writes a real user's settings, data or log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "tintrack-test-XXXXXX").string();
    if (char* dir = mkdtemp(tmpl.data())) {
        const fs::path root(dir);
        for (const char* sub : {"home", "config", "data", "runtime", "docs"})
            fs::create_directories(root / sub);
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return rc;
}
