#include "measure/measurement.h"

#include "base/file_time.h"
#include "base/fixed_text.h"
#include "base/log.h"
#include "measure/grid.h"
#include "measure/interpolation.h"
#include "measure/record_side_data.h"
#include "measure/release_listeners.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>
#include <string>

namespace {

// The registries live as long as the process: records are still released by the destructors of
// other statics at exit.
ReleaseListeners<SpectrumRecord>& spectrum_listeners()
{
    static auto* listeners = new ReleaseListeners<SpectrumRecord>;
    return *listeners;
}

ReleaseListeners<Recipe>& recipe_listeners()
{
    static auto* listeners = new ReleaseListeners<Recipe>;
    return *listeners;
}

ReleaseListeners<Measurement>& measurement_listeners()
{
    static auto* listeners = new ReleaseListeners<Measurement>;
    return *listeners;
}

void release_spectrum(SpectrumRecord* s)
{
    if (!s)
        return;
    spectrum_listeners().announce(*s);
    stated_colour_table().erase(s);
    std::free(s->work_buffer);
    std::free(s);
}

void release_recipe(Recipe* r)
{
    if (!r)
        return;
    recipe_listeners().announce(*r);
    std::free(r);
}

template <typename T>
T* allocate_zeroed()
{
    return static_cast<T*>(std::calloc(1, sizeof(T)));
}

// A holder that could not register would keep pointers past the records' lives: said in the log.
bool registered(bool done)
{
    if (!done)
        log_printf("main: out of memory, a release listener is not registered\n");
    return done;
}

} // namespace

bool record_release_subscribe(RecordReleaseListener listener)
{
    return registered(spectrum_listeners().add_once(listener));
}

bool recipe_release_subscribe(RecipeReleaseListener listener)
{
    return registered(recipe_listeners().add_once(listener));
}

ReleaseSubscription measurement_release_subscribe(MeasurementReleaseListener listener, void* context)
{
    const uint64_t id = measurement_listeners().add(listener, context);
    if (!registered(id != 0))
        return {};
    return ReleaseSubscription([](uint64_t ended) { measurement_listeners().remove(ended); }, id);
}

int stored_points(const SpectrumRecord& r)
{
    return std::clamp(r.point_count, 0, kMaxPoints);
}

void MeasurementDeleter::operator()(Measurement* m) const
{
    if (!m)
        return;
    measurement_listeners().announce(*m);
    for (int i = 0; i < std::clamp(m->spectrum_count, 0, kMaxSpectra); ++i)
        release_spectrum(m->spectra[i]);
    for (int i = 0; i < std::clamp(m->accumulator_count, 0, kMaxAccumulators); ++i)
        release_spectrum(m->accumulators[i]);
    for (int i = 0; i < std::clamp(m->recipe_count, 0, kMaxRecipes); ++i)
        release_recipe(m->recipes[i]);
    tolerance_factor_table().erase(m);
    std::free(m);
}

void SpectrumDeleter::operator()(SpectrumRecord* s) const
{
    release_spectrum(s);
}

void RecipeDeleter::operator()(Recipe* r) const
{
    release_recipe(r);
}

MeasurementPtr measurement_new(MeasurementKind kind)
{
    MeasurementPtr m(allocate_zeroed<Measurement>());
    if (m) {
        m->header.kind = kind;
        tolerance_factor_table().erase(m.get());  // an entry left by a record that never passed through here
    }
    return m;
}

MeasurementPtr measurement_copy(const Measurement& tmpl)
{
    // Every byte is copied, so the record needs no zero-filling first.
    MeasurementPtr m(static_cast<Measurement*>(std::malloc(sizeof(Measurement))));
    if (!m)
        return m;
    std::memcpy(m.get(), &tmpl, sizeof(Measurement));
    NodeHeader& h = m->header;
    h.tree_item = 0;
    h.owner = nullptr;
    h.next = h.previous = nullptr;
    m->spectrum_count = m->accumulator_count = m->recipe_count = 0;
    std::fill(std::begin(m->spectra), std::end(m->spectra), nullptr);
    std::fill(std::begin(m->accumulators), std::end(m->accumulators), nullptr);
    std::fill(std::begin(m->recipes), std::end(m->recipes), nullptr);
    tolerance_factor_table().copy(&tmpl, m.get());
    return m;
}

SpectrumPtr spectrum_new()
{
    SpectrumPtr s(allocate_zeroed<SpectrumRecord>());
    if (s)
        s->header.kind = MeasurementKind::Spectrum;
    return s;
}

RecipePtr recipe_new()
{
    RecipePtr r(allocate_zeroed<Recipe>());
    if (r)
        r->header.kind = MeasurementKind::Recipe;
    return r;
}

