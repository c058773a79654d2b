#include "measure/measurement.h"

#include "base/fixed_text.h"
#include "measure/interpolation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

// The records cross the driver boundary as raw memory: on a 32-bit build their offsets are the
// published ones. (On 64-bit builds pointers are 8 bytes and the layout is the natural one.)
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(NodeHeader, tree_item) == 548);
static_assert(offsetof(NodeHeader, created) == 564);
static_assert(sizeof(NodeHeader) == 580);
static_assert(offsetof(Measurement, manufacturer) == 580);
static_assert(offsetof(Measurement, comment) == 2372);
static_assert(offsetof(Measurement, linked_standard) == 4420);
static_assert(offsetof(Measurement, spectrum_count) == 4428);
static_assert(offsetof(Measurement, spectra) == 4432);
static_assert(offsetof(Measurement, accumulator_count) == 4688);
static_assert(offsetof(Measurement, recipe_count) == 4704);
static_assert(offsetof(Measurement, first_wavelength) == 4840);
static_assert(offsetof(Measurement, custom_values) == 4856);
static_assert(offsetof(Measurement, custom_value_count) == 4984);
static_assert(offsetof(Measurement, tolerance_formula) == 4992);
static_assert(offsetof(Measurement, tolerances) == 5000);
static_assert(offsetof(Measurement, tolerance_points) == 5048);
static_assert(offsetof(Measurement, thickness) == 5144);
static_assert(sizeof(Measurement) == 5152);
static_assert(offsetof(SpectrumRecord, point_count) == 580);
static_assert(offsetof(SpectrumRecord, geometry_text) == 592);
static_assert(offsetof(SpectrumRecord, angle) == 848);
static_assert(offsetof(SpectrumRecord, temperature) == 864);
static_assert(offsetof(SpectrumRecord, aperture) == 880);
static_assert(offsetof(SpectrumRecord, correction) == 888);
static_assert(offsetof(SpectrumRecord, values) == 912);
static_assert(offsetof(SpectrumRecord, spline) == 9104);
static_assert(offsetof(SpectrumRecord, spline_valid) == 17296);
static_assert(offsetof(SpectrumRecord, colour) == 17304);
static_assert(offsetof(SpectrumRecord, display_colour) == 17488);
static_assert(offsetof(SpectrumRecord, gloss) == 17496);
static_assert(offsetof(SpectrumRecord, reading_count) == 17504);
static_assert(offsetof(SpectrumRecord, reading_statistics) == 17512);
static_assert(offsetof(SpectrumRecord, profiled) == 17568);
static_assert(offsetof(SpectrumRecord, work_buffer) == 17572);
static_assert(sizeof(SpectrumRecord) == 17576);
#endif

bool grid_is_valid(int32_t first, int32_t last, int32_t step)
{
    if (first == 0 || last == 0 || step <= 0 || first >= last)
        return false;
    const int64_t points = (int64_t{last} - first) / step + 1;
    return points <= kMaxPoints;
}

int grid_point_count(int32_t first, int32_t last, int32_t step)
{
    return grid_is_valid(first, last, step) ? grid_points(first, last, step) : 0;
}

int grid_points(int32_t first, int32_t last, int32_t step)
{
    if (step <= 0 || last < first)
        return 0;
    const int64_t n = (int64_t{last} - first) / step + 1;
    return static_cast<int>(std::min<int64_t>(n, kMaxPoints));
}

int measurement_points(const Measurement& m)
{
    return grid_points(m.first_wavelength, m.last_wavelength, m.step);
}

int stored_points(const SpectrumRecord& r)
{
    return std::clamp(r.point_count, 0, kMaxPoints);
}

Measurement* measurement_new(MeasurementKind kind)
{
    auto* m = static_cast<Measurement*>(std::calloc(1, sizeof(Measurement)));
    if (m)
        m->header.kind = kind;
    return m;
}

void spectrum_free(SpectrumRecord* s)
{
    if (!s)
        return;
    std::free(s->work_buffer);
    std::free(s);
}

void measurement_free(Measurement* m)
{
    if (!m)
        return;
    for (int i = 0; i < std::clamp(m->spectrum_count, 0, kMaxSpectra); ++i)
        spectrum_free(m->spectra[i]);
    for (int i = 0; i < std::clamp(m->accumulator_count, 0, kMaxAccumulators); ++i)
        spectrum_free(m->accumulators[i]);
    for (int i = 0; i < std::clamp(m->recipe_count, 0, kMaxRecipes); ++i)
        std::free(m->recipes[i]);
    std::free(m);
}

void spectrum_refresh_spline(SpectrumRecord& s)
{
    spline_build(s);
}

bool spectrum_resample(SpectrumRecord& s, const SpectrumRecord& tmpl)
{
    const Measurement* to = s.header.owner;
    const Measurement* from = tmpl.header.owner;
    if (!to || !from)
        return false;
    if (!grid_is_valid(to->first_wavelength, to->last_wavelength, to->step) ||
        !grid_is_valid(from->first_wavelength, from->last_wavelength, from->step))
        return false;

    // Compute into a scratch array first: s and tmpl may be the same record.
    const bool spline = tmpl.spline_valid != 0;
    const int n = grid_point_count(to->first_wavelength, to->last_wavelength, to->step);
    const std::span<const double> values(tmpl.values, kMaxPoints);
    double out[kMaxPoints];
    for (int k = 0; k < n; ++k) {
        const int lambda = to->first_wavelength + k * to->step;
        out[k] = spline ? spline_value_at(tmpl, lambda, from->first_wavelength, from->step)
                        : linear_value_at_array(values, from->first_wavelength, from->step,
                                                from->last_wavelength, lambda);
    }
    std::copy_n(out, n, s.values);
    s.point_count = n;
    spectrum_refresh_spline(s);
    return true;
}

