// Spectra as a table of text for the clipboard: a header line and one line per wavelength of a
// grid with each spectrum's value there in percent.
#pragma once

#include "measure/grid.h"

#include <span>
#include <string>

struct SpectrumRecord;

// Longest text the clipboard takes, in UTF-16 units, terminating zero included.
inline constexpr size_t kClipboardTextLimit = 65536;

// "λ,нм;R,%\r\n", then per wavelength of `grid` the wavelength ("%d") and for each column
// ";% 6.2f" of its value in percent there, each line ended by "\r\n". Lines that would pass the
// limit are left out (logged).
std::u16string clipboard_table(const WavelengthGrid& grid, std::span<const SpectrumRecord* const> columns);
