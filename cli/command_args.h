// The arguments of one command of tintrack-cli, read in order: its options, with or without a
// value, and its operands; and the one way a command says that they are wrong.
#pragma once

#include <string>
#include <string_view>

class CommandArgs {
public:
    CommandArgs(const char* command, int argc, char** argv) : command_(command), argc_(argc), argv_(argv) {}

    // Moves to the next argument; false after the last one.
    bool next() { return ++i_ < argc_; }
    std::string_view current() const { return argv_[i_]; }
    // --help or -h.
    bool is_help() const { return current() == "--help" || current() == "-h"; }
    // An option ("-x", "--xy"), not an operand ("-" alone is one: standard input).
    bool is_option() const { return current().size() > 1 && current()[0] == '-'; }
    // The current argument is the flag `name`.
    bool flag(std::string_view name) const { return current() == name; }
    // The current argument is the option `name`: its value (the next argument) goes to `out`. A
    // missing value is said on stderr and makes failed() true; the option still counts as taken.
    bool value(std::string_view name, std::string& out);
    // A value was missing.
    bool failed() const { return failed_; }

    // "tintrack-cli COMMAND: message" and the hint to the help on stderr; the exit code 2.
    int bad(std::string_view message) const;
    // The same for the current argument, an option the command does not know.
    int unknown_option() const;

private:
    const char* command_;
    int argc_;
    char** argv_;
    int i_ = -1;
    bool failed_ = false;
};
