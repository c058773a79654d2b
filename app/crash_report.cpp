#include "app/crash_report.h"

#include "base/loaded_modules.h"
#include "base/log.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <execinfo.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr int kMaxFrames = 64;
// A fault this close to the stack pointer hit the guard area below the stack.
constexpr uintptr_t kStackGuardReach = 64 * 1024;

// The handler's own stack, so that a stack overflow can still be reported.
alignas(16) char g_alt_stack[128 * 1024];

// Collects the report's text in a fixed buffer; numbers are formatted by hand because nothing
// that may allocate or lock (printf) is allowed inside a signal handler.
class Report {
public:
    explicit Report(int fd) : fd_(fd) {}
    ~Report() { flush(); }

    Report& text(const char* s)
    {
        while (*s)
            put(*s++);
        return *this;
    }
    // Upper-case hexadecimal with at least `min_digits` digits.
    Report& hex(uintptr_t v, int min_digits)
    {
        char digits[2 * sizeof v];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[v & 0xF];
            v >>= 4;
        } while (v != 0);
        for (int i = n; i < min_digits; ++i)
            put('0');
        while (n > 0)
            put(digits[--n]);
        return *this;
    }
    void flush()
    {
        size_t done = 0;
        while (done < len_) {
            const ssize_t w = ::write(fd_, buf_ + done, len_ - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                break;
            done += static_cast<size_t>(w);
        }
        len_ = 0;
    }

private:
    void put(char c)
    {
        if (len_ == sizeof buf_)
            flush();
        buf_[len_++] = c;
    }

    int fd_;
    size_t len_ = 0;
    char buf_[512];
};

// Module names come from the snapshot of loaded modules, never from dladdr(): that waits for the
// dynamic loader's lock, which a thread inside dlopen() may hold while this one crashes.
struct ModuleName {
    char text[128];
    const char* of(uintptr_t address) { return loaded_module_name(address, text, sizeof text); }
};

// Register state of the faulting thread that the report uses.
struct FaultContext {
    uintptr_t ip = 0;
    uintptr_t sp = 0;
    uintptr_t args[4] = {};  // first four integer argument registers at the fault
};

FaultContext fault_context(const void* uc_void)
{
    FaultContext fc;
    if (!uc_void)
        return fc;
    const auto* uc = static_cast<const ucontext_t*>(uc_void);
#if defined(__x86_64__)
    const greg_t* r = uc->uc_mcontext.gregs;
    fc.ip = static_cast<uintptr_t>(r[REG_RIP]);
    fc.sp = static_cast<uintptr_t>(r[REG_RSP]);
    const int arg_regs[4] = {REG_RDI, REG_RSI, REG_RDX, REG_RCX};
    for (int i = 0; i < 4; ++i)
        fc.args[i] = static_cast<uintptr_t>(r[arg_regs[i]]);
#elif defined(__aarch64__)
    fc.ip = uc->uc_mcontext.pc;
    fc.sp = uc->uc_mcontext.sp;
    for (int i = 0; i < 4; ++i)
        fc.args[i] = uc->uc_mcontext.regs[i];
#elif defined(__i386__)
    const greg_t* r = uc->uc_mcontext.gregs;
    fc.ip = static_cast<uintptr_t>(r[REG_EIP]);
    fc.sp = static_cast<uintptr_t>(r[REG_ESP]);
    // On i386 the parameters are the words above the return address.
    (void)r;
#else
    (void)uc;
#endif
    return fc;
}

bool at_stack_guard(int signo, const siginfo_t* info, const FaultContext& fc)
{
    if (signo != SIGSEGV || fc.sp == 0)
        return false;
    const auto addr = reinterpret_cast<uintptr_t>(info->si_addr);
    const uintptr_t distance = addr > fc.sp ? addr - fc.sp : fc.sp - addr;
    return distance < kStackGuardReach;
}