double* spectrum_work_buffer(SpectrumRecord& s)
{
    if (!s.work_buffer)
        s.work_buffer = static_cast<double*>(std::calloc(kMaxPoints, sizeof(double)));
    return s.work_buffer;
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
    // A colour-only record has no values to carry: on a measured grid it would become a spectrum
    // of zeros.
    if (stated_colour_table().find(&tmpl))
        return false;
    const WavelengthGrid target = grid_of(*to), source = grid_of(*from);
    if (!target.valid() || !source.valid())
        return false;

    const int n = target.valid_points();
    // Onto the template's own grid the values are carried as they are: the interpolation at the
    // grid points would clip negative values to 0 and, on a grid whose first wavelength is not a
    // multiple of its step, read between the points.
    if (target == source) {
        std::memmove(s.values, tmpl.values, sizeof(double) * static_cast<size_t>(n));
        s.point_count = n;
        spectrum_refresh_spline(s);
        return true;
    }
    // Compute into a scratch array first: s and tmpl may be the same record.
    const bool spline = tmpl.spline_valid != 0;
    const std::span<const double> values(tmpl.values, kMaxPoints);
    double out[kMaxPoints];
    for (int k = 0; k < n; ++k) {
        const int lambda = target.wavelength_int(k);
        out[k] = spline ? spline_value_at(tmpl, lambda, source.first, source.step)
                        : linear_value_at_array(values, source, lambda);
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
    // A copy overwrites every byte, so only a record without template needs zero-filling.
    auto* s = tmpl ? static_cast<SpectrumRecord*>(std::malloc(sizeof(SpectrumRecord))) : allocate_zeroed<SpectrumRecord>();
    if (!s)
        return nullptr;
    if (tmpl) {
        std::memcpy(s, tmpl, sizeof(SpectrumRecord));
        stated_colour_table().copy(tmpl, s);
    } else {
        stated_colour_table().erase(s);  // an entry left by a record that never passed through here
    }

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
        s->header.created = static_cast<int32_t>(file_time_now());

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

namespace {

// Takes `s` out of a pointer table of `count` entries, closing the gap; false when not there.
bool unlink_from(std::span<SpectrumRecord*> table, int32_t& count, const SpectrumRecord* s)
{
    const int n = std::clamp(count, 0, static_cast<int>(table.size()));
    for (int i = 0; i < n; ++i) {
        if (table[i] != s)
            continue;
        std::memmove(&table[i], &table[i + 1], sizeof(table[0]) * static_cast<size_t>(n - i - 1));
        table[n - 1] = nullptr;
        count = n - 1;
        return true;
    }
    return false;
}

} // namespace

void spectrum_remove(SpectrumRecord* s)
{
    if (!s)
        return;
    if (Measurement* m = s->header.owner) {
        // A record is listed either as a spectrum or as an accumulator; it must leave the table
        // it is in, or the owner would release it a second time.
        if (unlink_from(m->spectra, m->spectrum_count, s))
            m->header.modified = 1;
        else
            unlink_from(m->accumulators, m->accumulator_count, s);
        for (int i = 0; i < std::clamp(m->recipe_count, 0, kMaxRecipes); ++i)
            if (m->recipes[i] && m->recipes[i]->substrate == s)
                m->recipes[i]->substrate = nullptr;
    }
    release_spectrum(s);
}

SpectrumRecord* measurement_add_accumulator(Measurement& m, SpectrumPtr&& acc)
{
    if (!acc || m.accumulator_count < 0 || m.accumulator_count >= kMaxAccumulators)
        return nullptr;
    SpectrumRecord* s = acc.release();
    s->header.owner = &m;
    m.accumulators[m.accumulator_count++] = s;
    return s;
}

Recipe* measurement_add_recipe(Measurement& m, RecipePtr&& r)
{
    if (!r || m.recipe_count < 0 || m.recipe_count >= kMaxRecipes)
        return nullptr;
    Recipe* recipe = r.release();
    recipe->header.kind = MeasurementKind::Recipe;
    recipe->header.owner = &m;
    m.recipes[m.recipe_count++] = recipe;
    m.header.modified = 1;
    return recipe;
}

void recipe_remove(Recipe* r)
{
    if (!r)
        return;
    if (Measurement* m = r->header.owner) {
        const int n = std::clamp(m->recipe_count, 0, kMaxRecipes);
        for (int i = 0; i < n; ++i) {
            if (m->recipes[i] != r)
                continue;
            std::memmove(&m->recipes[i], &m->recipes[i + 1], sizeof(m->recipes[0]) * static_cast<size_t>(n - i - 1));
            m->recipes[n - 1] = nullptr;
            m->recipe_count = n - 1;
            m->header.modified = 1;
            break;
        }
    }
    release_recipe(r);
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
