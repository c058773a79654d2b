#include "library/standard_codec.h"

#include "measure/grid.h"
#include "measure/stated_colour.h"
#include "recipe/colorant_db.h"

#include <bit>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr std::string_view kMagic = "TTSD";
constexpr uint32_t kFormat = 1;

enum Section : uint8_t {
    kTexts = 1,
    kGrid = 2,
    kSpectra = 3,
    kTolerances = 4,
    kCustomValues = 5,
    kRecipes = 6,
};

constexpr const char* section_name(uint8_t tag)
{
    switch (tag) {
    case kTexts: return "texts";
    case kGrid: return "grid";
    case kSpectra: return "spectra";
    case kTolerances: return "tolerances";
    case kCustomValues: return "custom values";
    case kRecipes: return "recipes";
    default: return "other";
    }
}

class Writer {
public:
    // Room for a standard of one or two spectra, so that an import does not grow each value.
    explicit Writer(bool times) : times_(times) { out_.reserve(1024); }

    void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u32(uint32_t v) { little_endian(v); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    // A creation time, or 0 in a value written to compare standards regardless of their times.
    void time(int32_t v) { i32(times_ ? v : 0); }
    void f64(double v) { little_endian(std::bit_cast<uint64_t>(v)); }
    // Many doubles at once (a spectrum's values).
    void f64s(std::span<const double> values)
    {
        const size_t at = out_.size();
        out_.resize(at + values.size() * 8);
        char* p = out_.data() + at;
        for (double v : values) {
            put(p, std::bit_cast<uint64_t>(v));
            p += 8;
        }
    }
    void text16(std::u16string_view s)
    {
        u32(static_cast<uint32_t>(s.size()));
        for (char16_t c : s)
            little_endian(static_cast<uint16_t>(c));
    }
    void text8(std::string_view s)
    {
        u32(static_cast<uint32_t>(s.size()));
        out_.append(s);
    }
    template <size_t N>
    void doubles(const OnDemandArray<double, N>& a)
    {
        u8(a.allocated() ? 1 : 0);
        if (a.allocated())
            for (size_t i = 0; i < N; ++i)
                f64(a[i]);
    }
    // A section: its tag, then its bytes with their length, written by `body`.
    template <typename Body>
    void section(uint8_t tag, Body&& body)
    {
        u8(tag);
        const size_t at = out_.size();
        u32(0);
        body();
        const auto length = static_cast<uint32_t>(out_.size() - at - 4);
        for (int i = 0; i < 4; ++i)
            out_[at + i] = static_cast<char>(static_cast<uint8_t>(length >> (8 * i)));
    }
    std::string take() { return std::move(out_); }

private:
    template <typename U>
    static void put(char* p, U v)
    {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(p, &v, sizeof v);
        } else {
            for (size_t i = 0; i < sizeof v; ++i)
                p[i] = static_cast<char>(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    template <typename U>
    void little_endian(U v)
    {
        char bytes[sizeof v];
        put(bytes, v);
        out_.append(bytes, sizeof v);
    }

    std::string out_;
    bool times_ = true;
};

// Reads what Writer wrote; any read past the end sets the failure, which the caller checks once.
class Reader {
public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}

    bool failed() const { return failed_; }
    bool at_end() const { return at_ == in_.size(); }
    bool has(size_t n)
    {
        if (in_.size() - at_ < n)
            failed_ = true;
        return !failed_;
    }
    uint8_t u8() { return has(1) ? static_cast<uint8_t>(in_[at_++]) : 0; }
    uint32_t u32()
    {
        if (!has(4))
            return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t{static_cast<uint8_t>(in_[at_++])} << (8 * i);
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    double f64()
    {
        if (!has(8))
            return 0.0;
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= uint64_t{static_cast<uint8_t>(in_[at_++])} << (8 * i);
        return std::bit_cast<double>(bits);
    }
    std::u16string text16()
    {
        const uint32_t n = u32();
        if (!has(size_t{n} * 2))
            return {};
        std::u16string s(n, u'\0');
        for (uint32_t i = 0; i < n; ++i) {
            s[i] = static_cast<char16_t>(static_cast<uint8_t>(in_[at_]) | static_cast<uint8_t>(in_[at_ + 1]) << 8);
            at_ += 2;
        }
        return s;
    }
    std::string text8()
    {
        const uint32_t n = u32();
        if (!has(n))
            return {};
        std::string s(in_.substr(at_, n));
        at_ += n;
        return s;
    }
    template <size_t N>
    void doubles(OnDemandArray<double, N>& a)
    {
        if (u8() == 0) {
            a.clear();
            return;
        }
        double values[N];
        for (size_t i = 0; i < N; ++i)
            values[i] = f64();
        a.assign(values);
    }
    // The next section's tag and bytes; false at the end or when the length runs past it.
    bool section(uint8_t& tag, std::string_view& bytes)
    {
        if (at_end())
            return false;
        tag = u8();
        const uint32_t n = u32();
        if (!has(n))
            return false;
        bytes = in_.substr(at_, n);
        at_ += n;
        return true;
    }

private:
    std::string_view in_;
    size_t at_ = 0;
    bool failed_ = false;
};

void write_spectrum(Writer& w, const SpectrumRecord& s)
{
    w.text16(s.header.name.view());
    w.time(s.header.created);
    w.i32(s.point_count);
    w.i32(s.spectrum_type);
    w.i32(s.geometry);
    w.i32(s.filter);
    w.i32(s.filter_position);
    w.i32(s.aperture);
    w.text8(s.geometry_text.view());
    w.f64(s.angle);
    w.f64(s.temperature);
    w.f64(s.humidity);
    w.doubles(s.correction);
    w.u32(static_cast<uint32_t>(s.values.size()));
    w.f64s(s.values.span());
    w.i32(s.spline_valid);
    w.f64(s.gloss);
    w.i32(s.reading_count);
    w.i32(s.profiled);
    w.doubles(s.reading_statistics);
    const StatedColour* stated = s.stated.get();
    w.u8(stated ? 1 : 0);
    if (stated) {
        w.f64(stated->L);
        w.f64(stated->a);
        w.f64(stated->b);
        w.text8(stated->illuminant);
        w.text8(stated->observer);
    }
}

SpectrumPtr read_spectrum(Reader& r)
{
    SpectrumPtr s = spectrum_new();
    set_name(s->header.name, r.text16());
    s->header.created = r.i32();
    s->point_count = r.i32();
    if (s->point_count < 0 || s->point_count > kMaxPoints)
        return {};
    s->spectrum_type = r.i32();
    s->geometry = r.i32();
    s->filter = r.i32();
    s->filter_position = r.i32();
    s->aperture = r.i32();
    s->geometry_text.assign(r.text8());
    s->angle = r.f64();
    s->temperature = r.f64();
    s->humidity = r.f64();
    r.doubles(s->correction);
    const uint32_t n = r.u32();
    if (n > kMaxPoints || !r.has(size_t{n} * 8))
        return {};
    std::vector<double> values(n);
    for (double& v : values)
        v = r.f64();
    s->values.assign(values);
    s->spline_valid = r.i32();
    s->gloss = r.f64();
    s->reading_count = r.i32();
    s->profiled = r.i32();
    r.doubles(s->reading_statistics);
    if (r.u8() != 0) {
        StatedColour c;
        c.L = r.f64();
        c.a = r.f64();
        c.b = r.f64();
        c.illuminant = r.text8();
        c.observer = r.text8();
        set_stated_colour(*s, c);
    }
    if (r.failed())
        return {};
    return s;
}

void write_colorant(Writer& w, const Colorant* c)
{
    w.u8(c ? 1 : 0);
    if (!c)
        return;
    w.text16(name_view(c->name));
    w.text16(name_view(c->manufacturer));
    w.text16(name_view(c->part_number));
    w.f64(c->density);
    w.f64(c->price);
    w.i32(c->disabled);
    w.f64(c->concentration);
}

LibraryStatus bad_data(const char* what)
{
    return LibraryStatus::failure(LibraryError::BadData, std::string("stored standard cannot be read: ") + what);
}

// Hands a spectrum to m as stored: its values as they are, the spline through them rebuilt.
bool settle_spectrum(Measurement& m, SpectrumPtr s, bool accumulator)
{
    s->header.kind = MeasurementKind::Spectrum;
    s->header.owner = &m;
    SpectrumRecord* placed = nullptr;
    if (accumulator) {
        placed = measurement_add_accumulator(m, std::move(s));
    } else if (m.spectrum_count() < kMaxSpectra) {
        placed = m.spectra.push_back(std::move(s));
    }
    if (!placed)
        return false;
    if (grid_of(m).valid() && !placed->stated && placed->spline_valid)
        spectrum_refresh_spline(*placed);
    return true;
}

} // namespace

std::string standard_encode(const Measurement& m, bool with_times)
{
    Writer w(with_times);
    for (char c : kMagic)
        w.u8(static_cast<uint8_t>(c));
    w.u32(kFormat);
    w.section(kTexts, [&] {
        w.i32(static_cast<int32_t>(m.header.kind));
        w.text16(m.header.name.view());
        w.time(m.header.created);
        w.text16(m.manufacturer.view());
        w.text16(m.model.view());
        w.text8(m.serial_number.view());
        w.text8(m.reference_serial_number.view());
        w.text8(m.software_version.view());
        w.text16(m.comment.view());
        w.i32(m.no_export);
        w.f64(m.thickness);
    });
    w.section(kGrid, [&] {
        w.i32(m.first_wavelength);
        w.i32(m.last_wavelength);
        w.i32(m.step);
    });
    w.section(kSpectra, [&] {
        w.u32(static_cast<uint32_t>(m.spectrum_count()));
        for (int i = 0; i < m.spectrum_count(); ++i)
            write_spectrum(w, *m.spectra[i]);
        w.u32(static_cast<uint32_t>(m.accumulator_count()));
        for (int i = 0; i < m.accumulator_count(); ++i)
            write_spectrum(w, *m.accumulators[i]);
    });
    w.section(kTolerances, [&] {
        w.i32(m.tolerance_formula);
        w.doubles(m.tolerances);
        w.u8(m.tolerance_points.allocated() ? 1 : 0);
        if (m.tolerance_points.allocated())
            for (const auto& point : m.tolerance_points)
                for (double v : point)
                    w.f64(v);
        const ToleranceFactors* f = m.tolerance_factors.get();
        w.u8(f ? 1 : 0);
        if (f)
            for (double v : {f->cmc_l, f->cmc_c, f->kl, f->kc, f->kh})
                w.f64(v);
    });
    w.section(kCustomValues, [&] {
        w.i32(m.custom_value_count);
        w.doubles(m.custom_values);
    });
    w.section(kRecipes, [&] {
        w.u32(static_cast<uint32_t>(m.recipe_count()));
        for (int i = 0; i < m.recipe_count(); ++i) {
            const Recipe& recipe = *m.recipes[i];
            w.text16(recipe.header.name.view());
            w.time(recipe.header.created);
            w.text16(recipe.comment.view());
            const int count = std::clamp(recipe.component_count, 0, kMaxComponents);
            w.u32(static_cast<uint32_t>(count));
            for (int k = 0; k < count; ++k) {
                write_colorant(w, recipe.components[k].colorant);
                w.f64(recipe.components[k].amount);
            }
            w.i32(recipe.substrate ? m.spectra.index_of(recipe.substrate) : -1);
            w.f64(recipe.delta_e);
        }
    });
    return w.take();
}

namespace {

bool read_texts(Reader& r, Measurement& m)
{
    r.i32();  // the kind, read before the measurement was made
    set_name(m.header.name, r.text16());
    m.header.created = r.i32();
    set_name(m.manufacturer, r.text16());
    set_name(m.model, r.text16());
    m.serial_number.assign(r.text8());
    m.reference_serial_number.assign(r.text8());
    m.software_version.assign(r.text8());
    m.comment.assign(r.text16());
    m.no_export = r.i32();
    m.thickness = r.f64();
    return !r.failed();
}

bool read_spectra(Reader& r, Measurement& m)
{
    for (bool accumulators : {false, true}) {
        const uint32_t n = r.u32();
        if (n > static_cast<uint32_t>(accumulators ? kMaxAccumulators : kMaxSpectra))
            return false;
        for (uint32_t i = 0; i < n; ++i) {
            SpectrumPtr s = read_spectrum(r);
            if (!s || !settle_spectrum(m, std::move(s), accumulators))
                return false;
        }
    }
    return !r.failed();
}

bool read_tolerances(Reader& r, Measurement& m)
{
    m.tolerance_formula = r.i32();
    r.doubles(m.tolerances);
    if (r.u8() != 0) {
        std::array<double, 3> points[4];
        for (auto& point : points)
            for (double& v : point)
                v = r.f64();
        m.tolerance_points.assign(points);
    }
    if (r.u8() != 0) {
        ToleranceFactors f;
        f.cmc_l = r.f64();
        f.cmc_c = r.f64();
        f.kl = r.f64();
        f.kc = r.f64();
        f.kh = r.f64();
        m.tolerance_factors.set(f);
    }
    return !r.failed();
}

bool read_recipes(Reader& r, Measurement& m, ColorantDatabase& colorants)
{
    const uint32_t n = r.u32();
    if (n > static_cast<uint32_t>(kMaxRecipes))
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        RecipePtr recipe = recipe_new();
        set_name(recipe->header.name, r.text16());
        recipe->header.created = r.i32();
        recipe->comment.assign(r.text16());
        const uint32_t count = r.u32();
        if (count > static_cast<uint32_t>(kMaxComponents))
            return false;
        for (uint32_t k = 0; k < count; ++k) {
            Colorant* colorant = nullptr;
            if (r.u8() != 0) {
                Colorant c = colorant_template();
                set_name(c.name, r.text16());
                set_name(c.manufacturer, r.text16());
                set_name(c.part_number, r.text16());
                c.density = r.f64();
                c.price = r.f64();
                c.disabled = r.i32();
                c.concentration = r.f64();
                if (r.failed())
                    return false;
                colorant = colorant_db_find_or_add(&colorants, &c, false);
            }
            recipe->components[k] = {colorant, r.f64()};
        }
        recipe->component_count = static_cast<int32_t>(count);
        const int32_t substrate = r.i32();
        recipe->delta_e = r.f64();
        if (r.failed())
            return false;
        recipe->substrate = substrate >= 0 && substrate < m.spectrum_count() ? m.spectra[substrate] : nullptr;
        Recipe* placed = measurement_add_recipe(m, std::move(recipe));
        if (!placed)
            return false;
        // Each component is a use of its colorant, given back when the recipe is deleted.
        for (int k = 0; k < placed->component_count; ++k)
            if (Colorant* c = placed->components[k].colorant)
                ++c->use_count;
    }
    return !r.failed();
}

} // namespace

LibraryResult<MeasurementPtr> standard_decode(std::string_view bytes, ColorantDatabase* colorants)
{
    if (bytes.substr(0, kMagic.size()) != kMagic)
        return bad_data("not a standard");
    Reader r(bytes.substr(kMagic.size()));
    if (r.u32() != kFormat || r.failed())
        return bad_data("unknown format");
    uint8_t tag = 0;
    std::string_view section;
    MeasurementPtr m;
    while (r.section(tag, section)) {
        Reader part(section);
        if (tag == kTexts) {
            const int32_t kind = Reader(section).i32();
            if (kind != static_cast<int32_t>(MeasurementKind::Standard) &&
                kind != static_cast<int32_t>(MeasurementKind::Sample))
                return bad_data("not a standard or sample");
            m = measurement_new(static_cast<MeasurementKind>(kind));
            if (!m || !read_texts(part, *m))
                return bad_data("texts");
            continue;
        }
        if (!m)
            return bad_data("no texts first");
        bool read = true;
        switch (tag) {
        case kGrid:
            m->first_wavelength = part.i32();
            m->last_wavelength = part.i32();
            m->step = part.i32();
            read = !part.failed();
            break;
        case kSpectra: read = read_spectra(part, *m); break;
        case kTolerances: read = read_tolerances(part, *m); break;
        case kCustomValues:
            m->custom_value_count = part.i32();
            part.doubles(m->custom_values);
            read = !part.failed();
            break;
        case kRecipes: read = !colorants || read_recipes(part, *m, *colorants); break;
        default: break;  // a section of a later format: skipped
        }
        if (!read)
            return bad_data(section_name(tag));
    }
    if (r.failed() || !m)
        return bad_data("cut short");
    m->header.modified = 0;
    return m;
}

std::string standard_changes(std::string_view before, std::string_view after)
{
    auto sections = [](std::string_view bytes) {
        std::vector<std::pair<uint8_t, std::string_view>> list;
        if (bytes.size() < kMagic.size() + 4)
            return list;
        Reader r(bytes.substr(kMagic.size() + 4));
        uint8_t tag = 0;
        std::string_view part;
        while (r.section(tag, part))
            list.emplace_back(tag, part);
        return list;
    };
    const auto a = sections(before), b = sections(after);
    std::string text;
    for (uint8_t tag = kTexts; tag <= kRecipes; ++tag) {
        std::string_view x, y;
        for (const auto& [t, part] : a)
            if (t == tag)
                x = part;
        for (const auto& [t, part] : b)
            if (t == tag)
                y = part;
        if (x != y)
            text += (text.empty() ? "" : ", ") + std::string(section_name(tag));
    }
    return text.empty() ? "no change" : text + " changed";
}
