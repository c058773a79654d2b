#include "measure/cgats_spectra.h"

#include "base/number_text.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kWholeTolerance = 1e-6;  // nm; "380.000000" is 380
// No reflectance, transmittance or relative power comes near a million times the reference; a
// value beyond it is a fault of the file (and would not survive being written in percent).
constexpr double kLargestFraction = 1e6;

bool starts_with_ignoring_case(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = s[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != prefix[i])
            return false;
    }
    return true;
}

bool whole(double v)
{
    return std::fabs(v - std::round(v)) <= kWholeTolerance;
}

bool number_cell(std::string_view cell, double& out)
{
    return parse_typed_number(cell, out);
}

} // namespace

double cgats_spectral_wavelength(std::string_view field)
{
    // Longest prefixes first: "SPECTRAL_NM" would also take "SPECTRAL_NM_380".
    for (const std::string_view prefix : {"SPECTRAL_NM_", "SPECTRAL_NM", "SPEC_", "NM"}) {
        if (!starts_with_ignoring_case(field, prefix))
            continue;
        const std::string_view rest = field.substr(prefix.size());
        if (rest.empty() || rest.find_first_not_of("0123456789.") != std::string_view::npos || rest[0] == '.')
            return NAN;
        double nm = NAN;
        return parse_number(rest, nm) && nm > 0.0 && nm < 100000.0 ? nm : NAN;
    }
    return NAN;
}

WavelengthGrid cgats_spectral_grid(std::span<const double> wavelengths)
{
    const size_t n = wavelengths.size();
    if (n < 2 || !(wavelengths[n - 1] > wavelengths[0]))
        return {};
    const double span = wavelengths[n - 1] - wavelengths[0];
    const double step = span / static_cast<double>(n - 1);
    bool on_grid = whole(wavelengths[0]) && whole(step);
    for (size_t i = 0; on_grid && i < n; ++i)
        on_grid = std::fabs(wavelengths[i] - (wavelengths[0] + step * static_cast<double>(i))) <= kWholeTolerance;
    WavelengthGrid g;
    if (on_grid) {
        g = {.first = static_cast<int32_t>(std::lround(wavelengths[0])),
             .last = static_cast<int32_t>(std::lround(wavelengths[n - 1])),
             .step = static_cast<int32_t>(std::lround(step))};
    } else {
        g.step = std::max<int32_t>(1, static_cast<int32_t>(std::lround(step)));
        g.first = static_cast<int32_t>(std::ceil(wavelengths[0] - kWholeTolerance));
        const auto last = static_cast<int32_t>(std::floor(wavelengths[n - 1] + kWholeTolerance));
        g.last = last < g.first ? g.first : g.first + (last - g.first) / g.step * g.step;
    }
    return g.valid() ? g : WavelengthGrid{};
}

bool cgats_spectral_fields(const CgatsTable& table, CgatsSpectralFields& out, std::string& message)
{
    out = CgatsSpectralFields{};
    std::vector<std::pair<double, int>> bands;
    for (size_t f = 0; f < table.fields.size(); ++f)
        if (const double nm = cgats_spectral_wavelength(table.fields[f]); !std::isnan(nm))
            bands.emplace_back(nm, static_cast<int>(f));
    if (bands.empty()) {
        message = "no spectral fields (SPEC_nnn, SPECTRAL_NM_nnn, SPECTRAL_NMnnn or nmnnn)";
        return false;
    }
    std::stable_sort(bands.begin(), bands.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < bands.size(); ++i)
        if (bands[i].first == bands[i - 1].first) {
            message = "two spectral fields at " + format_fixed(bands[i].first, 0) + " nm";
            return false;
        }
    for (const auto& [nm, column] : bands) {
        out.wavelengths.push_back(nm);
        out.columns.push_back(column);
    }

    // Names carry whole nanometres; with bands of a fractional step the keywords say where they lie.
    double start = 0, end = 0, count = 0;
    if (parse_number(table.keyword("SPECTRAL_START_NM"), start) && parse_number(table.keyword("SPECTRAL_END_NM"), end) &&
        parse_number(table.keyword("SPECTRAL_BANDS"), count) && count == static_cast<double>(bands.size()) &&
        bands.size() > 1 && end > start && std::fabs(start - bands.front().first) < 1.0 &&
        std::fabs(end - bands.back().first) < 1.0) {
        for (size_t i = 0; i < bands.size(); ++i)
            out.wavelengths[i] = start + (end - start) * static_cast<double>(i) / static_cast<double>(bands.size() - 1);
    }

    out.grid = cgats_spectral_grid(out.wavelengths);
    if (!out.grid.valid()) {
        message = bands.size() < 2 ? std::string("fewer than two spectral bands")
                                   : "the spectral bands " + format_fixed(out.wavelengths.front(), 1) + "-" +
                                         format_fixed(out.wavelengths.back(), 1) +
                                         " nm do not fit a grid of at most " + std::to_string(kMaxPoints) + " points";
        return false;
    }
    out.resampled = out.grid.points() != static_cast<int>(bands.size());
    for (size_t i = 0; !out.resampled && i < bands.size(); ++i)
        out.resampled = std::fabs(out.wavelengths[i] - static_cast<double>(out.grid.wavelength(static_cast<int>(i)))) >
                        kWholeTolerance;

    double norm = 0;
    if (parse_number(table.keyword("SPECTRAL_NORM"), norm) && norm > 0.0) {
        out.norm = norm;
        out.norm_given = true;
    } else {
        double largest = 0;
        for (size_t s = 0; s < table.sets(); ++s)
            for (const int c : out.columns)
                if (double v = 0; number_cell(table.cell(s, static_cast<size_t>(c)), v))
                    largest = std::max(largest, v);
        out.norm = largest > 2.5 ? 100.0 : 1.0;
    }
    return true;
}

bool cgats_set_spectrum(const CgatsTable& table, size_t set, const CgatsSpectralFields& fields,
                        std::span<double> values, std::string& message)
{
    const size_t n = fields.columns.size();
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t column = static_cast<size_t>(fields.columns[i]);
        if (!number_cell(table.cell(set, column), v[i])) {
            message = "the value of " + std::string(table.fields[column]) + " is not a number";
            return false;
        }
        v[i] /= fields.norm;
        if (!(std::fabs(v[i]) <= kLargestFraction)) {
            message = "the value of " + std::string(table.fields[column]) + " is out of range";
            return false;
        }
    }
    const int points = std::min(fields.grid.points(), static_cast<int>(values.size()));
    if (!fields.resampled) {
        std::copy_n(v.begin(), points, values.begin());
        return true;
    }
    resample_bands_linear(fields.wavelengths, v, fields.grid, values.first(static_cast<size_t>(points)));
    return true;
}

void resample_bands_linear(std::span<const double> wavelengths, std::span<const double> values,
                           const WavelengthGrid& grid, std::span<double> out)
{
    const size_t n = std::min(wavelengths.size(), values.size());
    if (n < 2)
        return;
    const int points = std::min(grid.points(), static_cast<int>(out.size()));
    // Linear between the two bands around each grid wavelength (the grid lies inside the bands).
    size_t j = 0;
    for (int k = 0; k < points; ++k) {
        const double nm = static_cast<double>(grid.wavelength(k));
        while (j + 2 < n && wavelengths[j + 1] < nm)
            ++j;
        const double w0 = wavelengths[j], w1 = wavelengths[j + 1];
        const double t = w1 > w0 ? std::clamp((nm - w0) / (w1 - w0), 0.0, 1.0) : 0.0;
        out[static_cast<size_t>(k)] = values[j] + (values[j + 1] - values[j]) * t;
    }
}
