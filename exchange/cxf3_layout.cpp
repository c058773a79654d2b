// The CxF 3 layout: Objects holding ReflectanceSpectrum values that name a ColorSpecification,
// which describes the instrument conditions and usually follows the objects in the file. The
// conditions are given to the spectra when their specification has been read.
#include "exchange/cxf_layout.h"

#include "base/encoding.h"
#include "base/log.h"
#include "base/text_scan.h"
#include "exchange/cxf3_colour_only.h"
#include "exchange/cxf_date.h"
#include "exchange/cxf_text.h"
#include "exchange/cxf_tolerance.h"
#include "exchange/cxf_vocabulary.h"
#include "exchange/instrument_texts.h"
#include "exchange/software_identity.h"
#include "measure/grid.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

enum class Element : uint8_t {
    Unknown,
    ObjectCollection, Object, CreationDate, Comment, ColorValues, ReflectanceSpectrum,
    ColorSpecification, WavelengthRange, GeometryChoice, SphereGeometry, SingleAngle, IlluminationAngle,
    UnknownGeometry, Device, Manufacturer, Model, SerialNumber, DeviceFilter, DeviceIllumination,
    TristimulusSpec, Method,
    ColorCIELab, LabL, LabA, LabB, CustomSpectrum, SpectralPoint, Illuminant, Observer,
    FileInformation, Creator, TagCollection, Tag,
    Count
};

Element element_of(std::string_view name)
{
    static const std::unordered_map<std::string_view, Element> kElements = {
        {"ObjectCollection", Element::ObjectCollection},
        {"Object", Element::Object},
        {"CreationDate", Element::CreationDate},
        {"Comment", Element::Comment},
        {"ColorValues", Element::ColorValues},
        {"ReflectanceSpectrum", Element::ReflectanceSpectrum},
        {"ColorSpecification", Element::ColorSpecification},
        {"WavelengthRange", Element::WavelengthRange},
        {"GeometryChoice", Element::GeometryChoice},
        {"SphereGeometry", Element::SphereGeometry},
        {"SingleAngle", Element::SingleAngle},
        {"IlluminationAngle", Element::IlluminationAngle},
        {"UnknownGeometry", Element::UnknownGeometry},
        {"Device", Element::Device},
        {"Manufacturer", Element::Manufacturer},
        {"Model", Element::Model},
        {"SerialNumber", Element::SerialNumber},
        {"DeviceFilter", Element::DeviceFilter},
        {"DeviceIllumination", Element::DeviceIllumination},
        {"TristimulusSpec", Element::TristimulusSpec},
        {"Method", Element::Method},
        {"ColorCIELab", Element::ColorCIELab},
        {"L", Element::LabL},
        {"A", Element::LabA},
        {"B", Element::LabB},
        {"CustomSpectrum", Element::CustomSpectrum},
        {"SpectralPoint", Element::SpectralPoint},
        {"Illuminant", Element::Illuminant},
        {"Observer", Element::Observer},
        {"FileInformation", Element::FileInformation},
        {"Creator", Element::Creator},
        {"TagCollection", Element::TagCollection},
        {"Tag", Element::Tag},
    };
    const auto it = kElements.find(name);
    return it == kElements.end() ? Element::Unknown : it->second;
}

bool text_used(Element e)
{
    switch (e) {
    case Element::CreationDate: case Element::Comment: case Element::SphereGeometry:
    case Element::IlluminationAngle: case Element::UnknownGeometry: case Element::Manufacturer:
    case Element::Model: case Element::SerialNumber: case Element::DeviceFilter: case Element::DeviceIllumination:
    case Element::Method: case Element::LabL: case Element::LabA: case Element::LabB:
    case Element::SpectralPoint: case Element::Illuminant: case Element::Observer: case Element::Creator:
        return true;
    default:
        return false;
    }
}

constexpr WavelengthGrid kDefaultGrid{.first = 400, .last = 700, .step = 10};

// The numbers of a ReflectanceSpectrum as they arrive, however long the text: each blank-separated
// word is read as atof reads it.
class NumberWords {
public:
    void clear() { word_.clear(); }
    template <typename Sink>
    void feed(std::string_view chars, Sink sink)
    {
        for (const char c : chars) {
            if (is_blank(c)) {
                flush(sink);
            } else if (word_.size() < kWordLimit) {
                word_.push_back(c);
            }
        }
    }
    template <typename Sink>
    void flush(Sink sink)
    {
        if (!word_.empty())
            sink(cxf_double(word_));
        word_.clear();
    }

private:
    static constexpr size_t kWordLimit = 256;  // longer words are numbers only in their start
    std::string word_;
};

