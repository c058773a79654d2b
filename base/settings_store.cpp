// The per-user settings store: one text file in the config folder, one value per line,
//   "Name"="text"            a string value (every setting, whatever its type)
//   "Name"=hex:2c,00,...     a binary value ("Main Place")
// Backslash, quote and control bytes inside quotes are escaped as \\, \" and \xHH; other bytes are
// kept as they are. Value names compare case-insensitively, as registry names do. Values the program
// does not know are carried over on every save. The file is replaced atomically: a new copy is
// written beside it, synced and renamed over it.
#include "base/settings_store.h"

#include "base/atomic_file.h"
#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/number_text.h"
#include "base/settings.h"
#include "base/text_scan.h"
#include "base/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kStoreFileName = "settings.reg";
constexpr const char* kPlacementName = "Main Place";
constexpr size_t kPlacementSize = 44;
// Window systems keep coordinates in 16 bits (X11, and Qt on it); a placement edge outside that
// range is damage, not a window position.
constexpr int32_t kPlacementEdgeMin = -32768, kPlacementEdgeMax = 32767;
// A settings store is a few kilobytes; anything far larger is not ours and is not read.
constexpr off_t kMaxStoreSize = 4 * 1024 * 1024;
// Width the dump pads each setting name to.
constexpr int kDumpNameWidth = 20;

struct StoredValue {
    std::string name;
    bool binary = false;
    std::string data;  // the string without its terminating zero, or the binary bytes
};

using Store = std::vector<StoredValue>;

// What reading the store file found; see settings_store.h for what counts as loading cleanly.
enum class StoreState { Clean, Missing, Unreadable, NotRegular, TooLarge, Damaged };

struct StoreFile {
    StoreState state = StoreState::Missing;
    std::string problem;  // why it did not load cleanly, for the log
    std::string text;     // the bytes read (Clean, Damaged)
    Store values;         // the values of the lines that parse
};

bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
               return lower(x) == lower(y);
           });
}

const StoredValue* find_value(const Store& store, std::string_view name)
{
    for (const StoredValue& v : store)
        if (same_name(v.name, name))
            return &v;
    return nullptr;
}

void put_value(Store& store, std::string_view name, bool binary, std::string data)
{
    for (StoredValue& v : store) {
        if (same_name(v.name, name)) {
            v.binary = binary;
            v.data = std::move(data);
            return;
        }
    }
    store.push_back({std::string(name), binary, std::move(data)});
}

// ---- text form -----------------------------------------------------------------------

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two hex digits at line[i] appended to out as one byte; i moves past them.
bool read_hex_byte(std::string_view line, size_t& i, std::string& out)
{
    if (i + 2 > line.size())
        return false;
    const int hi = hex_digit(line[i]), lo = hex_digit(line[i + 1]);
    if (hi < 0 || lo < 0)
        return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
    return true;
}

