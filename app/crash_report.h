// Crash report: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT) the handler
// writes "Unhandled <exception> at 0x<address>", the module and a stack trace into the open log,
// then lets the signal's default action end the process. Nothing is written when no log is open.
// Modules are named from the snapshot in base/loaded_modules.h: code that loads or unloads a
// library (drivers) must call loaded_modules_refresh() afterwards.
#pragma once

#include <cstddef>

// Installs the handler for the whole process, gives the calling thread an alternate stack for it
// (so that its stack overflows are reported too) and takes a snapshot of the loaded modules. Other
// threads need their own stack: a SignalStack (base/signal_stack.h) at the top of their entry
// function. Call it from the main thread (calling again is harmless). False when sigaction fails.
bool crash_handler_install();

// The exception name under which signal `signo` with `si_code` is reported, e.g.
// EXCEPTION_ACCESS_VIOLATION; `stack_guard` marks a SIGSEGV at the stack's guard area
// (EXCEPTION_STACK_OVERFLOW). SIGABRT (abort(), std::terminate, failed assertions) is always
// EXCEPTION_FATAL_APP_EXIT, named after the fail-fast code with which abort() ends a program on
// Windows. Signals without a name give "exception 0x%08lX" with the signal number in the upper
// and si_code in the lower 16 bits. Writes into `buf` (at least 32 bytes) when it must format;
// async-signal-safe.
const char* crash_exception_name(int signo, int si_code, bool stack_guard, char* buf, size_t size);