// The conditions of the ColorSpecification being read.
struct Specification {
    std::string id;
    int32_t start_wl = kDefaultGrid.first;
    int32_t increment = kDefaultGrid.step;
    int32_t geometry = TT_GEOMETRY_SPIN;
    double angle = 0.0;
    std::string geometry_text;
    int32_t filter = TT_FILTER_NONE;
    std::string manufacturer, model, serial_number;
    TristimulusMethod method = TristimulusMethod::Unstated;  // `TristimulusSpec/Method`
    std::string illuminant, observer;                       // `TristimulusSpec`, for stated colours
};

class Cxf3Layout : public CxfLayout {
public:
    explicit Cxf3Layout(CxfImport& import) : import_(import) {}

    void reset() override
    {
        import_.discard();
        stack_.clear();
        text_.clear();
        words_.clear();
        run_standard_ = nullptr;
        standard_ = false;
        keys_.clear();
        waiting_.clear();
        described_.clear();
        specs_.clear();
        spec_ = Specification{};
        colours_.clear();
        own_grid_.clear();
    }

    void start(std::string_view name, XmlAttributes attributes) override
    {
        const Element e = element_of(name);
        text_.start(text_used(e));
        if (e == Element::Unknown && stack_.parent() == Element::Object)
            object_tolerance(name, attributes);
        switch (e) {
        case Element::ObjectCollection:
            run_standard_ = nullptr;
            break;
        case Element::Object:
            begin_object(attributes);
            break;
        case Element::ReflectanceSpectrum:
            if (stack_.in(Element::ColorValues) && stack_.in(Element::Object) && import_.begin_spectrum()) {
                Measurement& m = *import_.scratch();
                SpectrumRecord& s = *import_.spectrum();
                s.header.created = m.header.created;
                if (const char* v = attributes.find("Name"))
                    copy_utf8_to_field(s.header.name, v);
                if (const char* v = attributes.find("StartWL"))
                    m.first_wavelength = cxf_int(v);
                key_ = attributes.get("ColorSpecification");
                words_.clear();
            }
            break;
        case Element::ColorSpecification:
            spec_ = Specification{};
            spec_.id = attributes.get("Id");
            break;
        case Element::WavelengthRange:
            if (stack_.in(Element::ColorSpecification)) {
                if (const char* v = attributes.find("StartWL"))
                    spec_.start_wl = cxf_int(v);
                if (const char* v = attributes.find("Increment"))
                    spec_.increment = cxf_int(v);
            }
            break;
        case Element::SingleAngle:
            if (stack_.in(Element::ColorSpecification))
                spec_.geometry = TT_GEOMETRY_ANGLE;
            break;
        case Element::ColorCIELab:
            if (stack_.parent() == Element::ColorValues && stack_.in(Element::Object) && import_.scratch())
                colours_.lab_start(attributes.get("ColorSpecification"));
            break;
        case Element::CustomSpectrum:
            if (stack_.parent() == Element::ColorValues && stack_.in(Element::Object) && import_.scratch())
                colours_.custom_start(attributes.get("Name"), attributes.get("ColorSpecification"));
            break;
        case Element::SpectralPoint:
            point_wl_ = attributes.get("WL");
            break;
        case Element::Tag:
            if (stack_.parent() == Element::TagCollection && stack_.in(Element::Object) && import_.scratch())
                read_instrument_text(attributes.get("Name"), attributes.get("Value"), *import_.scratch());
            break;
        case Element::Unknown:
            // Other spectra and colour spaces of an object have no place in a measurement: say
            // which are left out, the object stays.
            if (stack_.parent() == Element::ColorValues && stack_.in(Element::Object) && import_.scratch()) {
                if (name.size() > 8 && name.substr(name.size() - 8) == "Spectrum")
                    log_printf("CxF: spectrum '%s' of '%s' is a %.*s, which is not read\n",
                               std::string(attributes.get("Name")).c_str(), import_.measurement_name().c_str(),
                               static_cast<int>(name.size()), name.data());
                else
                    colours_.other_space(name);
            }
            break;
        default:
            break;
        }
        stack_.push(e);
    }

    void end(std::string_view) override
    {
        const Element e = stack_.top();
        stack_.pop();
        if (e != Element::Unknown)
            end_element(e, text_.view());
        text_.end(text_used(e));
    }

    void text(std::string_view chars) override
    {
        if (stack_.parent() == Element::ReflectanceSpectrum && import_.spectrum())
            words_.feed(chars, [this](double v) { import_.add_value(v); });
        else
            text_.append(chars);
    }

private:
    struct Waiting {
        SpectrumRecord* record;
        Measurement* owner;
    };

    // The tolerance set of the Object being read, in this program's own element.
    void object_tolerance(std::string_view name, XmlAttributes attributes)
    {
        Measurement* m = import_.scratch();
        if (!m || !cxf3_is_tolerance_element(name))
            return;
        ToleranceSet set = tolerance_set(*m);
        cxf3_read_tolerance(attributes, set);
        set_tolerance_set(*m, set);
    }

