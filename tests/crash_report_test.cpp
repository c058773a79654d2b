// The crash report: a helper program faults in several ways; its log must hold the report and
// the process must still end by the signal.
#include "app/crash_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct CrashRun {
    int signal = 0;  // the signal that ended the program, 0 when it exited
    int exit_code = -1;
    bool hung = false;  // killed after the time limit
    std::string log;
    std::string decoy;  // LOG.decoy, the file some modes put in the log's place
};

std::string take_file(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    std::error_code ec;
    fs::remove(p, ec);
    return text.str();
}

// A run that has not ended by then hangs; it is killed so that the test fails instead of waiting.
constexpr auto kCrashTimeLimit = std::chrono::seconds(20);

CrashRun run_crash_program(const std::string& mode)
{
    const fs::path log = fs::temp_directory_path() / ("tintrack-crash-" + mode + "-" +
                                                      std::to_string(getpid()) + ".log");
    const std::string program = std::string(TINTRACK_BIN_DIR) + "/tintrack_crash";
    CrashRun run;
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("ASAN_OPTIONS",
               "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:"
               "allow_user_segv_handler=1:use_sigaltstack=0",
               1);
        execl(program.c_str(), program.c_str(), mode.c_str(), log.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kCrashTimeLimit;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.hung = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    else if (WIFEXITED(status))
        run.exit_code = WEXITSTATUS(status);
    run.log = take_file(log);
    run.decoy = take_file(log.string() + ".decoy");
    return run;
}

int count_frames(const std::string& log)
{
    int n = 0;
    for (size_t at = log.find("\n  from '"); at != std::string::npos; at = log.find("\n  from '", at + 1))
        ++n;
    return n;
}

struct CrashCase {
    const char* mode;
    int signal;
    const char* name;
};

class CrashReport : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashReport, LogsTheExceptionAndTheStackThenEndsBySignal)
{
    const CrashCase& c = GetParam();
    const CrashRun run = run_crash_program(c.mode);
    ASSERT_EQ(run.signal, c.signal) << "exit code " << run.exit_code << "\n" << run.log;

    // The log line written before the crash stays first.
    EXPECT_EQ(run.log.rfind(std::string("main: crash test '") + c.mode + "'\n", 0), 0u) << run.log;
    const std::string header = std::string("Unhandled ") + c.name + " at 0x";
    const size_t at = run.log.find(header);
    ASSERT_NE(at, std::string::npos) << run.log;
    // The address is a full-width pointer in upper-case hexadecimal.
    const std::string address = run.log.substr(at + header.size(), 2 * sizeof(void*));
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << address;

    const size_t trace = run.log.find("\nStack trace:\n", at);
    ASSERT_NE(trace, std::string::npos) << run.log;
    EXPECT_GE(count_frames(run.log), 1) << run.log;
    EXPECT_NE(run.log.find("... )\n"), std::string::npos) << run.log;
    const std::string end = "Stack unwinded\n";
    ASSERT_GE(run.log.size(), end.size());
    EXPECT_EQ(run.log.substr(run.log.size() - end.size()), end) << run.log;
}