void write_report(int fd, int signo, const siginfo_t* info, const void* uc)
{
    Report out(fd);
    if (!info) {
        out.text("Invalid ep!\n");
        return;
    }
    const FaultContext fc = fault_context(uc);
    char name_buf[32];
    const char* name = crash_exception_name(signo, info->si_code, at_stack_guard(signo, info, fc),
                                            name_buf, sizeof name_buf);
    // The exception address is the faulting instruction, as far as the context tells it.
    const uintptr_t address = fc.ip ? fc.ip : reinterpret_cast<uintptr_t>(info->si_addr);
    out.text("Unhandled ").text(name).text(" at 0x").hex(address, 2 * sizeof(void*));
    ModuleName module_name;
    if (const char* module = module_name.of(address))
        out.text("  in module '").text(module).text("'");
    out.text("\n").text("Stack trace:\n");
    out.flush();  // the header stays even if walking the stack faults again

    void* frames[kMaxFrames];
    const int n = backtrace(frames, kMaxFrames);
    // backtrace() starts in this handler; the report starts at the faulting instruction.
    int first = 0;
    for (int i = 0; i < n; ++i)
        if (reinterpret_cast<uintptr_t>(frames[i]) == fc.ip) {
            first = i;
            break;
        }
    for (int i = first; i < n; ++i) {
        const char* module = module_name.of(reinterpret_cast<uintptr_t>(frames[i]));
        out.text("  from '").text(module ? module : "?").text("' at 0x");
        out.hex(reinterpret_cast<uintptr_t>(frames[i]), 8).text("(");
        // Only the faulting frame's argument registers are known; callers' arguments are not
        // kept anywhere a stack walk can honestly read them on this architecture.
        for (int a = 0; a < 4; ++a) {
            const uintptr_t word = i == first && fc.ip ? fc.args[a] : 0;
            out.text("0x").hex(word, 8).text(" ");
        }
        out.text("... )\n");
    }
    out.text("Stack unwinded\n");
}

void crash_handler(int signo, siginfo_t* info, void* uc)
{
    const int saved_errno = errno;
    const int fd = log_fd();
    if (fd >= 0)
        write_report(fd, signo, info, uc);
    // Hand the signal back to the system: default action, raised again; it is delivered when
    // this handler returns (the signal is blocked until then), and a fault would recur anyway.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signo, &dfl, nullptr);
    raise(signo);
    errno = saved_errno;
}

} // namespace

const char* crash_exception_name(int signo, int si_code, bool stack_guard, char* buf, size_t size)
{
    switch (signo) {
    case SIGSEGV:
        return stack_guard ? "EXCEPTION_STACK_OVERFLOW" : "EXCEPTION_ACCESS_VIOLATION";
    case SIGBUS:
        return si_code == BUS_ADRALN ? "EXCEPTION_DATATYPE_MISALIGNMENT" : "EXCEPTION_IN_PAGE_ERROR";
    case SIGILL:
        if (si_code == ILL_PRVOPC || si_code == ILL_PRVREG)
            return "EXCEPTION_PRIV_INSTRUCTION";
        if (si_code == ILL_BADSTK)
            return "EXCEPTION_STACK_OVERFLOW";
        return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case SIGTRAP:
        return si_code == TRAP_TRACE ? "EXCEPTION_SINGLE_STEP" : "EXCEPTION_BREAKPOINT";
    case SIGABRT:
        // abort() raises it itself (std::terminate, failed assertions); whoever sent it, the
        // program ends as the Windows C runtime's abort() ends one, by FAST_FAIL_FATAL_APP_EXIT.
        return "EXCEPTION_FATAL_APP_EXIT";
    case SIGFPE:
        switch (si_code) {
        case FPE_INTDIV: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
        case FPE_INTOVF: return "EXCEPTION_INT_OVERFLOW";
        case FPE_FLTDIV: return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
        case FPE_FLTOVF: return "EXCEPTION_FLT_OVERFLOW";
        case FPE_FLTUND: return "EXCEPTION_FLT_UNDERFLOW";
        case FPE_FLTRES: return "EXCEPTION_FLT_INEXACT_RESULT";
        case FPE_FLTINV: return "EXCEPTION_FLT_INVALID_OPERATION";
        case FPE_FLTSUB: return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
        default: break;
        }
        break;
    default:
        break;
    }
    // "exception 0x%08lX" without printf.
    const unsigned long code = (static_cast<unsigned long>(signo & 0xFFFF) << 16) |
                               static_cast<unsigned long>(si_code & 0xFFFF);
    const char prefix[] = "exception 0x";
    if (!buf || size < sizeof prefix + 8)
        return "exception";
    std::memcpy(buf, prefix, sizeof prefix - 1);
    for (int i = 0; i < 8; ++i)
        buf[sizeof prefix - 1 + i] = "0123456789ABCDEF"[(code >> (28 - 4 * i)) & 0xF];
    buf[sizeof prefix - 1 + 8] = '\0';
    return buf;
}

bool crash_handler_install()
{
    // backtrace() loads the unwinder on first use; do that now, not inside the handler.
    void* warm[1];
    backtrace(warm, 1);
    loaded_modules_refresh();

    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = g_alt_stack;
    ss.ss_size = sizeof g_alt_stack;
    sigaltstack(&ss, nullptr);

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = crash_handler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    bool ok = true;
    for (int s : kSignals)
        ok = sigaction(s, &sa, nullptr) == 0 && ok;
    return ok;
}
