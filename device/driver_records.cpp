#include "device/driver_records.h"

#include "base/fixed_text.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// A text from a driver's fixed field, or into one.
template <typename Char, size_t N, size_t M>
void take_text(TextField<Char, M>& to, const Char (&from)[N])
{
    to.assign(text_view(from, N));
}

template <typename Char, size_t N, size_t M>
void take_text(Char (&to)[N], const TextField<Char, M>& from)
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

// The texts and scalar fields both kinds of measurement record name alike, either way.
template <typename From, typename To>
void copy_measurement_fields(const From& in, To& out)
{
    take_text(out.header.name, in.header.name);
    out.header.created = in.header.created;
    take_text(out.manufacturer, in.manufacturer);
    take_text(out.model, in.model);
    take_text(out.serial_number, in.serial_number);
    take_text(out.reference_serial_number, in.reference_serial_number);
    take_text(out.software_version, in.software_version);
    take_text(out.comment, in.comment);
    out.first_wavelength = in.first_wavelength;
    out.last_wavelength = in.last_wavelength;
    out.step = in.step;
    out.custom_value_count = in.custom_value_count;
    out.no_export = in.no_export;
    out.tolerance_formula = in.tolerance_formula;
    out.thickness = in.thickness;
}

} // namespace

WavelengthGrid driver_grid(const driver::Measurement& m)
{
    return {m.first_wavelength, m.last_wavelength, m.step};
}

void spectrum_from_driver(const driver::SpectrumRecord& in, SpectrumRecord& out)
{
    copy_scalars(in, out);
    take_text(out.header.name, in.header.name);
    take_text(out.geometry_text, in.geometry_text);
    out.correction.assign(in.correction);
    out.values.assign(std::span<const double>(in.values, stored(in.values)));
    out.values.set_slopes(std::span<const double>(in.spline, stored(in.spline)));
    out.colour.assign(in.colour);
    out.reading_statistics.assign(in.reading_statistics);
}

void measurement_from_driver(const driver::Measurement& in, Measurement& out)
{
    copy_measurement_fields(in, out);
    out.custom_values.assign(in.custom_values);
    out.tolerances.assign(in.tolerances);
    std::array<std::array<double, 3>, 4> points;
    for (size_t row = 0; row < 4; ++row)
        std::copy(std::begin(in.tolerance_points[row]), std::end(in.tolerance_points[row]), points[row].begin());
    out.tolerance_points.assign(points.data());
}

void spectrum_to_driver(const SpectrumRecord& in, driver::SpectrumRecord& out)
{
    copy_scalars(in, out);
    take_text(out.header.name, in.header.name);
    take_text(out.geometry_text, in.geometry_text);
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
    copy_measurement_fields(m, d);
    d.header.kind = m.header.kind;
    d.header.modified = m.header.modified;
    std::copy(m.custom_values.begin(), m.custom_values.end(), d.custom_values);
    std::copy(m.tolerances.begin(), m.tolerances.end(), d.tolerances);
    for (size_t row = 0; row < 4; ++row)
        std::copy(m.tolerance_points[row].begin(), m.tolerance_points[row].end(), d.tolerance_points[row]);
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
