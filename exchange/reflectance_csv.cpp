#include "exchange/reflectance_csv.h"

#include "base/encoding.h"
#include "base/number_text.h"
#include "exchange/input_file.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// How much of a field a message quotes.
constexpr size_t kQuotedBytes = 40;

// Blanks that pad a field; line ends are not among them, they end the record.
constexpr bool is_field_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

size_t skip_field_blanks(std::string_view s, size_t i)
{
    while (i < s.size() && is_field_blank(s[i]))
        ++i;
    return i;
}

// One field as it stands in the text: the bytes between the quotes for a quoted field (doubled
// quotes still doubled), the trimmed bytes otherwise.
struct Field {
    std::string_view raw;
    bool quoted = false;
};

enum class RecordStatus { Ok, End, TooLong, NoClosingQuote, TextAfterQuote };

// Splits the text into records: a line, or several when a quoted field holds line ends. Counts
// physical lines (LF, CRLF and CR each end one) so that messages point at the right one.
class RecordScanner {
public:
    explicit RecordScanner(std::string_view text) : text_(text) {}

    // The next record's fields; `line` is where it starts. No record is longer than
    // kReflectanceCsvLineBytes: the scan never looks further than one byte past that.
    RecordStatus next(char separator, std::vector<Field>& fields, int& line)
    {
        fields.clear();
        line = line_;
        if (pos_ >= text_.size())
            return RecordStatus::End;
        const size_t start = pos_;
        // The scan sees the record's longest allowed length and one byte more.
        const std::string_view window = text_.substr(0, std::min(text_.size(), start + kReflectanceCsvLineBytes + 1));
        size_t i = start;
        for (;;) {
            i = skip_field_blanks(window, i);
            Field field;
            if (i < window.size() && window[i] == '"') {
                const size_t open = ++i;
                for (;;) {
                    const size_t quote = window.find('"', i);
                    if (quote == std::string_view::npos) {
                        if (window.size() - start > kReflectanceCsvLineBytes)
                            return RecordStatus::TooLong;
                        return RecordStatus::NoClosingQuote;
                    }
                    i = quote + 1;
                    if (i < window.size() && window[i] == '"') {
                        ++i;  // a doubled quote stands for one
                        continue;
                    }
                    field = {window.substr(open, quote - open), true};
                    break;
                }
                count_line_ends(field.raw);
                i = skip_field_blanks(window, i);
                if (i < window.size() && window[i] != separator && window[i] != '\r' && window[i] != '\n')
                    return i - start > kReflectanceCsvLineBytes ? RecordStatus::TooLong : RecordStatus::TextAfterQuote;
            } else {
                // A plain loop: the generic find_first_of costs twice the whole parse here.
                size_t end = i;
                while (end < window.size() && window[end] != separator && window[end] != '\r' && window[end] != '\n')
                    ++end;
                size_t last = end;
                while (last > i && is_field_blank(window[last - 1]))
                    --last;
                field = {window.substr(i, last - i), false};
                i = end;
            }
            fields.push_back(field);
            if (i - start > kReflectanceCsvLineBytes)
                return RecordStatus::TooLong;
            if (i < window.size() && window[i] == separator) {
                ++i;
                continue;
            }
            break;
        }
        // At a line end or the end of the text.
        pos_ = i;
        if (pos_ < text_.size()) {
            pos_ += text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n' ? 2 : 1;
            ++line_;
        }
        return RecordStatus::Ok;
    }

    // The separator the record starting here uses: the first ',' or ';' outside quotes; ','
    // when it has neither.
    char separator_ahead() const
    {
        bool in_quotes = false;
        const size_t end = std::min(text_.size(), pos_ + kReflectanceCsvLineBytes + 1);
        for (size_t i = pos_; i < end; ++i) {
            const char c = text_[i];
            if (c == '"')
                in_quotes = !in_quotes;  // a doubled quote toggles twice
            else if (!in_quotes && (c == ',' || c == ';'))
                return c;
            else if (!in_quotes && (c == '\r' || c == '\n'))
                break;
        }
        return ',';
    }

    // The start of the next record up to its line end, as much as a message quotes and a byte
    // more (so that it shows it was cut).
    std::string_view start_of_line() const
    {
        const std::string_view start = text_.substr(pos_, kQuotedBytes + 1);
        return start.substr(0, start.find_first_of("\r\n"));
    }

    void skip_byte_order_mark()
    {
        if (text_.starts_with(kByteOrderMark))
            pos_ = kByteOrderMark.size();
    }

private:
    void count_line_ends(std::string_view s)
    {
        for (size_t k = 0; k < s.size(); ++k)
            if (s[k] == '\n' || (s[k] == '\r' && (k + 1 == s.size() || s[k + 1] != '\n')))
                ++line_;
    }

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
};

// The field's text: quotes removed, doubled quotes made single.
std::string field_text(const Field& f)
{
    if (!f.quoted)
        return std::string(f.raw);
    std::string out;
    out.reserve(f.raw.size());
    for (size_t i = 0; i < f.raw.size(); ++i) {
        out.push_back(f.raw[i]);
        if (f.raw[i] == '"')
            ++i;  // the second of a doubled quote
    }
    return out;
}

bool is_blank_record(const std::vector<Field>& fields)
{
    return fields.size() == 1 && !fields[0].quoted && fields[0].raw.empty();
}

// A number with a point, or with a decimal comma in a file separated by semicolons.
bool parse_value(const Field& f, char separator, double& out)
{
    const bool decimal_comma = separator == ';' && f.raw.find(',') != std::string_view::npos;
    if (!f.quoted && !decimal_comma)
        return parse_number(f.raw, out);  // the common case, without a copy
    std::string text = field_text(f);
    if (decimal_comma) {
        const size_t comma = text.find(',');
        if (text.find('.') != std::string::npos || text.find(',', comma + 1) != std::string::npos)
            return false;
        text[comma] = '.';
    }
    return parse_number(text, out);
}

