/*
 * Turns script text into numbered statements, one per line, after reading a whole script file into
 * memory. read_script_file refuses anything that is not a regular file or that exceeds the size
 * limit, checked both before and during reading, then hands the text to read_script_text.
 */
#include "script/script_reader.h"

#include "base/log.h"
#include "base/text_scan.h"
#include "base/unique_fd.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger files are not scripts: nobody writes a million statements by hand.
constexpr off_t kMaxScriptBytes = 16 * 1024 * 1024;

} // namespace

ScriptStatements read_script_text(std::string_view text)
{
    ScriptStatements statements;
    int number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        ++number;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // pos moves past the newline; with no newline, end is the text size, so pos passes it and
        // the loop ends.
        pos = end + 1;
        if (line.size() >= kScriptLineCapacity) {
            log_printf("main: Script line %d is longer than %zu bytes; the rest is ignored\n", number,
                       kScriptLineCapacity - 1);
            line = line.substr(0, kScriptLineCapacity - 1);
        }
        line = skip_blanks(line);
        // The line stops at its first CR or NUL; the explicit length of three keeps the NUL in the
        // set, which a plain string literal would lose.
        line = line.substr(0, line.find_first_of(std::string_view("\r\n\0", 3)));
        if (line.empty() || line[0] == '#')
            continue;
        statements.push_back({number, std::string(line)});
    }
    return statements;
}

std::optional<ScriptStatements> read_script_file(const std::string& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxScriptBytes)
        return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > static_cast<size_t>(kMaxScriptBytes))
            return std::nullopt;
    }
    return read_script_text(text);
}
