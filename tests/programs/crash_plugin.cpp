// Stand-in for a driver plug-in that the crash test program loads with dlopen(). With
// TINTRACK_PLUGIN_HOLD_FD set, its constructor writes one byte to that descriptor and never
// returns: the loading thread then keeps the dynamic loader's lock, as a driver's slow start would.
#include <cstdlib>
#include <unistd.h>

namespace {

__attribute__((constructor)) void hold_the_loader()
{
    const char* fd = std::getenv("TINTRACK_PLUGIN_HOLD_FD");
    if (!fd)
        return;
    const char byte = 1;
    if (write(std::atoi(fd), &byte, 1) != 1)
        return;
    for (;;)
        pause();
}

} // namespace

// Writes through a null pointer: a fault inside the plug-in's own code.
extern "C" __attribute__((noinline, no_sanitize("undefined", "address"))) void tintrack_plugin_fault()
{
    volatile int* volatile p = nullptr;
    *p = 1;
}
