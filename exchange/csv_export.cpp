/*
 * Builds the semicolon-separated text of one measurement, a list of measurements or all of them,
 * and writes it to a file. csv_document chooses the measurements from `what` and skips those
 * marked no-export. append_lines turns each spectrum of a measurement into one line: it samples
 * the spectrum at the file's fixed 40 wavelengths, scales the values to percent and adds the mode
 * code from csv_mode_code. csv_save builds the whole text first and then writes it in one atomic
 * call, so nothing reaches the disk when the document cannot be built.
 */
#include "exchange/csv_export.h"

#include "base/atomic_file.h"
#include "base/encoding.h"
#include "base/log.h"
#include "base/number_text.h"
#include "collections/collections.h"
#include "measure/grid.h"
#include "measure/interpolation.h"
#include "measure/measurement.h"
#include "measure/stated_colour.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// The fixed grid of the file: 40 values, 360..750 nm.
constexpr int kFirst = 360;
// With 40 values 10 nm apart from 360 nm, the last value falls at 360 + 39 × 10 = 750 nm, the end
// of the grid the header describes.
constexpr int kStep = 10;
constexpr int kValues = 40;

// A name as a field holds it: code page 1251; a ";" would split the field and a line break the
// line, so they become "," and blanks.
std::string field_text(std::u16string_view name)
{
    // The replacements run after the conversion, so they work on single code-page bytes: "A;B"
    // becomes "A,B", and a name with CR LF keeps both characters as two blanks.
    std::string s = utf16_to_cp1251(name);
    for (char& c : s) {
        if (c == ';')
            c = ',';
        else if (c == '\r' || c == '\n')
            c = ' ';
    }
    return s;
}

// Plain transmittance and total transmittance both give 'T'. Any other type, reflectance aside,
// gives 'X'.
char type_letter(int32_t type)
{
    switch (type) {
    case TT_SPECTRUM_REFLECTANCE:
        return 'R';
    case TT_SPECTRUM_TRANSMITTANCE:
    case TT_SPECTRUM_TOTAL_TRANSMITTANCE:
        return 'T';
    default:
        return 'X';
    }
}

char geometry_letter(int32_t geometry)
{
    return geometry == TT_GEOMETRY_SPIN ? 'I' : geometry == TT_GEOMETRY_SPEX ? 'E' : 'X';
}

char filter_letter(int32_t filter)
{
    return filter == TT_FILTER_400_EXCLUDED ? 'E' : filter == TT_FILTER_D65 ? 'I' : 'X';
}

// `tenths` is the aperture in tenths of a millimetre. For example, 110 gives 'L', 80 gives 'M', 31
// gives 'S' and 30 gives 'U'. An unset 0 counts as small ('S') and a negative value gives 'X'.
char aperture_letter(int32_t tenths)
{
    if (tenths > 100)
        return 'L';
    if (tenths > 60)
        return 'M';
    if (tenths > 30 || tenths == 0)
        return 'S';
    if (tenths > 0)
        return 'U';
    return 'X';
}

// The spectrum's value at `lambda` as the file holds it: the first and last values outside the
// grid, the linear rule on it between. NaN when the grid cannot place the values.
double value_at(std::span<const double> values, const WavelengthGrid& grid, int lambda)
{
    // Wavelengths beyond either end take the edge value, with no extrapolation. On a 400..700
    // grid, 360, 370, 380 and 390 nm all repeat the value at 400.
    if (lambda <= grid.first)
        return values.front();
    if (lambda >= grid.last)
        return values.back();
    // Only wavelengths strictly inside the grid reach the interpolation, which is where a NaN can
    // come from.
    return linear_value_at_array(values, grid, lambda);
}

