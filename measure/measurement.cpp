#include "measure/measurement.h"

#include "base/file_time.h"
#include "base/fixed_text.h"
#include "base/log.h"
#include "measure/grid.h"
#include "measure/interpolation.h"
#include "measure/release_listeners.h"

#include <algorithm>
#include <limits>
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
    delete s;
}

void release_recipe(Recipe* r)
{
    if (!r)
        return;
    recipe_listeners().announce(*r);
    delete r;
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
    delete m;
}

void SpectrumDeleter::operator()(SpectrumRecord* s) const
{
    release_spectrum(s);
}

void RecipeDeleter::operator()(Recipe* r) const
{
    release_recipe(r);
}

void Measurement::copy_fields(const Measurement& other)
{
    const NodeHeader links = header;
    header = other.header;
    header.tree_item = links.tree_item;
    header.owner = links.owner;
    header.next = links.next;
    header.previous = links.previous;
    manufacturer = other.manufacturer;
    model = other.model;
    serial_number = other.serial_number;
    reference_serial_number = other.reference_serial_number;
    software_version = other.software_version;
    comment = other.comment;
    linked_standard = other.linked_standard;
    first_wavelength = other.first_wavelength;
    last_wavelength = other.last_wavelength;
    step = other.step;
    custom_value_count = other.custom_value_count;
    custom_values = other.custom_values;
    no_export = other.no_export;
    tolerance_formula = other.tolerance_formula;
    tolerances = other.tolerances;
    tolerance_points = other.tolerance_points;
    thickness = other.thickness;
    tolerance_factors = other.tolerance_factors;
}

Measurement::~Measurement()
{
    header.slot.release();  // no handle finds a measurement whose spectra are going
    spectra.clear();
    accumulators.clear();
    recipes.clear();
}

Measurement::Measurement(const Measurement& other)
{
    *this = other;
}

Measurement& Measurement::operator=(const Measurement& other)
{
    if (this == &other)
        return *this;
    copy_fields(other);
    spectra.clear();
    accumulators.clear();
    recipes.clear();
    for (int i = 0; i < other.spectrum_count(); ++i) {
        SpectrumRecord* s = spectra.push_back(SpectrumPtr(new SpectrumRecord(*other.spectra[i])));
        s->header.owner = this;
    }
    for (int i = 0; i < other.accumulator_count(); ++i) {
        SpectrumRecord* s = accumulators.push_back(SpectrumPtr(new SpectrumRecord(*other.accumulators[i])));
        s->header.owner = this;
    }
    for (int i = 0; i < other.recipe_count(); ++i) {
        Recipe* r = recipes.push_back(RecipePtr(new Recipe(*other.recipes[i])));
        r->header.owner = this;
        // A substrate is one of the owner's spectra: the copy's own at the same place.
        const int k = other.spectra.index_of(r->substrate);
        r->substrate = k >= 0 ? spectra[k] : nullptr;
    }
    return *this;
}

MeasurementPtr measurement_new(MeasurementKind kind)
{
    MeasurementPtr m(new Measurement);
    m->header.kind = kind;
    return m;
}

MeasurementPtr measurement_copy(const Measurement& tmpl)
{
    MeasurementPtr m(new Measurement);
    m->copy_fields(tmpl);
    return m;
}

SpectrumPtr spectrum_new()
{
    SpectrumPtr s(new SpectrumRecord);
    s->header.kind = MeasurementKind::Spectrum;
    return s;
}

RecipePtr recipe_new()
{
    RecipePtr r(new Recipe);
    r->header.kind = MeasurementKind::Recipe;
    return r;
}

double* spectrum_work_buffer(SpectrumRecord& s)
{
    return s.work_buffer.data();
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
    if (tmpl.stated)
        return false;
    const WavelengthGrid target = grid_of(*to), source = grid_of(*from);
    if (!target.valid() || !source.valid())
        return false;

    const int n = target.valid_points();
    // Onto the template's own grid the values are carried as they are: the interpolation at the
    // grid points would clip negative values to 0 and, on a grid whose first wavelength is not a
    // multiple of its step, read between the points.
    if (target == source) {
        if (&s != &tmpl) {
            s.values.forget_spline();  // replaced below: never computed for the values overwritten
            for (int k = 0; k < n; ++k)
                s.values[k] = tmpl.values[k];
        }
        s.point_count = n;
        spectrum_refresh_spline(s);
        return true;
    }
    // Compute into a scratch array first: s and tmpl may be the same record.
    const bool spline = tmpl.spline_valid != 0;
    double out[kMaxPoints];
    for (int k = 0; k < n; ++k) {
        const int lambda = target.wavelength_int(k);
        // Points past those stored read as 0, as on the zero-filled grid of a driver record.
        out[k] = spline ? spline_value_at(tmpl, lambda, source.first, source.step)
                        : (source.step == 0 ? std::numeric_limits<double>::quiet_NaN()
                                            : linear_value_at(tmpl.values, source, lambda));
    }
    s.values.forget_spline();  // replaced below: never computed for the values overwritten
    std::copy_n(out, n, s.values.first(static_cast<size_t>(n)).begin());
    s.point_count = n;
    spectrum_refresh_spline(s);
    return true;
}

