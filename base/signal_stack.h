// An alternate signal stack for the calling thread: without one, a thread that overflows its own
// stack dies with no crash report, because the handler has no stack to run on. Every thread the
// program starts (autoconnect, a driver's report thread, ...) must create one as the first
// statement of its entry function and keep it until the function returns:
//     void report_thread() { SignalStack signal_stack; ... }
// The thread that installs the crash handler has one already.
#pragma once

#include <csignal>
#include <cstddef>

class SignalStack {
public:
    // Maps a stack (with a guard page below it) and makes it the calling thread's alternate stack.
    SignalStack();
    // Gives the thread back its previous alternate stack and unmaps this one. Runs on the thread
    // that created the object, which is why it can be neither copied nor moved.
    ~SignalStack();
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

    // False when the stack could not be mapped or set: the thread then keeps what it had.
    bool active() const { return mapping_ != nullptr; }

private:
    void* mapping_ = nullptr;
    size_t mapping_size_ = 0;
    stack_t previous_{};
};