namespace {

void set_decimal_name(char16_t (&dst)[kNameCapacity], int number)
{
    const std::string digits = std::to_string(number);
    std::u16string wide(digits.begin(), digits.end());
    set_name(dst, wide);
}

} // namespace

SpectrumRecord* spectrum_add(Measurement& m, int position, const SpectrumRecord* tmpl)
{
    if (m.spectrum_count < 0 || m.spectrum_count >= kMaxSpectra)
        return nullptr;
    auto* s = static_cast<SpectrumRecord*>(std::calloc(1, sizeof(SpectrumRecord)));
    if (!s)
        return nullptr;
    if (tmpl)
        std::memcpy(s, tmpl, sizeof(SpectrumRecord));

    // A copy gets its own header and never shares the template's pointers.
    s->header.kind = MeasurementKind::Spectrum;
    s->header.owner = &m;
    s->header.tree_item = 0;
    s->header.modified = 0;
    s->header.written = 0;
    s->header.selected = 0;
    s->header.next = nullptr;
    s->header.previous = nullptr;
    s->display_colour = 0;
    s->work_buffer = nullptr;
    if (!tmpl || tmpl->header.created == 0)
        s->header.created = static_cast<int32_t>(std::time(nullptr));

    if (position < 0 || position > m.spectrum_count)
        position = m.spectrum_count;
    std::memmove(&m.spectra[position + 1], &m.spectra[position],
                 sizeof(m.spectra[0]) * static_cast<size_t>(m.spectrum_count - position));
    m.spectra[position] = s;
    ++m.spectrum_count;
    m.header.modified = 1;

    if (s->header.name[0] == 0)
        set_decimal_name(s->header.name, m.spectrum_count);
    if (tmpl)
        spectrum_resample(*s, *tmpl);
    return s;
}

void spectrum_remove(SpectrumRecord* s)
{
    if (!s)
        return;
    if (Measurement* m = s->header.owner) {
        const int count = std::clamp(m->spectrum_count, 0, kMaxSpectra);
        for (int i = 0; i < count; ++i) {
            if (m->spectra[i] != s)
                continue;
            std::memmove(&m->spectra[i], &m->spectra[i + 1],
                         sizeof(m->spectra[0]) * static_cast<size_t>(count - i - 1));
            m->spectra[count - 1] = nullptr;
            m->spectrum_count = count - 1;
            m->header.modified = 1;
            break;
        }
        for (int i = 0; i < std::clamp(m->recipe_count, 0, kMaxRecipes); ++i)
            if (m->recipes[i] && m->recipes[i]->substrate == s)
                m->recipes[i]->substrate = nullptr;
    }
    spectrum_free(s);
}

bool measurement_add_accumulator(Measurement& m, SpectrumRecord* acc)
{
    if (!acc || m.accumulator_count < 0 || m.accumulator_count >= kMaxAccumulators)
        return false;
    acc->header.owner = &m;
    m.accumulators[m.accumulator_count++] = acc;
    return true;
}

bool measurement_add_recipe(Measurement& m, Recipe* r)
{
    if (!r || m.recipe_count < 0 || m.recipe_count >= kMaxRecipes)
        return false;
    r->header.kind = MeasurementKind::Recipe;
    r->header.owner = &m;
    m.recipes[m.recipe_count++] = r;
    m.header.modified = 1;
    return true;
}

namespace {

bool is_digit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// Compares the digit runs starting at a[i] and b[j] by value and advances past them.
// Works on runs of any length: leading zeros are skipped, then longer means larger.
template <typename Char>
int compare_digit_runs(std::basic_string_view<Char> a, size_t& i, std::basic_string_view<Char> b,
                       size_t& j)
{
    auto run = [](std::basic_string_view<Char> s, size_t& k) {
        while (k < s.size() && s[k] == Char('0') && k + 1 < s.size() && is_digit(s[k + 1]))
            ++k;
        const size_t start = k;
        while (k < s.size() && is_digit(s[k]))
            ++k;
        return s.substr(start, k - start);
    };
    const auto ra = run(a, i);
    const auto rb = run(b, j);
    if (ra.size() != rb.size())
        return ra.size() < rb.size() ? -1 : 1;
    const int c = ra.compare(rb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

template <typename Char, typename Unit>
int natural_compare_impl(std::basic_string_view<Char> a, std::basic_string_view<Char> b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            if (const int c = compare_digit_runs(a, i, b, j))
                return c;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<int>(static_cast<Unit>(a[i])) - static_cast<int>(static_cast<Unit>(b[j]));
        ++i;
        ++j;
    }
    // One name ended: the current characters decide (the end counts as 0).
    const int ca = i < a.size() ? static_cast<int>(static_cast<Unit>(a[i])) : 0;
    const int cb = j < b.size() ? static_cast<int>(static_cast<Unit>(b[j])) : 0;
    return ca - cb;
}

} // namespace

int natural_compare(std::u16string_view a, std::u16string_view b)
{
    return natural_compare_impl<char16_t, char16_t>(a, b);
}

int natural_compare(std::string_view a, std::string_view b)
{
    // 8-bit names compare as signed bytes.
    return natural_compare_impl<char, signed char>(a, b);
}

void set_name(char16_t (&dst)[kNameCapacity], std::u16string_view src)
{
    copy_text(dst, src);
}

std::u16string_view name_view(const char16_t* s, size_t capacity)
{
    return text_view(s, capacity);
}
