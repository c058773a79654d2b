// GUI test entry point: an offscreen QApplication, and HOME and the XDG folders pointed at a
// fresh temporary folder so that no test touches a real user's settings or data.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "tintrack-gui-test-XXXXXX").string();
    if (char* dir = mkdtemp(tmpl.data())) {
        const fs::path root(dir);
        for (const char* sub : {"home", "config", "data", "runtime", "docs"})
            fs::create_directories(root / sub);
        fs::permissions(root / "runtime", fs::perms::owner_all);  // as the desktop makes it
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(tmpl, ec);
    return rc;
}
