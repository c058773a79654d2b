#include "colour/illuminant_file.h"

#include "base/fixed_text.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "colour/illuminant.h"

#include <algorithm>

void IlluminantReader::line(std::string_view text)
{
    text = text.substr(0, std::min(text.find('\0'), kIlluminantLineBytes));
    std::string_view rest = skip_blanks(text);
    if (rest.empty() || rest[0] == '#')
        return;
    // The line ends at its first CR or LF; the value keeps its trailing blanks.
    rest = rest.substr(0, rest.find_first_of("\r\n"));
    std::string_view value;
    if (const size_t eq = rest.find('='); eq != std::string_view::npos)
        value = skip_blanks(rest.substr(eq + 1));

    // Prefix tests in this order; the first match takes the line.
    if (rest.starts_with("Comment"))
        copy_text(out_.comment, value);
    else if (rest.starts_with("Name"))
        copy_text(out_.name, value);
    else if (rest.starts_with("ShortName"))
        copy_text(out_.short_name, value);
    else if (rest.starts_with("Wl_min"))
        out_.first_wavelength = leading_int(value);
    else if (rest.starts_with("Wl_max"))
        out_.last_wavelength = leading_int(value);
    else if (rest.starts_with("Wl_step"))
        out_.step = leading_int(value);
    else if (const size_t comma = rest.find(','); comma != std::string_view::npos) {
        // Data line. Lines read before the grid is known (step still 0) are dropped, and
        // whatever the grid says, only entries of the values table are written.
        const int32_t lambda = leading_int(rest);
        if (out_.step <= 0 || lambda < out_.first_wavelength || lambda > out_.last_wavelength)
            return;
        const long long index = (static_cast<long long>(lambda) - out_.first_wavelength) / out_.step;
        if (index < kIlluminantPoints)
            out_.values[index] = leading_double(rest.substr(comma + 1)) / 100.0;
    }
}

IlluminantParse IlluminantReader::finish() const
{
    if (out_.step <= 0)
        return IlluminantParse::BadStep;
    if (out_.last_wavelength >= out_.first_wavelength) {
        const long long points =
            (static_cast<long long>(out_.last_wavelength) - out_.first_wavelength) / out_.step + 1;
        if (points > kIlluminantPoints)
            return IlluminantParse::TooManyPoints;
    }
    return IlluminantParse::Ok;
}

IlluminantParse illuminant_parse(std::string_view text, Illuminant& out)
{
    IlluminantReader reader(out);
    while (!text.empty()) {
        // Up to and including the next line feed, at most 1023 bytes, as fgets reads a line.
        size_t n = std::min(text.size(), kIlluminantLineBytes);
        if (const size_t lf = text.substr(0, n).find('\n'); lf != std::string_view::npos)
            n = lf + 1;
        reader.line(text.substr(0, n));
        text.remove_prefix(n);
    }
    return reader.finish();
}

const char* illuminant_parse_reason(IlluminantParse result)
{
    switch (result) {
    case IlluminantParse::Ok:
        return "ok";
    case IlluminantParse::BadStep:
        return "wavelength step is not positive";
    case IlluminantParse::TooManyPoints:
        return "more than 1024 wavelengths";
    }
    return "unknown";
}