namespace {

void set_decimal_name(NameText& dst, int number)
{
    const std::string digits = std::to_string(number);
    std::u16string wide(digits.begin(), digits.end());
    set_name(dst, wide);
}

} // namespace

namespace {

// What a spectrum becomes as the `number`-th of m when it comes from a template (or from itself):
// a header of its own, none of the template's links or scratch data, a name when it has none,
// and its values carried onto m's grid.
void settle_copy(Measurement& m, SpectrumRecord& s, const SpectrumRecord* tmpl, int number)
{
    s.header.kind = MeasurementKind::Spectrum;
    s.header.owner = &m;
    s.header.tree_item = 0;
    s.header.modified = 0;
    s.header.written = 0;
    s.header.selected = 0;
    s.header.next = nullptr;
    s.header.previous = nullptr;
    s.display_colour = 0;
    s.work_buffer.clear();
    if (!tmpl || tmpl->header.created == 0)
        s.header.created = static_cast<int32_t>(file_time_now());
    if (s.header.name.empty())
        set_decimal_name(s.header.name, number);
    if (tmpl)
        spectrum_resample(s, *tmpl);
}

} // namespace

SpectrumRecord* spectrum_add(Measurement& m, int position, const SpectrumRecord* tmpl)
{
    if (m.spectrum_count() >= kMaxSpectra)
        return nullptr;
    SpectrumPtr copy(tmpl ? new SpectrumRecord(*tmpl) : new SpectrumRecord);
    SpectrumRecord* s = copy.get();
    if (position < 0 || position > m.spectrum_count())
        position = m.spectrum_count();
    m.spectra.insert(position, std::move(copy));
    m.header.modified = 1;
    settle_copy(m, *s, tmpl, m.spectrum_count());
    return s;
}

void spectrum_settle(Measurement& m, int index)
{
    SpectrumRecord& s = *m.spectra[index];
    settle_copy(m, s, &s, index + 1);
}

void spectrum_remove(SpectrumRecord* s)
{
    if (!s)
        return;
    SpectrumPtr owned;
    if (Measurement* m = s->header.owner) {
        // A record is listed either as a spectrum or as an accumulator; it leaves the list it is
        // in, which hands it over for release.
        owned = m->spectra.take(s);
        if (owned)
            m->header.modified = 1;
        else
            owned = m->accumulators.take(s);
        for (int i = 0; i < m->recipe_count(); ++i)
            if (m->recipes[i]->substrate == s)
                m->recipes[i]->substrate = nullptr;
    }
    if (!owned)
        owned.reset(s);  // a record no measurement lists
}

SpectrumRecord* measurement_add_accumulator(Measurement& m, SpectrumPtr&& acc)
{
    if (!acc || m.accumulator_count() >= kMaxAccumulators)
        return nullptr;
    acc->header.owner = &m;
    return m.accumulators.push_back(std::move(acc));
}

Recipe* measurement_add_recipe(Measurement& m, RecipePtr&& r)
{
    if (!r || m.recipe_count() >= kMaxRecipes)
        return nullptr;
    r->header.kind = MeasurementKind::Recipe;
    r->header.owner = &m;
    m.header.modified = 1;
    return m.recipes.push_back(std::move(r));
}

void recipe_remove(Recipe* r)
{
    if (!r)
        return;
    RecipePtr owned;
    if (Measurement* m = r->header.owner) {
        owned = m->recipes.take(r);
        if (owned)
            m->header.modified = 1;
    }
    if (!owned)
        owned.reset(r);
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

void set_name(NameText& dst, std::u16string_view src)
{
    dst.assign(src);
}

void set_name(char16_t (&dst)[kNameCapacity], std::u16string_view src)
{
    copy_text(dst, src);
}

std::u16string_view name_view(const char16_t* s, size_t capacity)
{
    return text_view(s, capacity);
}
