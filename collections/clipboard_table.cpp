#include "collections/clipboard_table.h"

#include "base/log.h"
#include "base/number_text.h"
#include "measure/interpolation.h"

#include <string>

namespace {

// printf's "% 6.2f": a blank instead of a plus sign, right-aligned in six characters.
void append_percent(std::u16string& out, double value)
{
    std::string text = format_fixed(value, 2);
    if (text[0] != '-')
        text.insert(text.begin(), ' ');
    if (text.size() < 6)
        text.insert(0, 6 - text.size(), ' ');
    out.append(text.begin(), text.end());
}

} // namespace

std::u16string clipboard_table(const WavelengthGrid& grid, std::span<const SpectrumRecord* const> columns)
{
    std::u16string text = u"λ,нм;R,%\r\n";
    const int n = grid.valid_points();
    std::u16string line;
    for (int k = 0; k < n; ++k) {
        const int lambda = grid.wavelength_int(k);
        const std::string wavelength = std::to_string(lambda);
        line.assign(wavelength.begin(), wavelength.end());
        for (const SpectrumRecord* column : columns) {
            line += u';';
            append_percent(line, record_value_at(column, lambda) * 100.0);
        }
        line += u"\r\n";
        if (text.size() + line.size() >= kClipboardTextLimit) {
            log_printf("main: spectra text cut at %d nm, %d of %d wavelengths left out\n", lambda, n - k, n);
            break;
        }
        text += line;
    }
    return text;
}
