#include "app/language_file.h"

#include "base/encoding.h"

#include <fstream>

namespace {

// fgets with a 256-byte buffer: at most 255 characters per line.
constexpr size_t kLineLimit = 255;

std::vector<PanelEntry>& panel_list()
{
    static std::vector<PanelEntry> list;
    return list;
}

bool ends_line(char c)
{
    return c == '\r' || c == '\n' || c == '\0';
}

// Parses one line (without the limit applied again) and appends its entry when it names a control.
void parse_line(std::string_view line, bool utf8, std::vector<PanelEntry>& out)
{
    // Text after a NUL is not seen, as with a C string.
    if (const size_t nul = line.find('\0'); nul != std::string_view::npos)
        line = line.substr(0, nul);
    size_t i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    if (i == line.size() || line[i] != '@')
        return;

    const size_t key_begin = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '#' && !ends_line(line[i]))
        ++i;
    const std::string_view key = line.substr(key_begin, i - key_begin);
    std::string_view caption;
    int shortcut = 0;
    // A key that ends anywhere but at a space has neither caption nor shortcut.
    if (i < line.size() && line[i] == ' ') {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i < line.size() && line[i] != '#' && !ends_line(line[i])) {
            const size_t caption_begin = i;
            while (i < line.size() && line[i] != '$' && line[i] != '#' && !ends_line(line[i]))
                ++i;
            caption = line.substr(caption_begin, i - caption_begin);
            while (!caption.empty() && caption.back() == ' ')
                caption.remove_suffix(1);
            if (i < line.size() && line[i] == '$') {
                const size_t token_begin = ++i;
                while (i < line.size() && line[i] != ' ' && line[i] != '#' && !ends_line(line[i]))
                    ++i;
                shortcut = shortcut_from_token(line.substr(token_begin, i - token_begin));
            }
        }
    }

    const auto convert = [utf8](std::string_view t) { return utf8 ? utf8_to_utf16(t) : cp1251_to_utf16(t); };
    const CatalogueEntry* entry = control_catalogue_find(convert(key));
    if (!entry)
        return;
    PanelEntry p{*entry, convert(caption)};
    p.control.shortcut = shortcut;
    out.push_back(std::move(p));
}

// Larger files are not language files; reading stops there.
constexpr size_t kFileLimit = 1 << 20;

} // namespace

std::vector<PanelEntry> language_parse(std::string_view text, bool utf8)
{
    std::vector<PanelEntry> out;
    while (!text.empty()) {
        size_t end = text.find('\n');
        end = end == std::string_view::npos ? text.size() : end + 1;
        if (end > kLineLimit)
            end = kLineLimit;
        parse_line(text.substr(0, end), utf8, out);
        text.remove_prefix(end);
    }
    return out;
}

const char* language_file_name(Language language)
{
    return language == Language::English ? "english.lng" : "default.lng";
}

void language_load(const std::string& path)
{
    std::vector<PanelEntry>& list = panel_list();
    list.clear();
    text_catalogue_clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::string text(kFileLimit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    const bool utf8 = language_file_is_utf8(text);
    list = language_parse(text, utf8);
    text_catalogue_load(utf8 ? text : utf16_to_utf8(cp1251_to_utf16(text)));
}

std::span<const PanelEntry> panel_entries()
{
    return panel_list();
}

void panel_entries_clear()
{
    panel_list().clear();
}

int panel_find_shortcut(std::span<const PanelEntry> entries, int code)
{
    if (code == 0)
        return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].control.shortcut == code)
            return static_cast<int>(i);
    return -1;
}

int panel_control_height(int nominal, int char_height)
{
    if (nominal <= 2)
        return nominal;
    return nominal * char_height >= 240 ? nominal * char_height / 12 : 20;
}

int panel_width(int widest_caption, int char_height)
{
    return widest_caption + 20 * char_height / 12 + 9;
}
