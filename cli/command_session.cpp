#include "cli/command_session.h"

#include "app/document_service.h"
#include "base/log.h"
#include "cli/result_print.h"
#include "collections/document.h"
#include "exchange/exchange_files.h"

#include <cstdio>

CommandSession::CommandSession(const char* command, const CoreStartOptions& start) : command_(command), core_(true)
{
    core_start(start);
}

CommandSession::CommandSession(const char* command) : command_(command) {}

CommandSession::~CommandSession()
{
    if (log_)
        log_set_sink({});
    if (core_)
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

void CommandSession::log_to_stderr()
{
    log_set_sink([](std::string_view line) { std::fprintf(stderr, "%.*s", static_cast<int>(line.size()), line.data()); });
    log_ = true;
}

Result CommandSession::open(Document& doc, const std::string& path) const
{
    ExchangeNotice notice;
    // A file the program does not take goes to the reader of its extension all the same (or is
    // refused for want of one), which says what is wrong with it, as the command line always has:
    // a ".txt" without a CGATS header. Nothing is changed then.
    const Result r = exchange_reads(path) ? document_open(doc, path, OpenMode::Open, {}, &notice)
                                          : exchange_open_file(doc, path);
    print_result(r);
    print_notice(notice);
    return r;
}

Result CommandSession::save(Document& doc, const std::string& path, int filter) const
{
    ExchangeNotice notice;
    const Result r = document_save(doc, path, filter, nullptr, &notice);
    print_notice(notice);
    return r;
}
