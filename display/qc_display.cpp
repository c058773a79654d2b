/*
 * Builds the content and the font size of the QC display. qc_content first refreshes the colour
 * data of the standard and the sample. It then walks the value catalogue in display order and
 * formats each visible value row twice: the standard against itself and the sample against the
 * standard. The tolerance verdict picks the sample column's fill. qc_font_height scales the base
 * font so that the measured table fits the client area.
 */
#include "display/qc_display.h"

#include "collections/collections.h"
#include "colour/record_colour.h"
#include "colour/tolerance.h"
#include "display/measurements_list.h"
#include "values/values_report.h"

#include <array>
#include <cstdlib>

namespace {

std::u16string cell(const ValueEntry& row, const ValueContext& ctx, const SpectrumRecord* standard,
                    SpectrumRecord* target, char16_t decimal)
{
    // A missing spectrum gives a blank cell instead of being formatted.
    if (!target)
        return {};
    std::array<char16_t, 256> buffer{};
    const int n = value_format(row, buffer, ctx, standard, target);
    // A negative length from value_format counts as no text.
    return localise_decimal(std::u16string(buffer.data(), n > 0 ? static_cast<size_t>(n) : 0), decimal);
}

}  // namespace

QcContent qc_content(SpectrumRecord* standard, SpectrumRecord* sample, const ValueContext& ctx, char16_t decimal)
{
    QcContent out;
    if (standard)
        record_colour_compute(standard, ctx.cc);
    // Skipped when the sample is the standard, so one spectrum is not computed twice.
    if (sample && sample != standard)
        record_colour_compute(sample, ctx.cc);
    const auto catalogue = value_catalogue();
    for (int index : value_order_map()) {
        // Negative entries of the order map stand for no catalogue row and are skipped.
        if (index < 0)
            continue;
        const ValueEntry& row = catalogue[index];
        if (!row.visible || !(row.kind & kValueRow))
            continue;
        out.rows.push_back({std::u16string(value_caption(row)), cell(row, ctx, standard, standard, decimal),
                            cell(row, ctx, standard, sample, decimal)});
    }
    if (standard && sample && standard != sample)
        out.sample_fill = sample_passes(standard, sample, ctx.cc) ? kQcPassColour : kQcFailColour;
    return out;
}

QcContent current_qc_content(char16_t decimal)
{
    const Collections& c = collections();
    // qc_content takes a mutable standard because it recomputes that standard's colour.
    return qc_content(const_cast<SpectrumRecord*>(c.current_standard()), c.current_sample(),
                      current_value_context(), decimal);
}

int qc_font_height(const QcMetrics& m, int client_width, int client_height, int rows, int font_size)
{
    const int h = m.line_height;
    const long long by_height_den = static_cast<long long>(rows) * qc_row_pitch(h);
    const long long by_width_den = static_cast<long long>(m.caption_width) + h / 2 + 2 * (m.value_width + h / 2);
    if (rows <= 0 || by_height_den <= 0 || by_width_den <= 0)
        return font_size;
    const long long by_height = static_cast<long long>(font_size) * client_height / by_height_den;
    const long long by_width = static_cast<long long>(font_size) * client_width / by_width_den;
    // Example: h 20 and 10 rows (pitch 24), c 200, v 100, font 12, client 860 × 600. By height
    // 12·600/240 = 30, by width 12·860/430 = 24, so the result is 24.
    const long long fitted = std::llabs(by_height) < std::llabs(by_width) ? by_height : by_width;
    return fitted < 1 ? 1 : static_cast<int>(fitted);
}