void append_lines(std::string& out, const Measurement& m)
{
    std::string name = field_text(name_view(m.header.name));
    std::string_view suffix;
    // The "$" is taken off the measurement's name once, before the loop, and put back after every
    // spectrum name. Measurement "Red$" with spectrum "M1" gives the field "Red M1$".
    if (!name.empty() && name.back() == '$') {
        name.pop_back();
        suffix = "$";
    }
    const WavelengthGrid grid = grid_of(m);
    // The clamp keeps a negative count from running the loop and keeps the index inside the fixed
    // spectrum slots.
    for (int k = 0; k < std::clamp(m.spectrum_count(), 0, kMaxSpectra); ++k) {
        const SpectrumRecord* s = m.spectra[k];
        if (!s)
            continue;
        std::vector<double> padded;
        const size_t n = static_cast<size_t>(stored_points(*s));
        // `padded` is declared inside the loop because `values` may point into it. It must stay
        // alive until the last value_at call of this spectrum.
        const std::span<const double> values(values_over(s->values, n, padded), n);
        // A spectrum with no points is skipped. It is logged only when it carries a stated L*a*b*
        // colour; otherwise it is dropped silently.
        if (values.empty()) {
            if (stated_colour(*s))
                log_printf("CSV: '%s' is given only as L*a*b*, which a reflectance line cannot hold: not written\n",
                           utf16_to_utf8(name_view(m.header.name)).c_str());
            continue;
        }
        double percent[kValues];
        bool usable = true;
        for (int i = 0; i < kValues; ++i) {
            // Stored values are fractions, so 0.4523 becomes 45.23.
            percent[i] = value_at(values, grid, kFirst + i * kStep) * 100.0;
            usable = usable && !std::isnan(percent[i]);
        }
        // The whole line is checked before anything is appended. A spectrum with any NaN leaves
        // `out` untouched, so no half-written line appears.
        if (!usable) {
            log_printf("CSV: spectrum '%s' of '%s' is on the grid %d-%d/%d, on which no value can be placed: not "
                       "written\n",
                       utf16_to_utf8(name_view(s->header.name)).c_str(), utf16_to_utf8(name_view(m.header.name)).c_str(),
                       grid.first, grid.last, grid.step);
            continue;
        }
        out += name;
        out += ' ';
        out += field_text(name_view(s->header.name));
        out += suffix;
        // The empty field between the two semicolons is part of the layout; the mode code is the
        // third field.
        out += ";;";
        out += csv_mode_code(*s);
        out += ';';
        for (const double v : percent) {
            // Negative reflectances are written as 0.00, and other values get two decimals: 45.234
            // gives "45.23;".
            out += format_fixed(v < 0 ? 0.0 : v, 2);
            out += ';';
        }
        out += "\r\n";
    }
}

} // namespace

std::string csv_mode_code(const SpectrumRecord& s)
{
    return {type_letter(s.spectrum_type), 'C', geometry_letter(s.geometry), filter_letter(s.filter),
            aperture_letter(s.aperture)};
}

std::string csv_measurement_text(const Measurement& m)
{
    std::string out;
    append_lines(out, m);
    return out;
}

bool csv_document(const Collections& collections, const NodeHeader* what, std::string& text)
{
    text.clear();
    // The no-export mark is checked here for the lists and again in the single-measurement branch
    // below, so a marked measurement is never written, even when it is chosen directly.
    const auto each = [&text](NodeRange<Measurement> list) {
        for (const Measurement* m : list)
            if (m->no_export == 0)
                append_lines(text, *m);
    };
    if (!what) {
        each(collections.standards());
        each(collections.samples());
    } else if (what == &collections.standards_root() || what == &collections.samples_root()) {
        each(NodeRange<Measurement>(*what));
    } else if (what->kind == MeasurementKind::Standard || what->kind == MeasurementKind::Sample) {
        // Only headers whose kind is Standard or Sample get here, and such a header is read as its
        // Measurement.
        const auto* m = reinterpret_cast<const Measurement*>(what);
        if (m->no_export == 0)
            append_lines(text, *m);
    } else {
        return false;
    }
    return true;
}

Result csv_save(const Collections& from, const std::string& path, NodeHeader* what)
{
    std::string text;
    // A document with no lines, for example when every measurement is marked no-export, still
    // counts as writable and produces an empty file.
    if (path.empty() || !csv_document(from, what, text))
        return Result::failure(ResultCode::NothingToWrite, "nothing to write", {path, 0, {}});
    std::string error;
    // The file is replaced in a single step. When writing fails, the earlier file stays and the
    // reason from atomic_write_file goes into both the log and the result.
    if (!atomic_write_file(path, text, &error)) {
        log_printf("CSV: cannot write '%s': %s\n", path.c_str(), error.c_str());
        return Result::failure(ResultCode::CannotWrite, "cannot write: " + error, {path, 0, {}});
    }
    return Result::success();
}