// A quoted, escaped text starting at line[i] == '"'; leaves `i` after the closing quote.
bool parse_quoted(std::string_view line, size_t& i, std::string& out)
{
    if (i >= line.size() || line[i] != '"')
        return false;
    ++i;
    out.clear();
    while (i < line.size()) {
        const char c = line[i++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (i >= line.size())
            return false;
        const char e = line[i++];
        switch (e) {
        case '\\': out.push_back('\\'); break;
        case '"': out.push_back('"'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'x': {
            if (!read_hex_byte(line, i, out))
                return false;
            break;
        }
        default: return false;
        }
    }
    return false;  // no closing quote
}

// "hh,hh,..." up to the end of the line (blanks allowed around the commas).
bool parse_hex_bytes(std::string_view line, size_t i, std::string& out)
{
    out.clear();
    skip_blanks(line, i);
    if (i == line.size())
        return true;
    for (;;) {
        skip_blanks(line, i);
        if (!read_hex_byte(line, i, out))
            return false;
        skip_blanks(line, i);
        if (i == line.size())
            return true;
        if (line[i++] != ',')
            return false;
    }
}

// One line of the store; false for lines that hold no value (comments, blanks, garbage).
bool parse_line(std::string_view line, StoredValue& out)
{
    size_t i = 0;
    skip_blanks(line, i);
    if (!parse_quoted(line, i, out.name) || out.name.empty())
        return false;
    skip_blanks(line, i);
    if (i >= line.size() || line[i++] != '=')
        return false;
    skip_blanks(line, i);
    if (line.substr(i, 4) == "hex:") {
        out.binary = true;
        return parse_hex_bytes(line, i + 4, out.data);
    }
    out.binary = false;
    if (!parse_quoted(line, i, out.data))
        return false;
    skip_blanks(line, i);
    return i == line.size();
}

// A line that holds no value on purpose: blank, or a comment starting with ';' or '#'.
bool is_comment_or_blank(std::string_view line)
{
    const std::string_view rest = skip_blanks(line);
    return rest.empty() || rest[0] == ';' || rest[0] == '#';
}

struct ParsedStore {
    Store values;
    size_t bad_lines = 0;  // lines that are neither a value nor a comment or blank
    size_t first_bad = 0;  // number of the first of them, from 1
};

ParsedStore parse_store(std::string_view text)
{
    ParsedStore parsed;
    size_t number = 0;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        StoredValue v;
        if (parse_line(line, v)) {
            put_value(parsed.values, v.name, v.binary, std::move(v.data));  // a later duplicate wins
        } else if (!is_comment_or_blank(line) && parsed.bad_lines++ == 0) {
            parsed.first_bad = number;
        }
    }
    return parsed;
}

void append_quoted(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out.push_back('\\');
            out.push_back(c);
        } else if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

std::string format_store(const Store& store)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "; Tintrack settings: \"Name\"=\"text\" or \"Name\"=hex:bytes, one value per line\n";
    for (const StoredValue& v : store) {
        append_quoted(out, v.name);
        out.push_back('=');
        if (v.binary) {
            out += "hex:";
            for (size_t k = 0; k < v.data.size(); ++k) {
                const auto b = static_cast<unsigned char>(v.data[k]);
                if (k)
                    out.push_back(',');
                out.push_back(kHex[b >> 4]);
                out.push_back(kHex[b & 15]);
            }
        } else {
            append_quoted(out, v.data);
        }
        out.push_back('\n');
    }
    return out;
}

// ---- file ------------------------------------------------------------------------------

StoreFile& set_problem(StoreFile& f, StoreState state, std::string problem)
{
    f.state = state;
    f.problem = std::move(problem);
    f.text.clear();
    return f;
}

// Reads and parses the store file. Never waits: the open does not block on a named pipe, and
// only a regular file is read.
StoreFile read_store()
{
    StoreFile f;
    const std::string path = settings_store_path();
    // Opening a named pipe for reading would wait for a writer; O_NONBLOCK makes it return at
    // once. It is cleared again once the file is known to be a regular one.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return f;  // Missing
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))  // a socket cannot be opened
            return set_problem(f, StoreState::NotRegular, "not a regular file");
        return set_problem(f, StoreState::Unreadable, std::strerror(error));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return set_problem(f, StoreState::Unreadable, std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return set_problem(f, StoreState::NotRegular, "not a regular file");
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return set_problem(f, StoreState::Unreadable, std::strerror(errno));
    const std::string too_large = "larger than " + std::to_string(kMaxStoreSize) + " bytes";
    if (st.st_size > kMaxStoreSize)
        return set_problem(f, StoreState::TooLarge, too_large);
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return set_problem(f, StoreState::Unreadable, std::strerror(errno));
        if (n == 0)
            break;
        f.text.append(buffer, static_cast<size_t>(n));
        if (f.text.size() > static_cast<size_t>(kMaxStoreSize))  // grew while being read
            return set_problem(f, StoreState::TooLarge, too_large);
    }
    ParsedStore parsed = parse_store(f.text);
    f.values = std::move(parsed.values);
    f.state = StoreState::Clean;
    if (parsed.bad_lines == 1) {
        f.state = StoreState::Damaged;
        f.problem = "line " + std::to_string(parsed.first_bad) + " does not parse";
    } else if (parsed.bad_lines > 1) {
        f.state = StoreState::Damaged;
        f.problem = std::to_string(parsed.bad_lines) + " lines do not parse, the first is line " +
                    std::to_string(parsed.first_bad);
    }
    return f;
}