    void begin_object(XmlAttributes attributes)
    {
        import_.begin();
        keys_.clear();
        colours_.clear();
        Measurement* m = import_.scratch();
        if (!m)
            return;
        set_grid(*m, kDefaultGrid);
        const std::string_view type = attributes.get("ObjectType");
        standard_ = type == "Target" || type == "Standard";
        if (const char* v = attributes.find("Name"))
            copy_utf8_to_field(m->header.name, v);
    }

    void end_element(Element e, std::string_view text)
    {
        Measurement* m = import_.scratch();
        const bool in_spec = stack_.in(Element::ColorSpecification);
        switch (e) {
        case Element::Object:
            if (m)
                end_object();
            break;
        case Element::CreationDate:
            if (stack_.parent() == Element::Object && m)
                read_date(text, m->header.created);
            break;
        case Element::Comment:
            if (stack_.parent() == Element::Object && m)
                copy_utf8_to_field(m->comment, text);
            break;
        case Element::ReflectanceSpectrum:
            if (SpectrumRecord* s = import_.spectrum(); s && m) {
                words_.flush([this](double v) { import_.add_value(v); });
                s->spectrum_type = TT_SPECTRUM_REFLECTANCE;
                s->filter = TT_FILTER_NONE;
                s->geometry = TT_GEOMETRY_SPIN;
                s->angle = 0.0;
                const int values = import_.values_seen();
                if (import_.end_spectrum()) {
                    import_.last_from_step(std::min(values, kMaxPoints));
                    keys_.push_back(key_);
                }
            }
            break;
        case Element::ColorSpecification:
            end_specification();
            break;
        case Element::SphereGeometry:
            if (in_spec)
                spec_.geometry = cxf3_sphere_geometry(trim(text));
            break;
        case Element::IlluminationAngle:
            if (in_spec && stack_.in(Element::SingleAngle))
                spec_.angle = cxf_double(text);
            break;
        case Element::UnknownGeometry:
            if (in_spec) {
                spec_.geometry = TT_GEOMETRY_TEXT;
                spec_.geometry_text.assign(text);
            }
            break;
        case Element::Manufacturer:
            if (in_spec && stack_.parent() == Element::Device)
                spec_.manufacturer.assign(text);
            break;
        case Element::Model:
            if (in_spec && stack_.parent() == Element::Device)
                spec_.model.assign(text);
            break;
        case Element::SerialNumber:
            if (in_spec && stack_.parent() == Element::Device)
                spec_.serial_number.assign(text);
            break;
        case Element::DeviceFilter:
            if (in_spec) {
                const int32_t filter = cxf3_filter_from_device_filter(trim(text));
                if (filter >= 0)
                    spec_.filter = filter;
            }
            break;
        case Element::Method:
            if (in_spec && stack_.parent() == Element::TristimulusSpec)
                spec_.method = cxf3_method(trim(text));
            break;
        case Element::Illuminant:
            if (in_spec && stack_.parent() == Element::TristimulusSpec)
                spec_.illuminant.assign(trim(text));
            break;
        case Element::Observer:
            if (in_spec && stack_.parent() == Element::TristimulusSpec)
                spec_.observer.assign(trim(text));
            break;
        case Element::LabL:
        case Element::LabA:
        case Element::LabB:
            if (stack_.parent() == Element::ColorCIELab && stack_.in(Element::Object) && m)
                colours_.lab_component(e == Element::LabL ? 'L' : e == Element::LabA ? 'A' : 'B', text);
            break;
        case Element::SpectralPoint:
            if (stack_.parent() == Element::CustomSpectrum && stack_.in(Element::Object) && m)
                colours_.custom_point(point_wl_, text);
            break;
        case Element::CustomSpectrum:
            if (stack_.parent() == Element::ColorValues && stack_.in(Element::Object) && m &&
                colours_.end_custom(import_)) {
                keys_.push_back(colours_.custom_specification());
                own_grid_.insert(m->spectra[m->spectrum_count() - 1]);
            }
            break;
        case Element::Creator:
            // The software that wrote a file of other software made its readings.
            if (stack_.parent() == Element::FileInformation)
                import_.set_file_software(foreign_software(text));
            break;
        case Element::DeviceIllumination:
            if (in_spec) {
                const int32_t filter = cxf3_filter_from_illumination(trim(text));
                if (filter >= 0)
                    spec_.filter = filter;
            }
            break;
        default:
            break;
        }
    }

    static void read_date(std::string_view text, int32_t& date)
    {
        const CxfDateFields fields = cxf_date_fields(text);
        if (fields.count < 6)
            log_printf("CXF: Date parse error! '%.*s'\n", static_cast<int>(text.size()), text.data());
        cxf_date_utc(fields, date);
    }

