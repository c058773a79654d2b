// GUI test entry point: an offscreen QApplication in a private home (test_home.h).
#include "../test_home.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    const std::string home = make_test_home("tintrack-gui-test");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    remove_test_home(home);
    return rc;
}
