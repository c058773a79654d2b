// One run of a command of tintrack-cli that works on documents: the core started for it and
// stopped when the run ends, and its messages on stderr. Declare the documents after the session,
// so that they go before the core stops.
#pragma once

#include "app/core_start.h"
#include "base/result.h"

#include <string_view>

class CommandSession {
public:
    CommandSession(const char* command, const CoreStartOptions& start);
    ~CommandSession();
    CommandSession(const CommandSession&) = delete;
    CommandSession& operator=(const CommandSession&) = delete;

    // "tintrack-cli COMMAND: message" on stderr.
    void say(std::string_view message) const;
    // A failed result said with its place; returns `exit_code`.
    int fail(const Result& r, int exit_code) const;

private:
    const char* command_;
};
