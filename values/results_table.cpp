#include "values/results_table.h"

#include "base/atomic_file.h"
#include "base/encoding.h"
#include "base/text_catalogue.h"
#include "collections/collections.h"
#include "colour/record_colour.h"
#include "measure/measurement.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <vector>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

// The rows that make columns: visible value rows in display order.
std::vector<const ValueEntry*> value_columns()
{
    std::vector<const ValueEntry*> columns;
    const auto rows = value_catalogue();
    for (int index : value_order_map()) {
        if (index < 0)
            continue;
        const ValueEntry& row = rows[index];
        if (row.visible && (row.kind & kValueRow) && !(row.kind & kValueInfo))
            columns.push_back(&row);
    }
    return columns;
}

std::string date_text(int32_t created)
{
    const time_t t = created;
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    char buf[32];
    const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buf, n);
}

void add_field(std::string& line, std::string_view text, bool first = false)
{
    if (!first)
        line += ',';
    line += csv_field(text);
}

} // namespace

std::string csv_field(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string results_table_csv(std::span<Measurement* const> samples, const ValueContext& ctx)
{
    const std::vector<const ValueEntry*> columns = value_columns();
    std::string out(kBom);
    // The fixed columns in the interface language; the values' columns carry their captions.
    std::string line = csv_field(text("ReportCsvName"));
    add_field(line, text("ReportCsvStandard"));
    add_field(line, text("ReportCsvDate"));
    for (const ValueEntry* row : columns)
        add_field(line, utf16_to_utf8(value_caption(*row)));
    out += line;
    out += kLineEnd;

    std::array<char16_t, 256> buf;
    for (Measurement* sample : samples) {
        if (!sample)
            continue;
        const Measurement* standard = sample->linked_standard;
        line.clear();
        add_field(line, utf16_to_utf8(name_view(sample->header.name)), true);
        add_field(line, standard ? utf16_to_utf8(name_view(standard->header.name)) : std::string());
        add_field(line, date_text(sample->header.created));
        SpectrumRecord* target = sample->spectrum_count() > 0 ? sample->spectra[0] : nullptr;
        // The formatters read the records' colour blocks; the standard's is refreshed like the
        // values report does with the collections' current standard.
        auto* reference = target && standard ? const_cast<SpectrumRecord*>(matching_spectrum(*standard, *target)) : nullptr;
        if (reference)
            record_colour_compute(reference, ctx.cc);
        if (target)
            record_colour_compute(target, ctx.cc);
        for (const ValueEntry* row : columns) {
            const int n = target ? value_format(*row, buf, ctx, reference, target) : 0;
            add_field(line, utf16_to_utf8(std::u16string_view(buf.data(), n > 0 ? static_cast<size_t>(n) : 0)));
        }
        out += line;
        out += kLineEnd;
    }
    return out;
}

std::vector<Measurement*> results_table_samples(const Collections& c)
{
    std::vector<Measurement*> out;
    for (SpectrumRecord* s : c.selection()) {
        Measurement* m = s->header.owner;
        if (m && m->header.kind == MeasurementKind::Sample && std::find(out.begin(), out.end(), m) == out.end())
            out.push_back(m);
    }
    if (out.empty())
        for (Measurement* m : c.samples())
            out.push_back(m);
    return out;
}

Result results_table_export(const std::string& path, std::span<Measurement* const> samples, const ValueContext& ctx)
{
    std::string error;
    if (!atomic_write_file(path, results_table_csv(samples, ctx), &error))
        return Result::failure(ResultCode::CannotWrite, error, {path});
    return Result::success();
}
