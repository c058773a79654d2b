// The program log: "Tintrack.log" in the data folder, rewritten at each start; the previous
// start's log is kept as "Tintrack.log.1". Lines also go to an optional in-memory sink (the log
// view). Safe to call from any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Formats into a 4096-byte buffer, passes the text to the sink and writes it to the open log
// file (flushed when it holds a line feed). Returns the formatted length.
int log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Opens a new log file at `path`, first renaming an existing one to "<path>.1" (over any older
// one); false when it cannot be created: logging then goes only to the sink.
bool log_open(const std::string& path);
void log_close();
bool log_is_open();
// File descriptor of the open log, or -1 (also from the moment closing begins); lock-free and
// async-signal-safe, for the crash handler's writes.
int log_fd();
// Receiver of every logged text (the log view); empty to detach.
void log_set_sink(std::function<void(std::string_view)> sink);