bool parse_wavelength(const Field& f, char separator, int& out)
{
    double v;
    if (!parse_value(f, separator, v) || v != std::floor(v) || v < 0.0 || v > 100000.0)
        return false;
    out = static_cast<int>(v);
    return true;
}

ReflectanceCsv& fail(ReflectanceCsv& table, ReflectanceCsvError error, int line, std::string message)
{
    table.error = error;
    table.error_line = line;
    table.message = std::move(message);
    return table;
}

// Text from the file in quotes for a message: at most kQuotedBytes of it, cut before a UTF-8
// sequence rather than inside it.
std::string quoted(std::string_view text)
{
    if (text.size() <= kQuotedBytes)
        return "'" + std::string(text) + "'";
    size_t cut = kQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return "'" + std::string(text.substr(0, cut)) + "...'";
}

ReflectanceCsv& fail_record(ReflectanceCsv& table, RecordStatus status, int line)
{
    switch (status) {
    case RecordStatus::TooLong:
        return fail(table, ReflectanceCsvError::LineTooLong, line,
                    "the line is longer than " + std::to_string(kReflectanceCsvLineBytes) + " bytes");
    case RecordStatus::NoClosingQuote:
        return fail(table, ReflectanceCsvError::BadQuote, line, "a quoted field has no closing quote");
    case RecordStatus::TextAfterQuote:
        return fail(table, ReflectanceCsvError::BadQuote, line, "text after the closing quote of a field");
    case RecordStatus::Ok:
    case RecordStatus::End:
        break;
    }
    return table;
}

} // namespace

ReflectanceCsv reflectance_csv_parse(std::string_view text)
{
    ReflectanceCsv table;
    RecordScanner scanner(text);
    scanner.skip_byte_order_mark();
    std::vector<Field> fields;
    std::vector<int> wavelengths;
    bool have_header = false;
    int line = 0;
    for (;;) {
        const char separator = have_header ? table.separator : scanner.separator_ahead();
        const std::string_view line_text = have_header ? std::string_view() : scanner.start_of_line();
        const RecordStatus status = scanner.next(separator, fields, line);
        if (status == RecordStatus::End)
            break;
        if (status != RecordStatus::Ok)
            return fail_record(table, status, line);
        if (is_blank_record(fields))
            continue;
        if (!have_header) {
            if (fields.size() < 2 || field_text(fields[0]) != "nm")
                return fail(table, ReflectanceCsvError::BadHeader, line,
                            "the header must read 'nm,<name1>,<name2>,...', found " + quoted(line_text));
            for (size_t i = 1; i < fields.size(); ++i)
                table.names.push_back(field_text(fields[i]));
            table.values.resize(table.names.size());
            table.separator = separator;
            have_header = true;
            continue;
        }
        if (fields.size() != table.names.size() + 1)
            return fail(table, ReflectanceCsvError::FieldCount, line,
                        std::to_string(fields.size()) + " fields, the header has " +
                            std::to_string(table.names.size() + 1));
        int lambda;
        if (!parse_wavelength(fields[0], separator, lambda))
            return fail(table, ReflectanceCsvError::BadWavelength, line,
                        quoted(field_text(fields[0])) + " is not a whole wavelength in nm");
        // Reported for the table as a whole: the limit is on the grid, not on this line.
        if (wavelengths.size() == static_cast<size_t>(kMaxPoints))
            return fail(table, ReflectanceCsvError::TooManyPoints, 0,
                        "more than " + std::to_string(kMaxPoints) + " wavelengths");
        wavelengths.push_back(lambda);
        for (size_t i = 1; i < fields.size(); ++i) {
            double v;
            if (!parse_value(fields[i], separator, v))
                return fail(table, ReflectanceCsvError::BadNumber, line,
                            quoted(field_text(fields[i])) + " is not a number");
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
    ReflectanceCsv table;
    std::string text, message;
    switch (input_file_read(path, text, message)) {
    case InputFileError::None:
        return reflectance_csv_parse(text);
    case InputFileError::NotAFile:
        return fail(table, ReflectanceCsvError::NotAFile, 0, message);
    case InputFileError::TooLarge:
        return fail(table, ReflectanceCsvError::TooLarge, 0, message);
    case InputFileError::CannotOpen:
    case InputFileError::ReadError:
        break;
    }
    return fail(table, ReflectanceCsvError::CannotOpen, 0, message);
}

void reflectance_csv_spectrum(const ReflectanceCsv& table, size_t column, SpectrumRecord& record)
{
    if (column >= table.values.size() || column >= table.names.size())
        return;
    set_name(record.header.name, utf8_to_utf16(table.names[column]));
    const std::vector<double>& v = table.values[column];
    const size_t n = std::min(v.size(), static_cast<size_t>(kMaxPoints));
    std::copy_n(v.begin(), n, record.values.first(n).begin());
    record.point_count = static_cast<int32_t>(n);
    spectrum_refresh_spline(record);
}

MeasurementPtr reflectance_csv_measurement(const ReflectanceCsv& table, size_t column, MeasurementKind kind)
{
    if (column >= table.values.size() || column >= table.names.size())
        return {};
    MeasurementPtr m = measurement_new(kind);
    if (!m)
        return {};
    set_grid(*m, {.first = table.first, .last = table.last, .step = table.step});
    SpectrumRecord* r = spectrum_add(*m, -1, nullptr);
    if (!r)
        return {};
    set_name(m->header.name, utf8_to_utf16(table.names[column]));
    reflectance_csv_spectrum(table, column, *r);
    return m;
}