// True when the store's values could be read (all of them or those of the lines that parse).
bool readable(const StoreFile& f)
{
    return f.state == StoreState::Clean || f.state == StoreState::Damaged;
}

// Logs why the store did not load cleanly; `what` names what the reader was after.
void report_read(const StoreFile& f, const std::string& what)
{
    if (f.state == StoreState::Clean || f.state == StoreState::Missing)
        return;
    const char* how = f.state == StoreState::Damaged ? "read in part" : "not read";
    log_printf("main: %s %s from '%s': %s\n", what.c_str(), how, settings_store_path().c_str(),
               f.problem.c_str());
}

std::string bad_store_path()
{
    return settings_store_path() + ".bad";
}

// Keeps a store that did not load cleanly as settings.reg.bad, replacing an older one. A damaged
// store is copied, so that a link keeps pointing at the file the new store is written to; any
// other one is moved aside as it is (for a link, the link itself), since its target is not a
// file to write to, too large to copy or could not be read. `moved` tells which was done.
bool keep_bad_store(const StoreFile& f, bool& moved, std::string& error)
{
    const std::string path = settings_store_path(), bad = bad_store_path();
    moved = false;
    if (f.state == StoreState::Damaged)
        return atomic_write_file(bad, f.text, &error);
    if (::rename(path.c_str(), bad.c_str()) != 0) {
        // rename() does not replace a folder by a file or a file by a folder: an older copy that
        // is in the way goes first (a folder only when empty).
        std::error_code ec;
        if (errno != EISDIR && errno != ENOTDIR && errno != ENOTEMPTY && errno != EEXIST)
            error = std::strerror(errno);
        else if (!std::filesystem::remove(bad, ec))
            error = ec.message();
        else if (::rename(path.c_str(), bad.c_str()) != 0)
            error = std::strerror(errno);
        if (!error.empty())
            return false;
    }
    moved = true;
    return true;
}

// Writes the whole store through the atomic writer: the store on disk is always either the old or
// the new version, never a mixture. A store that is a symbolic link is replaced at its target.
// `current` is the store as read before the change and `what` names what is saved, for the log.
// A store whose owner has no write permission is left as it is; one that did not load cleanly
// is kept as settings.reg.bad first.
bool write_store(const StoreFile& current, const Store& store, const std::string& what)
{
    const std::string path = settings_store_path();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        log_printf("main: %s not saved: '%s' is read-only\n", what.c_str(), path.c_str());
        return false;
    }
    bool moved = false;
    if (current.state != StoreState::Clean && current.state != StoreState::Missing) {
        std::string error;
        if (!keep_bad_store(current, moved, error)) {
            log_printf("main: %s not saved: cannot keep '%s' as '%s': %s\n", what.c_str(), path.c_str(),
                       bad_store_path().c_str(), error.c_str());
            return false;
        }
        log_printf("main: '%s' did not load cleanly (%s); kept as '%s'\n", path.c_str(),
                   current.problem.c_str(), bad_store_path().c_str());
    }
    std::error_code ec;
    std::filesystem::create_directories(config_folder(), ec);  // a failure shows when the file is written
    std::string error;
    if (atomic_write_file(path, format_store(store), &error))
        return true;
    log_printf("main: %s not saved: %s\n", what.c_str(), error.c_str());
    // A store moved aside goes back: the old store rather than none.
    if (moved && ::rename(bad_store_path().c_str(), path.c_str()) == 0)
        log_printf("main: '%s' put back as '%s'\n", bad_store_path().c_str(), path.c_str());
    return false;
}

// ---- values ----------------------------------------------------------------------------

// "%e" text (1.000000e+00) with a point whatever the process locale.
std::string format_double(double v)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 6);
    return std::string(buffer, r.ptr);
}

