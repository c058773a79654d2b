#include "display/measurements_list.h"

#include "base/settings.h"
#include "collections/collections.h"
#include "colour/record_colour.h"
#include "values/values_report.h"

#include <array>

namespace {

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

void append_cut(std::u16string& out, std::u16string_view text)
{
    if (out.size() >= kListCopyChars)
        return;
    out.append(text.substr(0, kListCopyChars - out.size()));
}

}  // namespace

std::u16string localise_decimal(std::u16string text, char16_t decimal)
{
    if (decimal == u'.')
        return text;
    for (size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == u'.' && is_digit(text[i - 1]) && is_digit(text[i + 1]))
            text[i] = decimal;
    return text;
}

std::vector<SpectrumRecord*> measurements_rows(const MeasurementsInput& in)
{
    std::vector<SpectrumRecord*> rows;
    if (in.standard && (in.show_standard || !in.sample || in.sample == in.standard))
        rows.push_back(in.standard);
    for (SpectrumRecord* s : in.values.selection)
        if (s && s != in.standard)
            rows.push_back(s);
    return rows;
}

MeasurementsTable measurements_table(const MeasurementsInput& in)
{
    MeasurementsTable t;
    const auto catalogue = value_catalogue();
    std::vector<int> columns;
    for (int index : value_order_map()) {
        if (index < 0 || !catalogue[index].visible)
            continue;
        columns.push_back(index);
        t.captions.emplace_back(value_caption(catalogue[index]));
    }
    t.spectra = measurements_rows(in);
    // Differences read the standard's block even when its own row is not shown.
    if (in.standard)
        record_colour_compute(in.standard, in.values.cc);
    std::array<char16_t, kListCellChars + 1> buffer{};
    for (SpectrumRecord* s : t.spectra) {
        if (s != in.standard)
            record_colour_compute(s, in.values.cc);
        std::vector<std::u16string>& row = t.cells.emplace_back();
        row.reserve(columns.size());
        for (int index : columns) {
            const int n = value_format(catalogue[index], buffer, in.values, in.standard, s);
            row.push_back(localise_decimal(std::u16string(buffer.data(), n > 0 ? static_cast<size_t>(n) : 0),
                                           in.decimal));
        }
    }
    return t;
}

MeasurementsInput current_measurements_input(const Collections& c, const ColourConditions& cc, char16_t decimal)
{
    MeasurementsInput in;
    in.standard = const_cast<SpectrumRecord*>(c.current_standard());
    in.sample = c.current_sample();
    in.show_standard = settings().show_standard != 0;
    in.values = current_value_context(c, cc);
    in.decimal = decimal;
    return in;
}

std::u16string measurements_copy_text(std::u16string_view folder, std::u16string_view file_name,
                                      const MeasurementsTable& table, std::span<const int> selected_rows)
{
    std::u16string out;
    append_cut(out, folder);
    if (!folder.empty() && !file_name.empty() && folder.back() != u'/')
        append_cut(out, u"/");
    append_cut(out, file_name);
    append_cut(out, u"\r\n");
    for (size_t i = 0; i < table.captions.size(); ++i) {
        if (i)
            append_cut(out, u"\t");
        append_cut(out, table.captions[i]);
    }
    append_cut(out, u"\r\n");
    for (int r : selected_rows) {
        if (r < 0 || static_cast<size_t>(r) >= table.cells.size())
            continue;
        const auto& row = table.cells[static_cast<size_t>(r)];
        for (size_t i = 0; i < row.size(); ++i) {
            if (i)
                append_cut(out, u"\t");
            append_cut(out, row[i]);
        }
        append_cut(out, u"\r\n");
    }
    return out;
}
