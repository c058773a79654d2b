// Permission checks mean nothing to a process that may override file permissions, as root may: it
// opens every file whatever its mode. run_unprivileged() runs such a check in a child process that
// first gives up every capability, for itself and for any program it starts; its user stays the
// same, so the files and folders the test made remain its own and the paths to them (and to the
// build's programs) stay reachable wherever the build lives. A process without those privileges
// runs the check in place.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace unprivileged_detail {

inline bool get_caps(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

// True when the process may read or search past file permissions.
inline bool overrides_file_permissions()
{
    __user_cap_data_struct data[2]{};
    if (!get_caps(data))
        return ::geteuid() == 0;
    const auto effective = [&](int cap) { return (data[cap / 32].effective >> (cap % 32)) & 1u; };
    return effective(CAP_DAC_OVERRIDE) || effective(CAP_DAC_READ_SEARCH);
}

// Empties the bounding set (so that no program started later regains a capability, as a program
// of root's would), the ambient set and the process's own sets; errno says why when it fails.
inline bool drop_all_capabilities()
{
    for (int cap = 0; cap <= CAP_LAST_CAP; ++cap)
        if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && errno != EINVAL)
            return false;
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);  // absent on old kernels: nothing to clear
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2]{};
    if (::syscall(SYS_capset, &header, none) != 0)
        return false;
    if (overrides_file_permissions()) {
        errno = EPERM;
        return false;
    }
    return true;
}

} // namespace unprivileged_detail

// Runs `check` without the privilege to override file permissions. The child's failures are
// printed where they happen and count as one failure of the test; the test is skipped when the
// privileges cannot be given up. Effects on files remain; effects in memory stay in the child.
inline void run_unprivileged(const std::function<void()>& check)
{
    if (!unprivileged_detail::overrides_file_permissions()) {
        check();
        return;
    }
    constexpr int kCannotDrop = 125;
    std::fflush(nullptr);  // nothing buffered may be written twice
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return;
    }
    if (pid == 0) {
        int code = kCannotDrop;
        if (unprivileged_detail::drop_all_capabilities()) {
            check();
            code = ::testing::Test::HasFailure() ? 1 : 0;
        } else {
            std::fprintf(stderr, "cannot give up the capabilities: %s\n", std::strerror(errno));
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop)
        GTEST_SKIP() << "this process may override file permissions and cannot give that up";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the check without the privilege to override file permissions failed (its messages are above)";
}
