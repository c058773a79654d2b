// The spectrum graph's palette: twelve entries of colour, line width and caption, the built-in
// defaults and the two schemes of the palette editor, and the ".color" file that keeps it between
// runs. One process-wide palette, read at start-up and written at exit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class PaletteSlot : int {
    Background,
    Standard,
    CurrentSample,
    OtherSamples,
    Recipe,           // kept in the palette and its file only
    CorrectedRecipe,  // likewise
    Values,
    Grid,
    Cursor,
    CursorMark,
    Nodes,
    Difference,
};
inline constexpr int kPaletteEntries = 12;

struct PaletteEntry {
    uint32_t colour;  // 0xRRGGBB
    int width;        // line width in pixels, at least 1
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

struct Palette {
    std::array<PaletteEntry, kPaletteEntries> entries;
    const PaletteEntry& operator[](PaletteSlot slot) const { return entries[static_cast<int>(slot)]; }
    PaletteEntry& operator[](PaletteSlot slot) { return entries[static_cast<int>(slot)]; }
    friend bool operator==(const Palette&, const Palette&) = default;
};

enum class PaletteScheme { Light, Dark };

// The built-in palette (the light scheme with its widths).
Palette default_palette();
// The entry's caption in the interface language, as the editor shows it (the file keeps the Russian one).
std::u16string_view palette_caption(int entry);
// Gives every entry the colours of a scheme; widths are kept.
void palette_apply_scheme(Palette& palette, PaletteScheme scheme);

// The file's text: one line "%06X %d #caption\n" per entry, captions in code page 1251.
std::string palette_text(const Palette& palette);
// Reads a file's text over `palette`: blank and "#" lines skipped, colour in hexadecimal, then a
// width (absent: kept; below 1: 1; limited to kMaxLineWidth); lines fill the entries in order.
void palette_parse(std::string_view text, Palette& palette);
inline constexpr int kMaxLineWidth = 64;

// The process-wide palette of the spectrum graph.
Palette& spectrum_palette();
// "<folder>/Spectrum.color".
std::string palette_path(const std::string& folder);
// Reads the palette file of `folder` over the process-wide palette; a missing file leaves it.
// False when there was no file to read.
bool palette_load(const std::string& folder);
// Writes the process-wide palette to its file in `folder` (atomically); false, logged, on failure.
bool palette_save(const std::string& folder);