// The string a setting is stored as. Texts are cut so that they always fit back into their
// variable with the terminating zero.
std::string stored_text(const SettingEntry& e)
{
    switch (e.type) {
    case SettingType::Int:
        return std::to_string(*static_cast<const int32_t*>(e.value));
    case SettingType::Double:
        return format_double(*static_cast<const double*>(e.value));
    case SettingType::Text: {
        const auto* text = static_cast<const char*>(e.value);
        return std::string(text, strnlen(text, kSettingTextCapacity - 1));
    }
    case SettingType::WideText: {
        const auto* text = static_cast<const char16_t*>(e.value);
        std::string out = utf16_to_cp1251({text, text_view(text, kSettingTextCapacity - 1).size()});
        if (out.size() > kSettingTextCapacity - 1)
            out.resize(kSettingTextCapacity - 1);
        return out;
    }
    }
    return {};
}

// Sets one variable from its stored value. Like a registry query into a 256-byte buffer: a value
// that does not fit with its terminating zero leaves the variable as it is.
bool apply_stored_value(const Store& store, const SettingEntry& e)
{
    const StoredValue* v = find_value(store, e.name);
    if (!v || v->data.size() + (v->binary ? 0 : 1) > kSettingTextCapacity)
        return false;
    char buffer[kSettingTextCapacity + 1] = {};  // one spare byte keeps it terminated
    std::memcpy(buffer, v->data.data(), v->data.size());
    const size_t length = std::min(strnlen(buffer, kSettingTextCapacity), kSettingTextCapacity - 1);

    switch (e.type) {
    case SettingType::Int:
        *static_cast<int32_t*>(e.value) = leading_int(buffer);
        break;
    case SettingType::Double:
        *static_cast<double*>(e.value) = leading_double(buffer);
        break;
    case SettingType::Text: {
        auto* text = static_cast<char*>(e.value);
        std::memcpy(text, buffer, length);
        text[length] = '\0';
        break;
    }
    case SettingType::WideText: {
        const std::u16string wide = cp1251_to_utf16({buffer, length});
        auto* text = static_cast<char16_t*>(e.value);
        std::copy(wide.begin(), wide.end(), text);
        text[wide.size()] = u'\0';
        break;
    }
    }
    return true;
}

void put_le32(std::string& out, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

int32_t get_le32(const std::string& in, size_t at)
{
    uint32_t u = 0;
    for (int k = 3; k >= 0; --k)
        u = (u << 8) | static_cast<unsigned char>(in[at + k]);
    return static_cast<int32_t>(u);
}

// "Main Place" as stored, before any check against the screen.
bool decode_placement(const Store& store, WindowPlacement& p)
{
    const StoredValue* v = find_value(store, kPlacementName);
    if (!v || v->data.size() != kPlacementSize)
        return false;
    int32_t* fields[] = {&p.length, &p.flags, &p.show_command, &p.min_x, &p.min_y, &p.max_x,
                         &p.max_y, &p.left, &p.top, &p.right, &p.bottom};
    static_assert(sizeof fields / sizeof fields[0] * 4 == kPlacementSize);
    for (size_t k = 0; k < std::size(fields); ++k)
        *fields[k] = get_le32(v->data, 4 * k);
    return true;
}

// Whether a placement is fit to store: a normal rectangle with a size, all edges within range.
bool placement_is_sane(const WindowPlacement& p)
{
    for (const int32_t edge : {p.left, p.top, p.right, p.bottom})
        if (edge < kPlacementEdgeMin || edge > kPlacementEdgeMax)
            return false;
    return p.right > p.left && p.bottom > p.top;
}

} // namespace

std::string settings_store_path()
{
    return config_folder() + "/" + kStoreFileName;
}

bool settings_load(Settings& s)
{
    const StoreFile f = read_store();
    report_read(f, "settings");
    if (!readable(f))
        return false;
    for (const SettingEntry& e : settings_table(s))
        apply_stored_value(f.values, e);
    return true;
}

bool settings_peek(Settings& s)
{
    const StoreFile f = read_store();
    if (!readable(f))
        return false;
    for (const SettingEntry& e : settings_table(s))
        apply_stored_value(f.values, e);
    return true;
}

