#include "cli/command_session.h"

#include <cstdio>

CommandSession::CommandSession(const char* command, const CoreStartOptions& start) : command_(command)
{
    core_start(start);
}

CommandSession::~CommandSession()
{
    core_stop();
}

void CommandSession::say(std::string_view message) const
{
    std::fprintf(stderr, "tintrack-cli %s: %.*s\n", command_, static_cast<int>(message.size()), message.data());
}

int CommandSession::fail(const Result& r, int exit_code) const
{
    say(result_text(r));
    return exit_code;
}
