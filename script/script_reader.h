// Reading a script file: 8-bit text, one statement per line. Leading blanks are skipped, a line
// ends at its first CR, LF (or NUL), lines are taken up to 255 bytes, and empty lines and lines
// whose first non-blank character is "#" are comments.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

inline constexpr size_t kScriptLineCapacity = 256;  // bytes of a line, with its terminator

// One statement: its 1-based line number in the file and its text.
struct ScriptStatement {
    int line = 0;
    std::string text;
};

// The statements in file order; the interpreter consumes them from the front.
using ScriptStatements = std::deque<ScriptStatement>;

// The statements of a script's text. A line longer than 255 bytes is cut there (its remainder
// is not a statement of its own) and logged with its line number.
ScriptStatements read_script_text(std::string_view text);
// The statements of a script file; nothing when the file cannot be opened or read.
std::optional<ScriptStatements> read_script_file(const std::string& path);
