// The snapshot of loaded modules that the crash handler names addresses from.
#include "base/loaded_modules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

uintptr_t address_in_this_program()
{
    return reinterpret_cast<uintptr_t>(&loaded_module_name);
}

TEST(LoadedModules, NamesAreCutToTheCallersBufferAndUnknownAddressesHaveNone)
{
    loaded_modules_refresh();
    char buf[128];
    EXPECT_STREQ(loaded_module_name(address_in_this_program(), buf, sizeof buf), "tintrack_tests");
    char small[5];
    EXPECT_STREQ(loaded_module_name(address_in_this_program(), small, sizeof small), "tint");
    EXPECT_EQ(loaded_module_name(0, buf, sizeof buf), nullptr);
    EXPECT_EQ(loaded_module_name(1, buf, sizeof buf), nullptr);  // the unmapped first page
}

// A crash handler may look a name up while another thread refreshes (a driver being loaded):
// every lookup must see a whole snapshot, never one being rewritten.
TEST(LoadedModules, LookupsWhileAnotherThreadRefreshesSeeWholeSnapshots)
{
    loaded_modules_refresh();
    std::atomic<bool> done{false};
    std::thread refresher([&] {
        for (int i = 0; i < 2000; ++i)
            loaded_modules_refresh();
        done = true;
    });
    long lookups = 0, misses = 0;
    while (!done) {
        char buf[128];
        const char* name = loaded_module_name(address_in_this_program(), buf, sizeof buf);
        misses += !name || std::strcmp(name, "tintrack_tests") != 0;
        ++lookups;
    }
    refresher.join();
    EXPECT_EQ(misses, 0) << "of " << lookups << " lookups";
}

} // namespace
