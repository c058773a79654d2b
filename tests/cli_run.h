// Runs tintrack-cli as scripts do: a shell command line whose output and messages are collected,
// with its exit code and peak memory. A time limit and (under AddressSanitizer) a memory limit
// make a command that reads forever or grows without bound fail its test instead of the machine.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

struct CliRun {
    int exit_code = -1;  // 124 when the time limit ended it
    std::string out, err;
    long max_rss_kb = 0;  // the largest resident size of any process of the command line
};

// `s` in single quotes for the shell.
inline std::string shell_quoted(std::string_view s)
{
    std::string q = "'";
    for (const char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The program, quoted, for use in a command line.
inline std::string cli_program()
{
    return shell_quoted(std::string(TINTRACK_BIN_DIR) + "/tintrack-cli");
}

// Runs a shell command line (standard input /dev/null unless it redirects it) under a time limit.
inline CliRun run_shell(const std::string& command_line, int seconds = 60)
{
    static int serial = 0;
    const std::string base =
        ::testing::TempDir() + "tintrack-cli-run-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    const std::string script = base + ".sh", out = base + ".out", err = base + ".err";
    std::ofstream(script) << "exec </dev/null >" << shell_quoted(out) << " 2>" << shell_quoted(err) << "\n"
                          << "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=1500\"\n"
                          << "export ASAN_OPTIONS\n"
                          << command_line << "\n";
    const std::string limit = std::to_string(seconds);
    const char* argv[] = {"timeout", "-s", "KILL", limit.c_str(), "/bin/sh", script.c_str(), nullptr};
    CliRun r;
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "timeout", nullptr, nullptr, const_cast<char**>(argv), environ) == 0) {
        int status = 0;
        struct rusage usage {};
        if (::wait4(pid, &status, 0, &usage) == pid) {
            r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            r.max_rss_kb = usage.ru_maxrss;
        }
    }
    const auto slurp = [](const std::string& path) {
        std::stringstream s;
        s << std::ifstream(path, std::ios::binary).rdbuf();
        return s.str();
    };
    r.out = slurp(out);
    r.err = slurp(err);
    std::remove(script.c_str());
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

// The parts of `text` between separators (lines without their line feeds by default); a
// separator at the very end ends the last part instead of starting an empty one.
inline std::vector<std::string> split(const std::string& text, char separator = '\n')
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}
