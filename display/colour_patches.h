// The colour patches ("Visual"): one patch per selected spectrum other than the current standard
// (or the standard alone), in a grid of about √n columns; each patch split into the standard's
// colour above and the spectrum's below while a different standard is current.
#pragma once

#include "colour/colour_conditions.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class Collections;
struct SpectrumRecord;

struct PatchRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PatchRect&, const PatchRect&) = default;
};

// The grid of n patches: columns = √n rounded, rows = enough for n (n / columns rounded up).
struct PatchGrid {
    int columns = 0;
    int rows = 0;
};
PatchGrid patch_grid(int n);
// Cell i (left to right, top to bottom) of the grid in a client area: (width − 20) / columns by
// (height − 20) / rows pixels inside 10-pixel margins.
PatchRect patch_cell(const PatchGrid& grid, int i, int width, int height);

// One coloured area with its caption "owner (spectrum)".
struct PatchPart {
    PatchRect rect;
    uint32_t colour = 0;       // 0xRRGGBB from the spectrum's CIELab
    uint32_t text_colour = 0;  // white when L* is 70 or less, else black
    std::u16string text;
};
struct Patch {
    const SpectrumRecord* spectrum = nullptr;
    std::vector<PatchPart> parts;  // the whole patch, or the standard's half then the spectrum's
};

// The patches for the current standard (or none) and the selection, in a client area; refreshes
// the colour blocks of the spectra shown. Empty with neither standard nor selection.
std::vector<Patch> patches_layout(SpectrumRecord* standard, std::span<SpectrumRecord* const> selection,
                                  int width, int height, const ColourConditions& cc);
// The same for the collections' current standard and selection under the document's conditions.
std::vector<Patch> current_patches_layout(const Collections& collections, const ColourConditions& cc, int width,
                                          int height);
// Caption colour for a colour of lightness L*.
uint32_t patch_text_colour(double lightness);
