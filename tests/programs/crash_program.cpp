// Crash test program: tintrack_crash MODE LOG. Opens LOG, installs the crash handler and then
// faults as MODE says: "segv" (null write), "stack" (endless recursion), "fpe" (integer
// division by zero), "ill" (undefined instruction), "trap" (breakpoint), "closed" (null write
// after the log was closed again), "closing" (null write inside the log's fclose, after another
// file, LOG.decoy, has taken over the log's descriptor number), "abort" (std::abort),
// "terminate" (an exception nobody catches), "assert" (a failed assertion), "loading" (null write
// while another thread is inside dlopen() and holds the dynamic loader's lock), "plugin" (null
// write inside a library loaded with dlopen() after the handler was installed), "thread_stack"
// (endless recursion in a second thread that made itself an alternate signal stack).
#undef NDEBUG  // the assertion must fail in every build type
#include "app/crash_report.h"
#include "base/loaded_modules.h"
#include "base/log.h"
#include "base/signal_stack.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

// Let our handler see the faults when the program is built with the address sanitizer, and
// keep the sanitizer from giving threads alternate signal stacks of its own: only the crash
// report's stacks are tested.
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:"
           "allow_user_segv_handler=1:use_sigaltstack=0";
}

namespace {

// The sanitizers would report these faults themselves before the hardware does.
__attribute__((noinline, no_sanitize("undefined", "address"))) void write_null()
{
    volatile int* volatile p = nullptr;
    *p = 1;
}

__attribute__((noinline, no_sanitize("undefined"))) int divide(int a, int b)
{
    volatile int dividend = a, divisor = b;
    return dividend / divisor;
}

volatile bool g_stop = false;  // never set; keeps the recursion from looking endless to the compiler

__attribute__((noinline)) int recurse(int depth)
{
    if (g_stop)
        return 0;
    volatile char block[4096];
    block[0] = static_cast<char>(depth);
    return recurse(depth + 1) + block[0];
}

// Descriptor of LOG.decoy while "closing" waits for the log's fclose; -1 otherwise.
int g_decoy_fd = -1;

} // namespace

// The log closes through this fclose (a definition in the program wins over the C library's).
// In "closing" it first moves the decoy onto the log's descriptor number, as a file opened by
// another thread just after the close would take it, and faults.
extern "C" int fclose(FILE* file)
{
    static const auto real = reinterpret_cast<int (*)(FILE*)>(dlsym(RTLD_NEXT, "fclose"));
    if (g_decoy_fd >= 0) {
        dup2(g_decoy_fd, fileno(file));
        write_null();
    }
    return real(file);
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tintrack_crash MODE LOG\n");
        return 2;
    }
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);

    const char* mode = argv[1];
    if (!log_open(argv[2]))
        return 3;
    log_printf("main: crash test '%s'\n", mode);
    if (!crash_handler_install())
        return 4;

    if (!std::strcmp(mode, "segv")) {
        write_null();
    } else if (!std::strcmp(mode, "stack")) {
        return recurse(0);
    } else if (!std::strcmp(mode, "fpe")) {
        return divide(1, 0);
    } else if (!std::strcmp(mode, "ill")) {
        __builtin_trap();
    } else if (!std::strcmp(mode, "trap")) {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("int3");
#else
        __builtin_trap();
#endif
    } else if (!std::strcmp(mode, "closed")) {
        log_close();
        write_null();
    } else if (!std::strcmp(mode, "abort")) {
        std::abort();
    } else if (!std::strcmp(mode, "terminate")) {
        throw std::runtime_error("nobody catches this");
    } else if (!std::strcmp(mode, "assert")) {
        assert(argc == 0 && "crash test assertion");
    } else if (!std::strcmp(mode, "thread_stack")) {
        std::thread([] {
            SignalStack signal_stack;
            if (signal_stack.active())
                recurse(0);
        }).join();
    } else if (!std::strcmp(mode, "loading")) {
        int ready[2];
        if (pipe(ready) != 0)
            return 6;
        setenv("TINTRACK_PLUGIN_HOLD_FD", std::to_string(ready[1]).c_str(), 1);
        std::thread([] { dlopen(TINTRACK_CRASH_PLUGIN, RTLD_NOW); }).detach();
        char byte = 0;
        if (read(ready[0], &byte, 1) != 1)
            return 6;
        write_null();  // the plug-in's constructor is running and will not return
    } else if (!std::strcmp(mode, "plugin")) {
        void* plugin = dlopen(TINTRACK_CRASH_PLUGIN, RTLD_NOW);
        const auto fault = plugin ? reinterpret_cast<void (*)()>(dlsym(plugin, "tintrack_plugin_fault"))
                                  : nullptr;
        if (!fault)
            return 6;
        loaded_modules_refresh();  // as the driver loader does after each dlopen()
        fault();
    } else if (!std::strcmp(mode, "closing")) {
        const std::string decoy = std::string(argv[2]) + ".decoy";
        g_decoy_fd = open(decoy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (g_decoy_fd < 0)
            return 6;
        log_close();
    }
    return 5;  // the fault did not happen
}
