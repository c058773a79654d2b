// Entry point of the OpenGL view tests: a QApplication on the X server that xvfb-run provides
// (Mesa's llvmpipe renders there), in a private home. Without a display the tests skip.
#include "../test_home.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <dlfcn.h>

// The X platform's accessibility bridge keeps a D-Bus buffer for the life of the process; the leak
// checker of sanitized builds is told so (the hook is unused in other builds).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// LeakSanitizer's exit-time scan stops every thread under ptrace and at times crashes on Mesa's
// llvmpipe worker threads although every test passed; the other test binaries check the same code
// for leaks without a GL driver (the hook is unused in other builds).
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char** argv)
{
    const std::string home = make_test_home("tintrack-gl-test");
    // Listing the tests at build time has no display either: the offscreen platform starts anywhere.
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Mesa's driver stays loaded to the end, so that a leak report can name it.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    remove_test_home(home);
    return rc;
}
