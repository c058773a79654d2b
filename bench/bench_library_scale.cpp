// A library of 50,000 standards with 2 spectra of 31 points each, listed by `tintrack-cli list`
// as a user runs it: once as CxF version 2 (about 300 MB) and once as QTX (one spectrum a
// standard, as the format holds). Each listing runs in a child process of its own, so that its
// peak resident set (wait4) and wall-clock time are its own; beside them, in this process, the
// floor each reader stands on over the same bytes: a bare expat pass for CxF, the split into
// lines and key=value pairs for QTX. Prints every figure with its target.
//
// The files are made in a child process in a temporary folder and removed at the end.
// --runs=N sets how many times each figure is taken (median time, highest peak); default 3.
#include "base/paths.h"

#include "bench_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStandards = 50000;
constexpr int kSpectra = 2;

// Targets: the listing's peak resident set in MB (10^6 bytes) and its time over the floor's.
constexpr double kCxfPeakTarget = 300;
constexpr double kCxfTimeTarget = 2.5;
constexpr double kQtxPeakTarget = 150;

struct Child {
    bool ok = false;
    double seconds = 0;
    double cpu_seconds = 0;  // user and system
    double peak_mb = 0;  // ru_maxrss of this one child
};

// Runs `cli list path` with its output thrown away (printing the list is part of the work, the
// terminal is not) and waits for it alone.
Child run_list(const std::string& cli, const std::string& path)
{
    Child result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string list = "list";
    std::vector<char*> argv{const_cast<char*>(cli.c_str()), list.data(), const_cast<char*>(path.c_str()), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.peak_mb = static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

template <typename F>
double seconds_of(F&& f)
{
    const Clock::time_point start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// This process's CPU time (children not counted).
double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double floor_s = 0, list_s = 0, peak_mb = 0;
    double floor_cpu_s = 0, list_cpu_s = 0;
    bool ok = true;
};

// `runs` rounds of the floor and the listing, alternated so that a busy moment of the shared
// machine falls on both alike.
template <typename Floor>
Figures measure(const std::string& cli, const std::string& path, int runs, Floor&& floor)
{
    Figures f;
    std::vector<double> floors, lists, floor_cpus, list_cpus;
    for (int r = 0; r < runs; ++r) {
        bool floor_ok = true;
        const double cpu_before = process_cpu_seconds();
        floors.push_back(seconds_of([&] { floor_ok = floor(path); }));
        floor_cpus.push_back(process_cpu_seconds() - cpu_before);
        const Child c = run_list(cli, path);
        f.ok = f.ok && floor_ok && c.ok;
        lists.push_back(c.seconds);
        list_cpus.push_back(c.cpu_seconds);
        f.peak_mb = std::max(f.peak_mb, c.peak_mb);
    }
    f.floor_s = median(floors);
    f.list_s = median(lists);
    f.floor_cpu_s = median(floor_cpus);
    f.list_cpu_s = median(list_cpus);
    return f;
}

const char* verdict(bool met)
{
    return met ? "met" : "NOT met";
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0 && std::atoi(argv[i] + 7) > 0) {
            runs = std::atoi(argv[i] + 7);
        } else {
            std::fprintf(stderr, "usage: %s [--runs=N]\n", argv[0]);
            return 1;
        }
    }
    const std::string cli = program_folder() + "/tintrack-cli";
    if (::access(cli.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "no %s: build the target tintrack-cli\n", cli.c_str());
        return 1;
    }

    const fs::path folder = fs::temp_directory_path() / ("tintrack-bench-scale-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string cxf = (folder / "standards.cxf").string();
    const std::string qtx = (folder / "standards.qtx").string();
    const auto cleanup = [&] {
        std::error_code ec;
        fs::remove_all(folder, ec);
    };

    // The files are made in a child: the collections it fills never weigh on this process.
    const double made_s = seconds_of([&] {
        if (const pid_t child = fork(); child == 0) {
            const bool ok = bench_files::write_cxf_standards(cxf, kStandards, kSpectra) &&
                            bench_files::write_qtx_standards(qtx, kStandards);
            _exit(ok ? 0 : 1);
        } else {
            int status = 0;
            if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                std::fprintf(stderr, "cannot make the files\n");
        }
    });
    if (!fs::exists(cxf) || !fs::exists(qtx)) {
        cleanup();
        return 1;
    }
    std::printf("files: %d standards x %d spectra x %d points; CxF %.1f MB, QTX %.1f MB (one spectrum a "
                "standard), made in %.1f s\n",
                kStandards, kSpectra, bench_files::kGrid.points(), static_cast<double>(fs::file_size(cxf)) / 1e6,
                static_cast<double>(fs::file_size(qtx)) / 1e6, made_s);
    std::printf("%d runs of each; times are medians, peaks the highest of the runs\n\n", runs);

    const Figures c = measure(cli, cxf, runs, [](const std::string& p) { return bench_files::expat_pass(p); });
    std::printf("CxF: tintrack-cli list %.2f s (CPU %.2f s), bare expat pass %.2f s (CPU %.2f s)\n", c.list_s,
                c.list_cpu_s, c.floor_s, c.floor_cpu_s);
    std::printf("  peak resident set of the listing: %.1f MB (target at most %.0f MB: %s)\n", c.peak_mb,
                kCxfPeakTarget, verdict(c.peak_mb <= kCxfPeakTarget));
    const double cxf_ratio = c.floor_s > 0 ? c.list_s / c.floor_s : 0;
    std::printf("  listing / bare expat pass, wall-clock: %.2f (target at most %.1f: %s); CPU: %.2f\n", cxf_ratio,
                kCxfTimeTarget, verdict(cxf_ratio > 0 && cxf_ratio <= kCxfTimeTarget),
                c.floor_cpu_s > 0 ? c.list_cpu_s / c.floor_cpu_s : 0);

    const Figures q = measure(cli, qtx, runs, [](const std::string& p) { return bench_files::split_pass(p) > 0; });
    std::printf("QTX: tintrack-cli list %.2f s (CPU %.2f s), split floor %.2f s (CPU %.2f s); listing / split "
                "floor %.2f\n",
                q.list_s, q.list_cpu_s, q.floor_s, q.floor_cpu_s, q.floor_s > 0 ? q.list_s / q.floor_s : 0);
    std::printf("  peak resident set of the listing: %.1f MB (target at most %.0f MB: %s)\n", q.peak_mb,
                kQtxPeakTarget, verdict(q.peak_mb <= kQtxPeakTarget));

    cleanup();
    if (!c.ok || !q.ok) {
        std::fprintf(stderr, "a listing or a floor pass failed: the figures above are not valid\n");
        return 1;
    }
    return 0;
}
