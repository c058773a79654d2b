// One run of a command of tintrack-cli that works on documents: the core started for it and
// stopped when the run ends, its messages on stderr, and opening and saving its documents with the
// messages the command line prints for them. Declare the documents after the session, so that
// they go before the core stops.
#pragma once

#include "app/core_start.h"
#include "base/result.h"

#include <string>
#include <string_view>

class Document;

class CommandSession {
public:
    // A session that starts the core with `start`.
    CommandSession(const char* command, const CoreStartOptions& start);
    // A session of a command that needs no colour lists: the core is not started.
    explicit CommandSession(const char* command);
    ~CommandSession();
    CommandSession(const CommandSession&) = delete;
    CommandSession& operator=(const CommandSession&) = delete;

    const char* command() const { return command_; }
    // "tintrack-cli COMMAND: message" on stderr.
    void say(std::string_view message) const;
    // A failed result said with its place; returns `exit_code`.
    int fail(const Result& r, int exit_code) const;

    // What the readers and writers log (dropped spectra, unknown namespaces, dates) goes to stderr
    // until the session ends.
    void log_to_stderr();

    // Opens `path` into `doc` as the program does, the reader's failure and its notice on stderr.
    Result open(Document& doc, const std::string& path) const;
    // Saves the whole of `doc` to `path`, the writer's notice on stderr; the caller says a failure
    // in its own words.
    Result save(Document& doc, const std::string& path, int filter) const;

private:
    const char* command_;
    bool core_ = false;
    bool log_ = false;
};
