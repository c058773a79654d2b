/*
 * Keeps the process-wide spectrum palette and converts it to and from the text of its file.
 * `g_palette` starts as `kDefault`. `palette_load` parses a file's text over it, and
 * `palette_save` writes `palette_text` of it, so a load must come before any use that should see
 * the saved colours. `palette_parse` overwrites only the entries it finds lines for, which is why
 * a short or partial file leaves the rest of the current palette standing. Captions come from the
 * text catalogue by the keys in `kCaptions`, indexed like the entries.
 */
#include "display/palette.h"

#include "base/atomic_file.h"
#include "base/encoding.h"
#include "base/log.h"
#include "base/text_catalogue.h"
#include "base/text_scan.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// The entries' captions, as keys of the text catalogue.
constexpr std::array<std::string_view, kPaletteEntries> kCaptions{
    "PlotColourBackground",
    "PlotColourStandard",
    "PlotColourSample",
    "PlotColourOtherSamples",
    "PlotColourRecipe",
    "PlotColourCorrectedRecipe",
    "PlotColourValues",
    "PlotColourGrid",
    "PlotColourCursor",
    "PlotColourCursorLabel",
    "PlotColourNodes",
    "PlotColourDifference",
};

// Serves both as the start value of the process-wide palette and as the colours
// `palette_apply_scheme` restores for the light scheme.
constexpr Palette kDefault{{{
    {0xFFFFFF, 1}, {0x02510C, 2}, {0x460426, 2}, {0x802020, 1}, {0xC020C0, 1}, {0xC0C020, 1},
    {0x1A015A, 1}, {0x808080, 1}, {0x000000, 1}, {0x505050, 1}, {0xC0C020, 1}, {0x050C45, 1},
}}};

// Light curves on a dark ground, each entry keeping the hue of its light counterpart.
constexpr std::array<uint32_t, kPaletteEntries> kDarkColours{
    0x1E1E1E, 0x4CC45C, 0xE0609E, 0xC87070, 0xE070E0, 0xE0E060,
    0xB0B8FF, 0x909090, 0xFFFFFF, 0xB0B0B0, 0xE0E040, 0x70A0FF,
};

bool is_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that is_hex accepted; `c | 0x20` folds 'A'–'F' onto 'a'–'f', so 'B' and 'b'
// both give 11.
int hex_digit(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

Palette g_palette = kDefault;

} // namespace

Palette default_palette()
{
    return kDefault;
}

std::u16string_view palette_caption(int entry)
{
    // An entry outside 0..kPaletteEntries-1 gives an empty view rather than indexing past
    // kCaptions.
    return entry >= 0 && entry < kPaletteEntries ? text16(kCaptions[entry]) : std::u16string_view();
}

void palette_apply_scheme(Palette& palette, PaletteScheme scheme)
{
    // Only colours change; each entry's width stays as it was.
    for (int i = 0; i < kPaletteEntries; ++i)
        palette.entries[i].colour = scheme == PaletteScheme::Dark ? kDarkColours[i] : kDefault.entries[i].colour;
}

std::string palette_text(const Palette& palette)
{
    std::string text;
    char line[64];
    for (int i = 0; i < kPaletteEntries; ++i) {
        // The mask keeps 24 bits, so %06X writes exactly six digits; the buffer has ample room for
        // the longest int width after them.
        std::snprintf(line, sizeof line, "%06X %d #", palette.entries[i].colour & 0xFFFFFF, palette.entries[i].width);
        text += line;
        // The file keeps its Russian comments whatever the interface language, as it always had.
        text += utf16_to_cp1251(utf8_to_utf16(text_russian(kCaptions[i])));
        text += '\n';
    }
    return text;
}

void palette_parse(std::string_view text, Palette& palette)
{
    int entry = 0;
    // Reads one line per pass. Every line that is neither blank nor a "#" comment consumes an
    // entry, even one with no hex digits, which then sets that entry's colour to 0.
    while (!text.empty() && entry < kPaletteEntries) {
        const size_t end = text.find('\n');
        std::string_view line = skip_blanks(text.substr(0, end));
        // With no newline left, the last line is the rest of the text, and the loop ends after it.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        // Only the low six digits count: a longer number still names a 24-bit colour.
        uint32_t colour = 0;
        size_t i = 0;
        // An optional "0x" or "0X" prefix is skipped before the digits.
        if (line.size() > 1 && line[0] == '0' && (line[1] | 0x20) == 'x')
            i = 2;
        // Example: "0x1234567" after its seventh digit gives ((0x123456 << 4) | 7) & 0xFFFFFF =
        // 0x234567.
        for (; i < line.size() && is_hex(line[i]); ++i)
            colour = (colour << 4 | static_cast<uint32_t>(hex_digit(line[i]))) & 0xFFFFFF;
        PaletteEntry& e = palette.entries[entry++];
        e.colour = colour;
        skip_blanks(line, i);
        bool negative = false;
        // A leading '-' makes any width 1; a '+' is accepted and changes nothing.
        if (i < line.size() && (line[i] == '-' || line[i] == '+'))
            negative = line[i++] == '-';
        // Without digits here the entry keeps the width it had before parsing.
        if (i < line.size() && line[i] >= '0' && line[i] <= '9') {
            long width = 0;
            for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
                width = std::min<long>(width * 10 + (line[i] - '0'), kMaxLineWidth);
            e.width = negative ? 1 : std::clamp<int>(static_cast<int>(width), 1, kMaxLineWidth);
        }
    }
}

Palette& spectrum_palette()
{
    return g_palette;
}

std::string palette_path(const std::string& folder)
{
    return folder + "/Spectrum.color";
}

bool palette_load(const std::string& folder)
{
    // Opened in binary so the parser sees the file's bytes unchanged.
    std::ifstream in(palette_path(folder), std::ios::binary);
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    palette_parse(text, g_palette);
    // True once the file opened, whatever the parser managed to match.
    return true;
}

bool palette_save(const std::string& folder)
{
    std::string error;
    const std::string path = palette_path(folder);
    // atomic_write_file fills `error` with its reason; on failure the path and that reason are
    // logged.
    if (atomic_write_file(path, palette_text(g_palette), &error))
        return true;
    log_printf("main: cannot write '%s': %s\n", path.c_str(), error.c_str());
    return false;
}