INSTANTIATE_TEST_SUITE_P(Faults, CrashReport,
    ::testing::Values(CrashCase{"segv", SIGSEGV, "EXCEPTION_ACCESS_VIOLATION"},
                      CrashCase{"stack", SIGSEGV, "EXCEPTION_STACK_OVERFLOW"},
                      CrashCase{"thread_stack", SIGSEGV, "EXCEPTION_STACK_OVERFLOW"},
                      CrashCase{"fpe", SIGFPE, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
                      CrashCase{"ill", SIGILL, "EXCEPTION_ILLEGAL_INSTRUCTION"},
                      CrashCase{"trap", SIGTRAP, "EXCEPTION_BREAKPOINT"},
                      CrashCase{"abort", SIGABRT, "EXCEPTION_FATAL_APP_EXIT"},
                      CrashCase{"terminate", SIGABRT, "EXCEPTION_FATAL_APP_EXIT"},
                      CrashCase{"assert", SIGABRT, "EXCEPTION_FATAL_APP_EXIT"}),
    [](const auto& info) { return std::string(info.param.mode); });

TEST(CrashReport, FirstFrameIsTheFaultInTheProgramsModule)
{
    const CrashRun run = run_crash_program("segv");
    ASSERT_EQ(run.signal, SIGSEGV);
    EXPECT_NE(run.log.find("  in module 'tintrack_crash'\nStack trace:\n  from 'tintrack_crash' at 0x"),
              std::string::npos)
        << run.log;
}

// A driver being loaded holds the dynamic loader's lock; the report must not wait for it.
TEST(CrashReport, FaultWhileAnotherThreadLoadsALibraryIsReported)
{
    const CrashRun run = run_crash_program("loading");
    ASSERT_FALSE(run.hung) << run.log;
    EXPECT_EQ(run.signal, SIGSEGV) << "exit code " << run.exit_code;
    EXPECT_NE(run.log.find("Unhandled EXCEPTION_ACCESS_VIOLATION at 0x"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("  in module 'tintrack_crash'\nStack trace:\n"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Stack unwinded\n"), std::string::npos) << run.log;
}

// A library loaded after the handler was installed is named once the snapshot is refreshed.
TEST(CrashReport, FaultInALibraryLoadedLaterNamesThatLibrary)
{
    const CrashRun run = run_crash_program("plugin");
    ASSERT_EQ(run.signal, SIGSEGV) << "exit code " << run.exit_code;
    EXPECT_NE(run.log.find("  in module 'libtintrack_crash_plugin.so'\nStack trace:\n"
                           "  from 'libtintrack_crash_plugin.so' at 0x"),
              std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("  from 'tintrack_crash' at 0x"), std::string::npos) << run.log;
}

TEST(CrashReport, NothingIsWrittenWithoutAnOpenLog)
{
    const CrashRun run = run_crash_program("closed");
    EXPECT_EQ(run.signal, SIGSEGV);
    EXPECT_EQ(run.log, "main: crash test 'closed'\n");
}

// Once closing has begun the log's descriptor number may already belong to another file: a fault
// then must write into neither.
TEST(CrashReport, NothingIsWrittenWhileTheLogCloses)
{
    const CrashRun run = run_crash_program("closing");
    EXPECT_EQ(run.signal, SIGSEGV) << "exit code " << run.exit_code;
    EXPECT_EQ(run.log, "main: crash test 'closing'\n");
    EXPECT_EQ(run.decoy, "");
}

TEST(CrashReport, ExceptionNames)
{
    char buf[32];
    struct {
        int signo, code;
        bool guard;
        const char* name;
    } const cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, "EXCEPTION_ACCESS_VIOLATION"},
        {SIGSEGV, SEGV_ACCERR, true, "EXCEPTION_STACK_OVERFLOW"},
        {SIGBUS, BUS_ADRALN, false, "EXCEPTION_DATATYPE_MISALIGNMENT"},
        {SIGBUS, BUS_ADRERR, false, "EXCEPTION_IN_PAGE_ERROR"},
        {SIGFPE, FPE_FLTDIV, false, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTINV, false, "EXCEPTION_FLT_INVALID_OPERATION"},
        {SIGFPE, FPE_INTOVF, false, "EXCEPTION_INT_OVERFLOW"},
        {SIGFPE, FPE_FLTSUB, false, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
        {SIGILL, ILL_PRVOPC, false, "EXCEPTION_PRIV_INSTRUCTION"},
        {SIGTRAP, TRAP_TRACE, false, "EXCEPTION_SINGLE_STEP"},
        // abort() raises SIGABRT itself (SI_TKILL); sent by another process it is the same end.
        {SIGABRT, SI_TKILL, false, "EXCEPTION_FATAL_APP_EXIT"},
        {SIGABRT, SI_USER, false, "EXCEPTION_FATAL_APP_EXIT"},
        // A signal sent by kill() carries no fault code: named by signal and code.
        {SIGFPE, SI_USER, false, "exception 0x00080000"},
        {SIGFPE, SI_TKILL, false, "exception 0x0008FFFA"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(crash_exception_name(c.signo, c.code, c.guard, buf, sizeof buf), c.name)
            << c.signo << "/" << c.code;
}

} // namespace
