#include "exchange/reflectance_csv.h"

#include "base/number_text.h"
#include "base/text_scan.h"
#include "measure/measurement.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

std::vector<std::string_view> split_fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t pos = 0;
    while (true) {
        const size_t comma = line.find(',', pos);
        fields.push_back(trim(line.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos)));
        if (comma == std::string_view::npos)
            return fields;
        pos = comma + 1;
    }
}

bool parse_wavelength(std::string_view text, int& out)
{
    double v;
    if (!parse_number(text, v) || v != std::floor(v) || v < 0.0 || v > 100000.0)
        return false;
    out = static_cast<int>(v);
    return true;
}

std::string unquote(std::string_view s)
{
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    return std::string(s);
}

ReflectanceCsv& fail(ReflectanceCsv& table, ReflectanceCsvError error, int line, std::string message)
{
    table.error = error;
    table.error_line = line;
    table.message = std::move(message);
    return table;
}

std::string quoted(std::string_view field)
{
    return "'" + std::string(field) + "'";
}

} // namespace

ReflectanceCsv reflectance_csv_parse(std::string_view text)
{
    ReflectanceCsv table;
    int line_number = 0;
    bool have_header = false;
    std::vector<int> wavelengths;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        ++line_number;
        if (trim(line).empty())
            continue;
        const std::vector<std::string_view> fields = split_fields(line);
        if (!have_header) {
            if (fields[0] != "nm" || fields.size() < 2)
                return fail(table, ReflectanceCsvError::BadHeader, line_number,
                            "the header must read 'nm,<name1>,<name2>,...'");
            for (size_t i = 1; i < fields.size(); ++i)
                table.names.push_back(unquote(fields[i]));
            table.values.resize(table.names.size());
            have_header = true;
            continue;
        }
        if (fields.size() != table.names.size() + 1)
            return fail(table, ReflectanceCsvError::FieldCount, line_number,
                        std::to_string(fields.size()) + " fields, the header has " +
                            std::to_string(table.names.size() + 1));
        int lambda;
        if (!parse_wavelength(fields[0], lambda))
            return fail(table, ReflectanceCsvError::BadWavelength, line_number,
                        quoted(fields[0]) + " is not a whole wavelength in nm");
        // Reported for the table as a whole: the limit is on the grid, not on this line.
        if (wavelengths.size() == static_cast<size_t>(kMaxPoints))
            return fail(table, ReflectanceCsvError::TooManyPoints, 0,
                        "more than " + std::to_string(kMaxPoints) + " wavelengths");
        wavelengths.push_back(lambda);
        for (size_t i = 1; i < fields.size(); ++i) {
            double v;
            if (!parse_number(fields[i], v))
                return fail(table, ReflectanceCsvError::BadNumber, line_number, quoted(fields[i]) + " is not a number");
            table.values[i - 1].push_back(v);
        }
    }
    if (!have_header)
        return fail(table, ReflectanceCsvError::NoHeader, 0, "no header line");
    if (wavelengths.size() < 2)
        return fail(table, ReflectanceCsvError::TooFewPoints, 0, "at least two wavelengths are needed");
    table.first = wavelengths.front();
    table.step = wavelengths[1] - wavelengths[0];
    table.last = wavelengths.back();
    for (size_t i = 1; i < wavelengths.size(); ++i)
        if (table.step <= 0 || wavelengths[i] - wavelengths[i - 1] != table.step)
            return fail(table, ReflectanceCsvError::UnevenGrid, 0,
                        "the wavelengths do not form an even ascending grid (at " +
                            std::to_string(wavelengths[i]) + " nm)");
    return table;
}

ReflectanceCsv reflectance_csv_read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ReflectanceCsv table;
        return fail(table, ReflectanceCsvError::CannotOpen, 0, "cannot open '" + path + "'");
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return reflectance_csv_parse(text);
}
