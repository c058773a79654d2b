#include "cli/command_args.h"

#include "cli/tsv_output.h"

#include <cstdio>

bool CommandArgs::value(std::string_view name, std::string& out)
{
    if (current() != name)
        return false;
    if (i_ + 1 >= argc_) {
        bad(std::string(name) + " needs a value");
        failed_ = true;
        return true;
    }
    out = argv_[++i_];
    return true;
}

int CommandArgs::bad(std::string_view message) const
{
    std::fprintf(stderr, "tintrack-cli %s: %.*s\nTry 'tintrack-cli %s --help'.\n", command_,
                 static_cast<int>(message.size()), message.data(), command_);
    return 2;
}

int CommandArgs::unknown_option() const
{
    return bad("unknown option '" + tsv_escape(current()) + "'");
}