    void end_object()
    {
        // An object without a spectrum may still state its colour as L*a*b*.
        if (Measurement* scratch = import_.scratch(); scratch && scratch->spectrum_count() == 0)
            if (colours_.make_colour_only(import_))
                keys_.push_back(colours_.lab_specification());
        const MeasurementKind kind = standard_ ? MeasurementKind::Standard : MeasurementKind::Sample;
        Measurement* m = import_.finish(kind, standard_ ? nullptr : run_standard_);
        if (!m)
            return;
        if (standard_)
            run_standard_ = m;
        // A spectrum whose specification was read already takes it now; the others wait for it.
        for (size_t i = 0; i < keys_.size() && i < static_cast<size_t>(m->spectrum_count()); ++i) {
            SpectrumRecord* s = m->spectra[i];
            if (const auto known = specs_.find(keys_[i]); known != specs_.end())
                apply(known->second, *s, *m);
            else
                waiting_.emplace(keys_[i], Waiting{s, m});
        }
        keys_.clear();
    }

    void end_specification()
    {
        const auto [first, last] = waiting_.equal_range(spec_.id);
        for (auto it = first; it != last; ++it)
            apply(spec_, *it->second.record, *it->second.owner);
        waiting_.erase(first, last);
        specs_.insert_or_assign(spec_.id, spec_);
    }

    void apply(const Specification& spec, SpectrumRecord& s, Measurement& m)
    {
        s.spectrum_type = TT_SPECTRUM_REFLECTANCE;
        s.geometry = spec.geometry;
        s.angle = spec.angle;
        s.filter = spec.filter;
        copy_bytes_to_field(s.geometry_text, spec.geometry_text);
        // A colour-only record takes the illuminant and observer of its colour, and a custom
        // spectrum keeps the grid its wavelengths gave; neither takes the ColorSpecification's range.
        const bool colour_only = stated_colour(s).has_value();
        if (colour_only)
            cxf3_state_conditions(s, spec.illuminant, spec.observer);
        // Only the first specification met by a measurement sets its instrument and grid.
        if (!described_.insert(&m).second)
            return;
        if (!spec.manufacturer.empty())
            copy_utf8_to_field(m.manufacturer, spec.manufacturer);
        if (!spec.model.empty())
            copy_utf8_to_field(m.model, spec.model);
        if (!spec.serial_number.empty())
            copy_bytes_to_field(m.serial_number, spec.serial_number);
        if (spec.method != TristimulusMethod::Unstated)
            import_.set_stated_method(m, spec.method);
        if (!colour_only && !own_grid_.contains(&s))
            set_grid_from_range(spec, m, stored_points(s));
    }

    static void set_grid_from_range(const Specification& spec, Measurement& m, int points)
    {
        if (spec.increment <= 0) {
            log_printf("CxF: specification '%s' has the increment %d, the grid of '%s' is kept\n", spec.id.c_str(),
                       spec.increment, utf16_to_utf8(name_view(m.header.name)).c_str());
            return;
        }
        const int64_t last = spec.start_wl + int64_t{std::max(points, 1) - 1} * spec.increment;
        const WavelengthGrid grid{.first = spec.start_wl,
                                  .last = static_cast<int32_t>(std::clamp<int64_t>(last, INT32_MIN, INT32_MAX)),
                                  .step = spec.increment};
        if (grid == grid_of(m))
            return;
        set_grid(m, grid);
        // The spline slopes are per nanometre of the old step.
        for (int i = 0; i < std::clamp(m.spectrum_count(), 0, kMaxSpectra); ++i)
            spectrum_refresh_spline(*m.spectra[i]);
    }

    CxfImport& import_;
    ElementStack<Element, static_cast<size_t>(Element::Count)> stack_;
    ElementText text_;
    NumberWords words_;
    Measurement* run_standard_ = nullptr;  // the last standard of the ObjectCollection
    bool standard_ = false;                // the Object being read is a standard
    std::string key_;                      // ColorSpecification named by the spectrum being read
    std::vector<std::string> keys_;        // by scratch spectrum
    std::unordered_multimap<std::string, Waiting> waiting_;
    std::unordered_set<const Measurement*> described_;
    std::unordered_map<std::string, Specification> specs_;  // read so far, by Id
    Specification spec_;
    Cxf3ObjectColours colours_;                       // of the Object being read
    std::string point_wl_;                            // WL of the SpectralPoint being read
    std::unordered_set<const SpectrumRecord*> own_grid_;  // custom spectra, on their own grid
};

} // namespace

std::unique_ptr<CxfLayout> make_cxf3_layout(CxfImport& import)
{
    return std::make_unique<Cxf3Layout>(import);
}
