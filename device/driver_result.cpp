#include "device/driver_result.h"

#include "base/log.h"
#include "measure/grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

namespace {

template <typename Char, size_t N>
void terminate(Char (&field)[N])
{
    field[N - 1] = Char(0);
}

// Takes driver spectrum `s` (number `index` in the result) into `m`; false when refused.
bool take_spectrum(Measurement& m, const SpectrumRecord* s, int index, int points)
{
    if (!s) {
        log_printf("hw: Result spectrum %d is missing\n", index + 1);
        return false;
    }
    if (s->point_count != points) {
        log_printf("hw: Result spectrum %d refused: %d values on a grid of %d\n", index + 1, s->point_count, points);
        return false;
    }
    if (!std::all_of(s->values, s->values + points, [](double v) { return std::isfinite(v); })) {
        log_printf("hw: Result spectrum %d refused: values that are not finite numbers\n", index + 1);
        return false;
    }
    SpectrumRecord* t = spectrum_add(m, -1, nullptr);
    if (!t)
        return false;
    // The program's own header (owner, links, the name by number); the driver's measured fields.
    const NodeHeader own = t->header;
    std::memcpy(t, s, sizeof *t);
    const int32_t created = t->header.created;
    t->header = own;
    if (s->header.name[0] != 0) {
        std::memcpy(t->header.name, s->header.name, sizeof t->header.name);
        terminate(t->header.name);
    }
    if (created != 0)
        t->header.created = created;
    terminate(t->geometry_text);
    std::fill(t->values + points, t->values + kMaxPoints, 0.0);
    std::fill(std::begin(t->colour), std::end(t->colour), 0.0);
    t->display_colour = 0;
    t->reading_count = 0;
    std::fill(std::begin(t->reading_statistics), std::end(t->reading_statistics), 0.0);
    t->work_buffer = nullptr;
    spectrum_refresh_spline(*t);
    return true;
}

} // namespace

MeasurementPtr driver_result_copy(const Measurement& result)
{
    const WavelengthGrid grid = grid_of(result);
    if (!grid.valid()) {
        log_printf("hw: Result refused: grid %d..%d nm by %d\n", grid.first, grid.last, grid.step);
        return nullptr;
    }
    const MeasurementKind kind =
        result.header.kind == MeasurementKind::Standard ? MeasurementKind::Standard : MeasurementKind::Sample;
    MeasurementPtr m = measurement_new(kind);
    if (!m)
        return nullptr;
    std::memcpy(m.get(), &result, sizeof result);
    m->header.kind = kind;
    m->header.tree_item = 0;
    m->header.owner = nullptr;
    m->header.next = m->header.previous = nullptr;
    m->header.modified = m->header.written = m->header.selected = 0;
    if (m->header.created == 0)
        m->header.created = static_cast<int32_t>(std::time(nullptr));
    terminate(m->header.name);
    terminate(m->manufacturer);
    terminate(m->model);
    terminate(m->serial_number);
    terminate(m->reference_serial_number);
    terminate(m->software_version);
    terminate(m->comment);
    m->linked_standard = nullptr;
    m->spectrum_count = 0;
    std::fill(std::begin(m->spectra), std::end(m->spectra), nullptr);
    m->accumulator_count = 0;
    std::fill(std::begin(m->accumulators), std::end(m->accumulators), nullptr);
    m->recipe_count = 0;
    std::fill(std::begin(m->recipes), std::end(m->recipes), nullptr);
    m->custom_value_count = std::clamp(m->custom_value_count, 0, kMaxCustomValues);

    const int count = result.spectrum_count;
    if (count > kMaxSpectra)
        log_printf("hw: Result holds %d spectra; the first %d are taken\n", count, kMaxSpectra);
    const int points = grid.points();
    for (int i = 0; i < std::clamp(count, 0, kMaxSpectra); ++i)
        take_spectrum(*m, result.spectra[i], i, points);
    if (m->spectrum_count == 0) {
        log_printf("hw: Result refused: no usable spectrum\n");
        return nullptr;
    }
    m->header.modified = 0;
    return m;
}
