// Test entry point: every test process runs in a private home (test_home.h).
#include "test_home.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const std::string home = make_test_home("tintrack-test");
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    remove_test_home(home);
    return rc;
}