bool settings_load_text(std::string_view text, Settings& s, WindowPlacement* placement)
{
    const Store store = parse_store(text).values;
    for (const SettingEntry& e : settings_table(s))
        apply_stored_value(store, e);
    return placement && decode_placement(store, *placement);
}

bool settings_save(const Settings& s)
{
    const StoreFile f = read_store();
    Store store = f.values;
    // The table binds mutable pointers; saving only reads through them.
    for (const SettingEntry& e : settings_table(const_cast<Settings&>(s)))
        put_value(store, e.name, false, stored_text(e));
    return write_store(f, store, "settings");
}

bool setting_read(const SettingEntry& e)
{
    const StoreFile f = read_store();
    report_read(f, std::string("setting '") + e.name + "'");
    return readable(f) && apply_stored_value(f.values, e);
}

bool setting_write(const SettingEntry& e)
{
    const StoreFile f = read_store();
    Store store = f.values;
    put_value(store, e.name, false, stored_text(e));
    return write_store(f, store, std::string("setting '") + e.name + "'");
}

void settings_dump(Settings& s)
{
    for (const SettingEntry& e : settings_table(s)) {
        const int pad = std::max(0, kDumpNameWidth - static_cast<int>(std::strlen(e.name)));
        switch (e.type) {
        case SettingType::Int:
            log_printf("%s%*s: %d\n", e.name, pad, "", *static_cast<const int32_t*>(e.value));
            break;
        case SettingType::Double:
            // "%e", formatted locale-independently so the log always shows a decimal point.
            log_printf("%s%*s: %s\n", e.name, pad, "", format_double(*static_cast<const double*>(e.value)).c_str());
            break;
        case SettingType::Text:
        case SettingType::WideText:
            log_printf("%s%*s: '%s'\n", e.name, pad, "", stored_text(e).c_str());
            break;
        }
    }
}

bool placement_load(WindowPlacement& out, int screen_w, int screen_h, int icon_w, int icon_h)
{
    const StoreFile f = read_store();
    report_read(f, "window placement");
    WindowPlacement p;
    if (!readable(f) || !decode_placement(f.values, p))
        return false;
    // A window saved on a monitor that is gone opens at its default place instead.
    if (p.left < 0 || p.left > screen_w - icon_w || p.top < 0 || p.top > screen_h - icon_h)
        return false;
    out = p;
    return true;
}

bool placement_save(const WindowPlacement& p)
{
    if (!placement_is_sane(p)) {
        log_printf("main: window placement not saved: rectangle %d,%d - %d,%d is empty or out of range\n",
                   p.left, p.top, p.right, p.bottom);
        return false;
    }
    const StoreFile f = read_store();
    Store store = f.values;
    std::string bytes;
    for (const int32_t field : {p.length, p.flags, p.show_command, p.min_x, p.min_y, p.max_x, p.max_y,
                                p.left, p.top, p.right, p.bottom})
        put_le32(bytes, field);
    put_value(store, kPlacementName, true, std::move(bytes));
    return write_store(f, store, "window placement");
}

PlacementRect placement_clamp(const PlacementRect& r, const PlacementRect& area)
{
    // In 64 bits: differences of int32 edges do not fit into 32.
    const int64_t area_w = std::max<int64_t>(0, int64_t{area.right} - area.left);
    const int64_t area_h = std::max<int64_t>(0, int64_t{area.bottom} - area.top);
    const int64_t w = std::clamp<int64_t>(int64_t{r.right} - r.left, 0, area_w);
    const int64_t h = std::clamp<int64_t>(int64_t{r.bottom} - r.top, 0, area_h);
    const int64_t left = std::max<int64_t>(area.left, std::min<int64_t>(r.left, area.left + area_w - w));
    const int64_t top = std::max<int64_t>(area.top, std::min<int64_t>(r.top, area.top + area_h - h));
    // Every value now lies within the area's edges, so it fits back into 32 bits.
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
            static_cast<int32_t>(top + h)};
}
