#include "device/driver_records.h"

#include "base/fixed_text.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

template <typename Char, size_t N, size_t M>
void text_in(TextField<Char, M>& to, const Char (&from)[N])
{
    to.assign(text_view(from, N));
}

template <typename Char, size_t N, size_t M>
void text_out(Char (&to)[N], const TextField<Char, M>& from)
{
    copy_text(to, from.view());
}

// The points of a fixed array up to its last that is not 0: what a record reading 0 past its
// stored points must hold to read the same.
size_t stored(const double (&values)[TT_MAX_POINTS])
{
    size_t n = TT_MAX_POINTS;
    while (n > 0 && values[n - 1] == 0.0 && !std::signbit(values[n - 1]))
        --n;
    return n;
}

// The scalar fields both kinds of spectrum record name alike, either way.
template <typename From, typename To>
void copy_scalars(const From& in, To& out)
{
    out.header.created = in.header.created;
    out.point_count = in.point_count;
    out.spectrum_type = in.spectrum_type;
    out.geometry = in.geometry;
    out.angle = in.angle;
    out.filter = in.filter;
    out.filter_position = in.filter_position;
    out.temperature = in.temperature;
    out.humidity = in.humidity;
    out.aperture = in.aperture;
    out.spline_valid = in.spline_valid;
    out.display_colour = in.display_colour;
    out.gloss = in.gloss;
    out.reading_count = in.reading_count;
    out.profiled = in.profiled;
}

} // namespace

WavelengthGrid driver_grid(const driver::Measurement& m)
{
    return {m.first_wavelength, m.last_wavelength, m.step};
}

void spectrum_from_driver(const driver::SpectrumRecord& in, SpectrumRecord& out)
{
    copy_scalars(in, out);
    text_in(out.header.name, in.header.name);
    text_in(out.geometry_text, in.geometry_text);
    out.correction.assign(in.correction);
    out.values.assign(std::span<const double>(in.values, stored(in.values)));
    out.values.set_slopes(std::span<const double>(in.spline, stored(in.spline)));
    out.colour.assign(in.colour);
    out.reading_statistics.assign(in.reading_statistics);
}

void measurement_from_driver(const driver::Measurement& in, Measurement& out)
{
    text_in(out.header.name, in.header.name);
    out.header.created = in.header.created;
    text_in(out.manufacturer, in.manufacturer);
    text_in(out.model, in.model);
    text_in(out.serial_number, in.serial_number);
    text_in(out.reference_serial_number, in.reference_serial_number);
    text_in(out.software_version, in.software_version);
    text_in(out.comment, in.comment);
    out.first_wavelength = in.first_wavelength;
    out.last_wavelength = in.last_wavelength;
    out.step = in.step;
    out.custom_values.assign(in.custom_values);
    out.custom_value_count = in.custom_value_count;
    out.no_export = in.no_export;
    out.tolerance_formula = in.tolerance_formula;
    out.tolerances.assign(in.tolerances);
    std::array<std::array<double, 3>, 4> points;
    for (size_t row = 0; row < 4; ++row)
        std::copy(std::begin(in.tolerance_points[row]), std::end(in.tolerance_points[row]), points[row].begin());
    out.tolerance_points.assign(points.data());
    out.thickness = in.thickness;
}

void spectrum_to_driver(const SpectrumRecord& in, driver::SpectrumRecord& out)
{
    copy_scalars(in, out);
    text_out(out.header.name, in.header.name);
    text_out(out.geometry_text, in.geometry_text);
    std::copy(in.correction.begin(), in.correction.end(), out.correction);
    const std::span<const double> slopes = in.values.slopes();
    for (int i = 0; i < kMaxPoints; ++i) {
        const auto k = static_cast<size_t>(i);
        out.values[i] = in.values[k];
        out.spline[i] = k < slopes.size() ? slopes[k] : 0.0;
    }
    std::copy(in.colour.begin(), in.colour.end(), out.colour);
    std::copy(in.reading_statistics.begin(), in.reading_statistics.end(), out.reading_statistics);
}

DriverMeasurement::DriverMeasurement(const Measurement& m) : measurement_(std::make_unique<driver::Measurement>())
{
    driver::Measurement& d = *measurement_;
    d.header.kind = m.header.kind;
    text_out(d.header.name, m.header.name);
    d.header.created = m.header.created;
    d.header.modified = m.header.modified;
    text_out(d.manufacturer, m.manufacturer);
    text_out(d.model, m.model);
    text_out(d.serial_number, m.serial_number);
    text_out(d.reference_serial_number, m.reference_serial_number);
    text_out(d.software_version, m.software_version);
    text_out(d.comment, m.comment);
    d.first_wavelength = m.first_wavelength;
    d.last_wavelength = m.last_wavelength;
    d.step = m.step;
    std::copy(m.custom_values.begin(), m.custom_values.end(), d.custom_values);
    d.custom_value_count = m.custom_value_count;
    d.no_export = m.no_export;
    d.tolerance_formula = m.tolerance_formula;
    std::copy(m.tolerances.begin(), m.tolerances.end(), d.tolerances);
    for (size_t row = 0; row < 4; ++row)
        std::copy(m.tolerance_points[row].begin(), m.tolerance_points[row].end(), d.tolerance_points[row]);
    d.thickness = m.thickness;
    for (int i = 0; i < std::min(m.spectrum_count(), kMaxSpectra); ++i) {
        auto s = std::make_unique<driver::SpectrumRecord>();
        spectrum_to_driver(*m.spectra[i], *s);
        s->header.kind = MeasurementKind::Spectrum;
        s->header.modified = m.spectra[i]->header.modified;
        s->header.owner = &d;
        d.spectra[i] = s.get();
        spectra_.push_back(std::move(s));
    }
    d.spectrum_count = static_cast<int32_t>(spectra_.size());
}
