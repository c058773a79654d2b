// One spotread process on a pseudo-terminal. spotread reads single keys from its terminal and
// flushes its prompts only to a terminal, so a pipe would not do. The process leads its own
// session and process group and is killed with its parent thread (the driver's session thread
// starts it), so that neither a crash of the program nor the end of a session leaves it behind.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class SpotreadProcess {
public:
    SpotreadProcess() = default;
    // Ends the process (stop()).
    ~SpotreadProcess();
    SpotreadProcess(const SpotreadProcess&) = delete;
    SpotreadProcess& operator=(const SpotreadProcess&) = delete;

    // Starts `program` with `args` on a new pseudo-terminal; false (and `error` says why) when it
    // cannot start. Call on the thread that owns the process for its whole life.
    bool start(const std::string& program, const std::vector<std::string>& args, std::string& error);
    // Waits up to `timeout_ms` for output: > 0 bytes read into `out`, 0 nothing yet, -1 the
    // terminal closed (the process has ended or closed it).
    int read(std::string& out, int timeout_ms);
    // Sends keys as if typed; false when the terminal is gone.
    bool write(std::string_view keys);
    // Reaps the process when it has ended; true when it has, with `status` as waitpid gives it.
    bool ended(int& status);
    // The same, waiting up to `timeout_ms` for the end.
    bool ended_within(int timeout_ms, int& status);
    // Asks spotread to quit (Esc, then q), then terminates and kills its process group, and
    // reaps it. Safe to call more than once.
    void stop();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int master_ = -1;
};
