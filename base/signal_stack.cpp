#include "base/signal_stack.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Room for the crash handler, which keeps its report buffer and the frame list on the stack;
// sanitizer builds make its frames several times larger.
constexpr size_t kStackSize = 128 * 1024;

} // namespace

SignalStack::SignalStack()
{
    const long page = sysconf(_SC_PAGESIZE);
    const size_t guard = page > 0 ? static_cast<size_t>(page) : 4096;
    const size_t size = guard + kStackSize;
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                         -1, 0);
    if (mapping == MAP_FAILED)
        return;
    // Stacks grow down: an overflow of the handler itself hits the guard page, not other memory.
    mprotect(mapping, guard, PROT_NONE);

    stack_t ss{};
    ss.ss_sp = static_cast<char*>(mapping) + guard;
    ss.ss_size = kStackSize;
    if (sigaltstack(&ss, &previous_) != 0) {
        munmap(mapping, size);
        return;
    }
    mapping_ = mapping;
    mapping_size_ = size;
}

SignalStack::~SignalStack()
{
    if (!mapping_)
        return;
    // A thread that had none gets SS_DISABLE back, which switches the alternate stack off.
    stack_t back = previous_;
    back.ss_flags &= SS_DISABLE;
    sigaltstack(&back, nullptr);
    munmap(mapping_, mapping_size_);
}
