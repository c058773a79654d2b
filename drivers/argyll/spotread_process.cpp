#include "spotread_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// True when the process has ended, left unreaped: while it is a zombie its process group id
// cannot be reused, so the group can still be killed safely.
bool has_ended(pid_t pid)
{
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD;
    return info.si_pid == pid;
}

bool exited_within(pid_t pid, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!has_ended(pid)) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Kills what the process left in its group, then reaps it; returns its wait status.
int reap(pid_t pid)
{
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

SpotreadProcess::~SpotreadProcess()
{
    stop();
}

bool SpotreadProcess::start(const std::string& program, const std::vector<std::string>& args, std::string& error)
{
    stop();
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char slave_name[128] = {};
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, slave_name, sizeof slave_name) != 0) {
        error = std::string("no pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0)
            close(master);
        return false;
    }
    // Everything the child needs is made before fork: after it, only async-signal-safe calls.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start a process: ") + std::strerror(errno);
        close(master);
        return false;
    }
    if (pid == 0) {
        // Killed when the thread that started it ends, and so when the program dies.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        setsid();
        const int slave = open(slave_name, O_RDWR);  // becomes the controlling terminal
        if (slave < 0)
            _exit(127);
        termios t;
        if (tcgetattr(slave, &t) == 0) {
            cfmakeraw(&t);  // keys arrive one by one, output passes unchanged
            tcsetattr(slave, TCSANOW, &t);
        }
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        if (slave > 2)
            close(slave);
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
        signal(SIGPIPE, SIG_DFL);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    pid_ = pid;
    master_ = master;
    return true;
}

int SpotreadProcess::read(std::string& out, int timeout_ms)
{
    if (master_ < 0)
        return -1;
    pollfd p{master_, POLLIN, 0};
    const int r = poll(&p, 1, timeout_ms);
    if (r < 0)
        return errno == EINTR ? 0 : -1;
    if (r == 0)
        return 0;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
        out.append(buf, static_cast<size_t>(n));
        return static_cast<int>(n);
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return 0;
    return -1;  // EIO: every holder of the terminal's other side has closed it
}

bool SpotreadProcess::write(std::string_view keys)
{
    if (master_ < 0)
        return false;
    while (!keys.empty()) {
        const ssize_t n = ::write(master_, keys.data(), keys.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        keys.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool SpotreadProcess::ended(int& status)
{
    if (pid_ <= 0)
        return true;
    if (!has_ended(pid_))
        return false;
    status = reap(pid_);
    pid_ = -1;
    return true;
}

bool SpotreadProcess::ended_within(int timeout_ms, int& status)
{
    if (pid_ > 0 && !exited_within(pid_, timeout_ms))
        return false;
    return ended(status);
}

void SpotreadProcess::stop()
{
    if (pid_ > 0) {
        write("\x1b");
        write("q");
        if (!exited_within(pid_, 500)) {
            kill(-pid_, SIGTERM);
            kill(pid_, SIGTERM);
            if (!exited_within(pid_, 500))
                kill(pid_, SIGKILL);
        }
        reap(pid_);
        pid_ = -1;
    }
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
}
