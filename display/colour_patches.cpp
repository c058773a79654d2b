#include "display/colour_patches.h"

#include "collections/collections.h"
#include "colour/display_colour.h"
#include "colour/record_colour.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cmath>

namespace {

std::u16string caption(const SpectrumRecord& s)
{
    std::u16string text;
    if (s.header.owner)
        text += name_view(s.header.owner->header.name);
    text += u" (";
    text += name_view(s.header.name);
    text += u")";
    return text;
}

PatchPart part(const SpectrumRecord& s, const PatchRect& rect, const ColourConditions& cc)
{
    const Lab lab{s.colour[kL], s.colour[kA], s.colour[kB]};
    return {rect, lab_display_colour(lab, cc), patch_text_colour(lab.L), caption(s)};
}

}  // namespace

uint32_t patch_text_colour(double lightness) { return lightness <= 70.0 ? 0xFFFFFF : 0x000000; }

PatchGrid patch_grid(int n)
{
    if (n <= 0)
        return {};
    const int columns = std::max(1, static_cast<int>(std::lround(std::sqrt(static_cast<double>(n)))));
    // Rounding n / columns to nearest would leave patches without a cell (7 in 3 × 2).
    return {columns, (n + columns - 1) / columns};
}

PatchRect patch_cell(const PatchGrid& grid, int i, int width, int height)
{
    if (grid.columns <= 0 || grid.rows <= 0)
        return {};
    const int w = (width - 20) / grid.columns;
    const int h = (height - 20) / grid.rows;
    return {10 + (i % grid.columns) * w, 10 + (i / grid.columns) * h, w, h};
}

std::vector<Patch> patches_layout(SpectrumRecord* standard, std::span<SpectrumRecord* const> selection,
                                  int width, int height, const ColourConditions& cc)
{
    std::vector<SpectrumRecord*> shown;
    for (SpectrumRecord* s : selection)
        if (s && s != standard)
            shown.push_back(s);
    if (shown.empty() && standard)
        shown.push_back(standard);
    std::vector<Patch> out;
    if (shown.empty())
        return out;
    if (standard)
        record_colour_compute(standard, cc);
    const PatchGrid grid = patch_grid(static_cast<int>(shown.size()));
    for (size_t i = 0; i < shown.size(); ++i) {
        SpectrumRecord* s = shown[i];
        if (s != standard)
            record_colour_compute(s, cc);
        const PatchRect cell = patch_cell(grid, static_cast<int>(i), width, height);
        Patch& p = out.emplace_back();
        p.spectrum = s;
        if (standard && standard != s) {
            const int top = cell.height / 2;
            p.parts.push_back(part(*standard, {cell.x, cell.y, cell.width, top}, cc));
            p.parts.push_back(part(*s, {cell.x, cell.y + top, cell.width, cell.height - top}, cc));
        } else {
            p.parts.push_back(part(*s, cell, cc));
        }
    }
    return out;
}

std::vector<Patch> current_patches_layout(const Collections& c, const ColourConditions& cc, int width, int height)
{
    std::vector<SpectrumRecord*> selection;
    for (SpectrumRecord* s : c.selection())
        selection.push_back(s);
    return patches_layout(const_cast<SpectrumRecord*>(c.current_standard()), selection, width, height,
                          cc);
}
