#include "values/value_set.h"

#include "base/atomic_file.h"
#include "base/encoding.h"
#include "base/log.h"
#include "values/value_catalogue.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Trailing blanks off.
std::string_view trim_end(std::string_view s)
{
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Calls f(line) for every line of `text` as a reader of lines of at most kValueSetLineBytes bytes
// sees them: a longer line is cut into pieces, each a line of its own.
template <typename F>
void for_each_line(std::string_view text, F&& f)
{
    while (!text.empty()) {
        size_t end = text.find('\n');
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (next > kValueSetLineBytes) {
            end = kValueSetLineBytes;
            next = kValueSetLineBytes;
        } else if (end == std::string_view::npos) {
            end = text.size();
        }
        f(text.substr(0, end));
        text.remove_prefix(next);
    }
}

// The whole file, or false when it cannot be opened or read.
bool read_file(const std::string& path, std::string& text)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f)
        return false;
    text.clear();
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
        text.append(buf, n);
    return !std::ferror(f.get());
}

std::string join(const std::string& folder, const char* name)
{
    return folder + "/" + name;
}

} // namespace

ValueSetLine value_set_parse_line(std::string_view line)
{
    // The text ends at a line end or a zero byte, as a C string read from the file would.
    const size_t stop = line.find_first_of(std::string_view("\r\n\0", 3));
    if (stop != std::string_view::npos)
        line = line.substr(0, stop);

    ValueSetLine out;
    size_t i = 0;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    if (i == line.size() || line[i] == '#')
        return out;
    if (line[i] == '-') {
        out.hidden = true;
        ++i;
    }
    const size_t key_start = i;
    while (i < line.size() && !is_blank(line[i]) && line[i] != '#')
        ++i;
    out.key = line.substr(key_start, i - key_start);
    while (i < line.size() && is_blank(line[i]))
        ++i;
    if (i < line.size() && line[i] != '#') {
        const size_t hash = line.find('#', i);
        const size_t end = hash == std::string_view::npos ? line.size() : hash;
        out.caption = trim_end(line.substr(i, end - i));
        i = end;
    }
    if (i < line.size() && line[i] == '#') {
        while (i < line.size() && (is_blank(line[i]) || line[i] == '#'))
            ++i;
        out.comment = trim_end(line.substr(i));
    }
    return out;
}

void value_set_load_text(std::string_view text)
{
    auto rows = value_catalogue();
    for (int i = 0; i < kValueRowCount; ++i) {
        rows[i].custom_label.clear();
        rows[i].comment.clear();
        rows[i].visible = 0;
    }
    // A key on several lines takes its first line only: a second position would break the
    // permutation of the positions.
    std::array<bool, kValueRowCount> seen{};
    int counter = 0;
    for_each_line(text, [&](std::string_view raw) {
        const ValueSetLine line = value_set_parse_line(raw);
        const int row = line.key.empty() ? -1 : value_row_by_key(line.key);
        if (row < 0 || seen[row])
            return;
        seen[row] = true;
        ValueEntry& e = rows[row];
        if (!line.hidden) {
            e.visible = 1;
            e.position = counter++;
        }
        if (!line.caption.empty())
            e.custom_label = cp1251_to_utf16(line.caption);
    });
    for (int i = 0; i < kValueRowCount; ++i)
        if (!rows[i].visible)
            rows[i].position = counter++;
}

void value_set_merge_text(std::string_view text)
{
    auto rows = value_catalogue();
    for_each_line(text, [&](std::string_view raw) {
        const ValueSetLine line = value_set_parse_line(raw);
        const int row = line.key.empty() ? -1 : value_row_by_key(line.key);
        if (row < 0)
            return;
        ValueEntry& e = rows[row];
        if (e.custom_label.empty() && !line.caption.empty())
            e.custom_label = cp1251_to_utf16(line.caption);
        if (e.comment.empty() && !line.comment.empty())
            e.comment = cp1251_to_utf16(line.comment);
    });
}

namespace {

// Code page 1251 of a caption or comment kept on its one line: line ends and other control
// characters, which would start a new line or end the text when read back, become blanks.
std::string one_line_cp1251(std::u16string_view text)
{
    std::string s = utf16_to_cp1251(text);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return s;
}

void pad_to(std::string& line, size_t column)
{
    line.append(line.size() < column ? column - line.size() : 1, ' ');
}

} // namespace

std::string value_set_text()
{
    const auto rows = value_catalogue();
    std::string text;
    for (int index : value_order_map()) {
        if (index < 0)
            continue;
        const ValueEntry& e = rows[index];
        std::string line = e.visible ? "" : "-";
        line += e.key;
        if (!e.custom_label.empty()) {
            pad_to(line, 25);
            line += one_line_cp1251(e.custom_label);
        }
        if (!e.comment.empty()) {
            pad_to(line, 50);
            line += "# ";
            line += one_line_cp1251(e.comment);
        }
        text += line;
        text += '\n';
    }
    return text;
}

bool value_set_load(const std::string& path)
{
    std::string text;
    if (!read_file(path, text))
        return false;
    value_set_load_text(text);
    return true;
}

bool value_set_merge(const std::string& path)
{
    std::string text;
    if (!read_file(path, text))
        return false;
    value_set_merge_text(text);
    return true;
}

bool value_set_save(const std::string& path)
{
    std::string error;
    if (atomic_write_file(path, value_set_text(), &error))
        return true;
    log_printf("main: cannot save the value set '%s': %s\n", path.c_str(), error.c_str());
    return false;
}

std::string value_set_start(const std::string& data_folder, const std::string& program_folder)
{
    const std::string in_data = join(data_folder, "default.val");
    std::error_code ec;
    const std::string path = std::filesystem::is_regular_file(in_data, ec) ? in_data : join(program_folder, "default.val");
    log_printf("Using '%s'\n", path.c_str());
    value_set_load(path);
    value_set_merge(join(program_folder, "default.val"));
    return path;
}

bool value_set_choose(const std::string& path, const std::string& program_folder)
{
    if (!value_set_load(path))
        return false;
    value_set_merge(join(program_folder, "default.val"));
    return true;
}

bool value_set_finish(const std::string& data_folder)
{
    const bool saved = value_set_save(join(data_folder, "default.val"));
    value_catalogue_release_texts();
    return saved;
}
