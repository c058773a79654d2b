// The CxF version 2 layout as the program writes it: groups (StandardAndMeasurement) of a standard
// and its samples, palettes of colours, spectral colour spaces of ReflectancePoint values with
// their conditions, colours given as CIELab without a spectrum, tolerances, custom attributes and
// recipes.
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
#include "recipe/colorant_db.h"

#include <string>
#include <unordered_map>

namespace {

// The elements the version 2 layout acts on, plus Unknown for every other name. Count sizes the
// element stack, so a new element must go before Count and also needs an entry in element_of.
enum class Element : uint8_t {
    Unknown,
    StandardAndMeasurement, Standard, Measurement, Palette, ColorSet, Color,
    Device, Manufacturer, Model, SerialNumber,
    Tolerance, FunctionGeneric, Name, Limits, HighTolerance, LowTolerance,
    CollectionColorSpaceSpecification, ColorSpaceSpectral, ColorSpaceSpecificationSpectrumSpectral,
    Spectrum, DeviceFilter, GeometryChoice, SphereGeometry, Angle, AngleStr, UnknownGeometry,
    ReflectancePoint, ChangeHistory,
    ColorSpaceCIELab, ColorSpaceSpecificationSpectrumTristimulus, Illuminant, FieldOfView, LabL, LabA, LabB,
    CustomAttribute, ValueChoice, DoubleValue, IntegerValue, StringValue,
    ColorSpaceRecipe, BaseElement, ColorantElement, Base, Colorant, PartNumber, Density, Concentration,
    Contribution, Header, Creator, CreatorVersion,
    Count
};

// The map is built on the first call and then shared. Lookup is exact and case-sensitive. The
// one-letter names "L", "A" and "B" stand for the CIELab components, so a child named "A" under
// any other parent also maps to LabA; end_element then ignores it because the parent does not
// match.
Element element_of(std::string_view name)
{
    static const std::unordered_map<std::string_view, Element> kElements = {
        {"StandardAndMeasurement", Element::StandardAndMeasurement},
        {"Standard", Element::Standard},
        {"Measurement", Element::Measurement},
        {"Palette", Element::Palette},
        {"ColorSet", Element::ColorSet},
        {"Color", Element::Color},
        {"Device", Element::Device},
        {"Manufacturer", Element::Manufacturer},
        {"Model", Element::Model},
        {"SerialNumber", Element::SerialNumber},
        {"Tolerance", Element::Tolerance},
        {"FunctionGeneric", Element::FunctionGeneric},
        {"Name", Element::Name},
        {"Limits", Element::Limits},
        {"HighTolerance", Element::HighTolerance},
        {"LowTolerance", Element::LowTolerance},
        {"CollectionColorSpaceSpecification", Element::CollectionColorSpaceSpecification},
        {"ColorSpaceSpectral", Element::ColorSpaceSpectral},
        {"ColorSpaceSpecificationSpectrumSpectral", Element::ColorSpaceSpecificationSpectrumSpectral},
        {"Spectrum", Element::Spectrum},
        {"DeviceFilter", Element::DeviceFilter},
        {"GeometryChoice", Element::GeometryChoice},
        {"SphereGeometry", Element::SphereGeometry},
        {"Angle", Element::Angle},
        {"AngleStr", Element::AngleStr},
        {"UnknownGeometry", Element::UnknownGeometry},
        {"ReflectancePoint", Element::ReflectancePoint},
        {"ChangeHistory", Element::ChangeHistory},
        {"ColorSpaceCIELab", Element::ColorSpaceCIELab},
        {"ColorSpaceSpecificationSpectrumTristimulus", Element::ColorSpaceSpecificationSpectrumTristimulus},
        {"Illuminant", Element::Illuminant},
        {"FieldOfView", Element::FieldOfView},
        {"L", Element::LabL},
        {"A", Element::LabA},
        {"B", Element::LabB},
        {"CustomAttribute", Element::CustomAttribute},
        {"ValueChoice", Element::ValueChoice},
        {"DoubleValue", Element::DoubleValue},
        {"IntegerValue", Element::IntegerValue},
        {"StringValue", Element::StringValue},
        {"ColorSpaceRecipe", Element::ColorSpaceRecipe},
        {"BaseElement", Element::BaseElement},
        {"ColorantElement", Element::ColorantElement},
        {"Base", Element::Base},
        {"Colorant", Element::Colorant},
        {"PartNumber", Element::PartNumber},
        {"Density", Element::Density},
        {"Concentration", Element::Concentration},
        {"Contribution", Element::Contribution},
        {"Header", Element::Header},
        {"Creator", Element::Creator},
        {"CreatorVersion", Element::CreatorVersion},
    };
    const auto it = kElements.find(name);
    return it == kElements.end() ? Element::Unknown : it->second;
}

// start and end hand this flag to the text collector, so character data is kept only for these
// leaf elements. Text inside containers such as Color or Tolerance is not collected, and
// end_element then gets whatever view the collector holds.
bool text_used(Element e)
{
    switch (e) {
    case Element::Manufacturer: case Element::Model: case Element::SerialNumber: case Element::Name:
    case Element::HighTolerance: case Element::LowTolerance: case Element::Spectrum: case Element::DeviceFilter:
    case Element::SphereGeometry: case Element::Angle: case Element::AngleStr: case Element::UnknownGeometry:
    case Element::ReflectancePoint: case Element::ChangeHistory: case Element::DoubleValue:
    case Element::IntegerValue: case Element::PartNumber: case Element::Density: case Element::Concentration:
    case Element::Contribution: case Element::Illuminant: case Element::FieldOfView: case Element::LabL:
    case Element::LabA: case Element::LabB: case Element::StringValue: case Element::Creator:
    case Element::CreatorVersion:
        return true;
    default:
        return false;
    }
}

// The name of the group that carries only the colorants database. database_group compares it
// against a measurement's name in UTF-16.
constexpr std::u16string_view kDatabaseName = u"Colorants Database";

std::string name_utf8(const NodeHeader& h)
{
    return utf16_to_utf8(name_view(h.name));
}

// Which creation date the next ChangeHistory sets.
enum class DateTarget { None, Measurement, Spectrum, Recipe, Lab };

// A version 2 colour space states its conditions inside itself, not under a key: this stands for
// the key of a colour's CIELab colour space.
constexpr std::string_view kLabSpecification = "ColorSpaceSpecificationSpectrumTristimulus";

// The text of a version 2 condition without its prefix and suffix: "Illuminant_D65" gives "D65",
// "FieldOfView_10_Degree" gives "10".
std::string_view condition_text(std::string_view text, std::string_view prefix, std::string_view suffix = {})
{
    // The prefix and suffix are removed only when they match exactly. "D65" without "Illuminant_"
    // stays "D65", and "FieldOfView_10_Degree" first becomes "10_Degree" and then "10". The
    // returned view points into `text`, so it must not outlive the caller's string.
    text = trim(text);
    if (text.substr(0, prefix.size()) == prefix)
        text.remove_prefix(prefix.size());
    if (!suffix.empty() && text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix)
        text.remove_suffix(suffix.size());
    return text;
}

// Where the limits of the tolerance being read go.
enum class Limit { None, DeltaE, DeltaL, DeltaA, DeltaB, DeltaC, DeltaH, PointX, PointY };

// high_ and low_ each hold one of these. For a point tolerance "xyN", HighTolerance fills x and
// LowTolerance fills y of point N − 1. For the delta limits only high_ has a target, so
// LowTolerance is ignored.
struct ToleranceTarget {
    Limit limit = Limit::None;
    int point = 0;  // 0..3 for the tolerance points
};

class Cxf2Layout : public CxfLayout {
public:
    // Keeps a reference to the importer, which must outlive the layout. Every record is created
    // and finished through it.
    explicit Cxf2Layout(CxfImport& import) : import_(import) {}

    // Drops any measurement still being read and clears the state that carries across elements, so
    // that a second document does not start inside the first one's group, colour or recipe.
    void reset() override
    {
        import_.discard();
        stack_.clear();
        text_.clear();
        group_standard_ = nullptr;
        date_target_ = DateTarget::None;
        high_ = low_ = {};
        colorant_open_ = Element::Unknown;
        slot_ = false;
        device_seen_ = false;
        colours_.clear();
        lab_ = LabSpace{};
        creator_.clear();
        creator_version_.clear();
    }

    // The switch looks at the stack before this element is pushed. Inside it, in() and parent()
    // therefore see only the ancestors: parent() == Color means the element sits directly under a
    // Color.
    void start(std::string_view name, XmlAttributes attributes) override
    {
        const Element e = element_of(name);
        text_.start(text_used(e));
        switch (e) {
        // A new group forgets the previous group's standard, so its samples cannot be attached to
        // the wrong standard.
        case Element::StandardAndMeasurement:
            group_standard_ = nullptr;
            break;
        case Element::Standard:
        case Element::Measurement:
            // A Standard or Measurement starts a record only inside a group. In a palette, each
            // Color starts its own record instead.
            if (stack_.in(Element::StandardAndMeasurement))
                begin_measurement();
            break;
        case Element::Color:
            if (stack_.in(Element::ColorSet))
                begin_measurement();
            // A Color under a group's Standard or Measurement fills the record that element began.
            // Its ColorName and Comments attributes name that record.
            if ((stack_.in(Element::ColorSet) || stack_.in(Element::Standard) || stack_.in(Element::Measurement)) &&
                import_.scratch()) {
                Measurement& m = *import_.scratch();
                if (const char* v = attributes.find("ColorName"))
                    copy_utf8_to_field(m.header.name, v);
                if (const char* v = attributes.find("Comments"))
                    copy_utf8_to_field(m.comment, v);
                // A ChangeHistory met next, directly in the colour, dates the measurement.
                date_target_ = DateTarget::Measurement;
            }
            break;
        case Element::Device:
            device_seen_ = true;
            break;
        case Element::ColorSpaceSpectral:
            // When the importer refuses the spectrum, neither the name nor the dating target is
            // set here. The later handlers also stay idle, because they check import_.spectrum().
            if (stack_.in(Element::Color) && import_.begin_spectrum()) {
                if (const char* v = attributes.find("Name"))
                    copy_utf8_to_field(import_.spectrum()->header.name, v);
                date_target_ = DateTarget::Spectrum;
                // Each spectrum has its own conditions: one without a condition element has the
                // defaults, not the previous spectrum's.
                pending_ = Conditions{};
            }
            break;
        case Element::ColorSpaceCIELab:
            // Only a CIELab space directly under the colour is taken. The first one opens lab_ and
            // states the colour. Later ones only stop their dates from landing anywhere.
            if (stack_.parent() == Element::Color && import_.scratch()) {
                // The first CIELab of a colour states it; the CIELab written after each spectrum
                // carries that spectrum's date, which is not the measurement's.
                date_target_ = DateTarget::None;
                if (!lab_.seen) {
                    lab_.seen = lab_.open = true;
                    lab_.name = attributes.get("Name");
                    colours_.lab_start(kLabSpecification);
                    date_target_ = DateTarget::Lab;
                }
            }
            break;
        case Element::Spectrum:
            // Kept until the Spectrum element's text ends, because cxf2_spectrum_type needs both
            // the text and this attribute.
            custom_type_name_ = attributes.get("CustomTypeName");
            break;
        case Element::DeviceFilter:
            // Kept for the DeviceFilter end in the same way: cxf2_filter_code reads the text
            // together with this number.
            custom_or_partial_ = cxf_int(attributes.get("CustomOrPartial"));
            break;
        case Element::ReflectancePoint:
            if (stack_.in(Element::ColorSpaceSpectral) && import_.spectrum())
                import_.widen_grid(cxf_int(attributes.get("Wavelength")));
            break;
        case Element::CustomAttribute:
            attribute_name_.clear();
            break;
        case Element::ColorSpaceRecipe:
            if (stack_.in(Element::Color) && import_.begin_recipe())
                begin_recipe(attributes);
            break;
        case Element::BaseElement:
        case Element::ColorantElement:
            // Reserves the recipe's next component slot. The Base or Colorant inside it and its
            // Contribution fill the slot.
            begin_component();
            break;
        case Element::Base:
        case Element::Colorant:
            if (stack_.in(Element::ColorSpaceRecipe) && import_.recipe()) {
                // A colorant whose file gives no Density or Concentration keeps 1.0 and 100.0.
                colorant_ = Colorant{};
                colorant_.density = 1.0;
                colorant_.concentration = 100.0;
                // Records which element opened the colorant, so only the matching end stages it
                // and a nested Base or Colorant cannot close it.
                colorant_open_ = e;
            }
            break;
        case Element::Unknown:
            // Colour spaces not read are named when the colour has nothing else to give.
            if (stack_.parent() == Element::Color && name.substr(0, 10) == "ColorSpace" && import_.scratch())
                colours_.other_space(name);
            break;
        default:
            break;
        }
        stack_.push(e);
    }

    void end(std::string_view) override
    {
        // The element comes from the stack, not from the name argument. Popping first lets in()
        // and parent() in end_element see the same ancestors that start saw. Unknown elements get
        // no end handling.
        const Element e = stack_.top();
        stack_.pop();
        if (e != Element::Unknown)
            end_element(e, text_.view());
        // The text is ended only after end_element, so the view handed to it is still valid while
        // it runs.
        text_.end(text_used(e));
    }

    void text(std::string_view chars) override { text_.append(chars); }

private:
    // The measuring conditions read for one spectrum or one CIELab space. The zeros are the
    // defaults a record keeps when the file states nothing.
    struct Conditions {
        int32_t type = 0;
        int32_t filter = 0;
        int32_t geometry = 0;
        double angle = 0.0;
        std::string geometry_text;
    };

    // The first CIELab colour space of the colour being read, which gives a colour without
    // spectra its record.
    struct LabSpace {
        bool seen = false;  // met in this colour
        bool open = false;  // being read
        std::string name;
        // Set only when a ChangeHistory wrote `created`, so end_colour does not overwrite a
        // record's date with 0.
        bool dated = false;
        int32_t created = 0;
        Conditions conditions;
        std::string illuminant, field_of_view;
    };

    // Starts the importer's record and clears everything that belonged to the previous
    // measurement: tolerance targets, dating, device flag and CIELab state.
    void begin_measurement()
    {
        import_.begin();
        high_ = low_ = {};
        date_target_ = DateTarget::None;
        device_seen_ = false;
        colours_.clear();
        lab_ = LabSpace{};
    }

    // The group the writer puts first to carry the colorants database: a standard named
    // "Colorants Database" without instrument or spectra. Only its colorants are read.
    bool database_group(const Measurement& m) const
    {
        return !device_seen_ && m.spectrum_count() == 0 && name_view(m.header.name) == kDatabaseName;
    }

    // Copies the recipe's attributes and then lets ChangeHistory date the recipe.
    void begin_recipe(XmlAttributes attributes)
    {
        Recipe& r = *import_.recipe();
        if (const char* v = attributes.find("Name"))
            copy_utf8_to_field(r.header.name, v);
        if (const char* v = attributes.find("Comments"))
            copy_utf8_to_field(r.comment, v);
        if (const char* v = attributes.find("Substrate")) {
            char16_t wide[kNameCapacity];
            copy_utf8_to_field(wide, v);
            // The Substrate names a spectrum. The name is converted into a fixed UTF-16 field and
            // looked up now, so it can only match spectra the importer already holds at this
            // point.
            r.substrate = import_.spectrum_named(name_view(wide));
        }
        if (const char* v = attributes.find("dE"))
            r.delta_e = cxf_double(v);
        date_target_ = DateTarget::Recipe;
        slot_ = false;
    }

    // A slot is reserved only inside a recipe that has room left. While the component is being
    // read, components[component_count] is that slot; the count is raised only when BaseElement or
    // ColorantElement ends.
    void begin_component()
    {
        slot_ = false;
        Recipe* r = import_.recipe();
        if (!r || !stack_.in(Element::ColorSpaceRecipe))
            return;
        // Beyond kMaxComponents, slot_ stays false. The colorant is still staged, but no
        // Contribution or colorant pointer is stored for it.
        if (r->component_count >= kMaxComponents) {
            log_printf("CxF: recipe '%s' of '%s' holds %d colorants already, one more dropped\n",
                       name_utf8(r->header).c_str(), import_.measurement_name().c_str(), kMaxComponents);
            return;
        }
        // Clears the slot, which may hold data from an earlier recipe.
        r->components[r->component_count] = RecipeComponent{nullptr, 0.0};
        slot_ = true;
    }

    void end_element(Element e, std::string_view text)
    {
        // Both are fetched once, before the switch. They may be null, and most cases check that
        // before use.
        Measurement* m = import_.scratch();
        SpectrumRecord* s = import_.spectrum();
        switch (e) {
        case Element::StandardAndMeasurement:
            group_standard_ = nullptr;
            break;
        case Element::Standard:
            // The database carrier is thrown away. Any other standard is finished without a
            // parent, and its pointer becomes the parent of the group's following samples. When
            // finish gives nothing, group_standard_ keeps its previous value, which is null since
            // the group began.
            if (stack_.in(Element::StandardAndMeasurement) && m) {
                if (database_group(*m))
                    import_.discard();
                else if (Measurement* standard = import_.finish(MeasurementKind::Standard, nullptr))
                    group_standard_ = standard;
                date_target_ = DateTarget::None;
            }
            break;
        case Element::Measurement:
            if (stack_.in(Element::StandardAndMeasurement) && m) {
                // Samples are attached to group_standard_, which is null when the group's standard
                // was dropped or came later.
                import_.finish(MeasurementKind::Sample, group_standard_);
                date_target_ = DateTarget::None;
            }
            break;
        case Element::Color:
            // end_colour runs before finish so that a colour-only record is already in the
            // measurement when a palette colour is finished.
            if ((stack_.in(Element::ColorSet) || stack_.in(Element::Standard) || stack_.in(Element::Measurement)) && m)
                end_colour(*m);
            if (stack_.in(Element::ColorSet) && m)
                import_.finish(MeasurementKind::Sample, group_standard_);
            date_target_ = DateTarget::None;
            break;
        case Element::Manufacturer:
            // Under Device the text names the instrument. Inside an open Base or Colorant it names
            // the colorant's maker.
            if (stack_.parent() == Element::Device && m)
                copy_utf8_to_field(m->manufacturer, text);
            else if (in_colorant())
                copy_utf8_to_field(colorant_.manufacturer, text);
            break;
        case Element::Model:
            if (stack_.parent() == Element::Device && m)
                copy_utf8_to_field(m->model, text);
            break;
        case Element::SerialNumber:
            if (stack_.parent() == Element::Device && m)
                copy_bytes_to_field(m->serial_number, text);
            break;
        case Element::Name:
            end_name(text);
            break;
        case Element::HighTolerance:
        case Element::LowTolerance:
            // Which field receives the value depends on the Name read earlier in the same
            // tolerance function, through set_tolerance_targets. A limit without a known name
            // finds no target and is dropped.
            if (stack_.in(Element::Tolerance))
                if (double* limit = target(e == Element::HighTolerance ? high_ : low_))
                    *limit = cxf_double(text);
            break;
        case Element::ColorSpaceSpectral:
            if (stack_.in(Element::Color) && s) {
                // The conditions are copied only at the spectrum's end, because their elements may
                // come after the reflectance points.
                s->spectrum_type = pending_.type;
                s->filter = pending_.filter;
                s->geometry = pending_.geometry;
                s->angle = pending_.angle;
                copy_bytes_to_field(s->geometry_text, pending_.geometry_text);
                // The number of values is read before end_spectrum closes the spectrum. When
                // closing succeeds, the grid step is derived from the wavelength range and that
                // count.
                const int values = import_.values_seen();
                if (import_.end_spectrum())
                    import_.step_from_range(values);
                // After a spectrum, a ChangeHistory in the colour dates the measurement again.
                date_target_ = DateTarget::Measurement;
            }
            break;
        case Element::Spectrum:
            if (Conditions* c = conditions()) {
                // A negative code means the text was not recognised. The condition then keeps its
                // value, which is the default 0 for a spectrum just begun.
                const int32_t type = cxf2_spectrum_type(trim(text), custom_type_name_);
                if (type >= 0)
                    c->type = type;
            }
            break;
        case Element::DeviceFilter:
            if (Conditions* c = conditions()) {
                const int32_t filter = cxf2_filter_code(trim(text), custom_or_partial_);
                if (filter >= 0)
                    c->filter = filter;
            }
            break;
        case Element::SphereGeometry:
            if (Conditions* c = conditions(); c && stack_.in(Element::GeometryChoice)) {
                const int32_t geometry = cxf2_sphere_geometry(trim(text));
                if (geometry >= 0)
                    c->geometry = geometry;
            }
            break;
        case Element::Angle:
            if (Conditions* c = conditions(); c && stack_.in(Element::GeometryChoice)) {
                // Angle sets both the geometry kind and its angle. AngleStr below sets only the
                // text and leaves the kind as it was. UnknownGeometry sets the text and marks the
                // geometry as text.
                c->geometry = TT_GEOMETRY_ANGLE;
                c->angle = cxf_double(text);
            }
            break;
        case Element::AngleStr:
            if (Conditions* c = conditions(); c && stack_.in(Element::GeometryChoice))
                c->geometry_text.assign(text);
            break;
        case Element::UnknownGeometry:
            if (Conditions* c = conditions(); c && stack_.in(Element::GeometryChoice)) {
                c->geometry_text.assign(text);
                c->geometry = TT_GEOMETRY_TEXT;
            }
            break;
        case Element::ColorSpaceCIELab:
            // Closing any CIELab directly under the colour closes lab_, and ChangeHistory goes
            // back to dating the measurement.
            if (stack_.parent() == Element::Color && m) {
                lab_.open = false;
                date_target_ = DateTarget::Measurement;
            }
            break;
        case Element::Illuminant:
            // Illuminant and field of view are kept as raw text and are reduced to their names
            // only in end_colour.
            if (lab_.open && stack_.in(Element::ColorSpaceSpecificationSpectrumTristimulus))
                lab_.illuminant.assign(text);
            break;
        case Element::FieldOfView:
            if (lab_.open && stack_.in(Element::ColorSpaceSpecificationSpectrumTristimulus))
                lab_.field_of_view.assign(text);
            break;
        case Element::LabL:
        case Element::LabA:
        case Element::LabB:
            // Only components directly under the open first CIELab count. Each component is passed
            // to colours_ with its letter.
            if (lab_.open && stack_.parent() == Element::ColorSpaceCIELab)
                colours_.lab_component(e == Element::LabL ? 'L' : e == Element::LabA ? 'A' : 'B', text);
            break;
        case Element::ReflectancePoint:
            if (stack_.in(Element::ColorSpaceSpectral) && s)
                import_.add_value(cxf_double(text));
            break;
        case Element::ChangeHistory:
            // The target depends on the element last opened. lab_.dated is set only when the date
            // went into lab_.created, which end_colour later copies.
            if (int32_t* date = date_field()) {
                read_date(text, *date);
                lab_.dated = lab_.dated || date == &lab_.created;
            }
            break;
        case Element::DoubleValue:
        case Element::IntegerValue:
            // The value belongs to the CustomAttribute's Name, read earlier into attribute_name_.
            // That is why a Name must come before its value.
            if (stack_.in(Element::CustomAttribute))
                apply_attribute(e == Element::DoubleValue, text);
            break;
        case Element::StringValue:
            // The instrument texts of a colour; other text attributes have no field.
            if (stack_.in(Element::CustomAttribute) && m &&
                stack_.innermost({Element::Color, Element::ColorSpaceSpectral, Element::Base, Element::Colorant}) ==
                    Element::Color)
                read_instrument_text(attribute_name_, text, *m);
            break;
        case Element::Creator:
            if (stack_.parent() == Element::Header)
                creator_.assign(text);
            break;
        case Element::CreatorVersion:
            if (stack_.parent() == Element::Header)
                creator_version_.assign(text);
            break;
        case Element::Header:
            // The software that wrote a file of other software made its readings.
            import_.set_file_software(foreign_software(creator_, creator_version_));
            break;
        case Element::ColorSpaceRecipe:
            // Once the recipe ends, a ChangeHistory in the colour dates the measurement again.
            if (import_.recipe()) {
                import_.end_recipe();
                date_target_ = DateTarget::Measurement;
            }
            slot_ = false;
            break;
        case Element::Base:
        case Element::Colorant:
            if (colorant_open_ == e && import_.recipe()) {
                // The first base of a file becomes the database's base only when it has none.
                Colorant* c = import_.stage_colorant(colorant_, e == Element::Base);
                if (slot_)
                    import_.recipe()->components[import_.recipe()->component_count].colorant = c;
            }
            // Cleared on every Base or Colorant end, so text after it no longer reaches colorant_.
            colorant_open_ = Element::Unknown;
            break;
        case Element::PartNumber:
            if (in_colorant())
                copy_utf8_to_field(colorant_.part_number, text);
            break;
        case Element::Density:
            if (in_colorant())
                colorant_.density = cxf_double(text);
            break;
        case Element::Concentration:
            if (in_colorant())
                colorant_.concentration = cxf_double(text);
            break;
        case Element::Contribution:
            if (slot_ && import_.recipe())
                import_.recipe()->components[import_.recipe()->component_count].amount = cxf_double(text);
            break;
        case Element::BaseElement:
        case Element::ColorantElement:
            // Raising the count commits the slot. A component whose slot was never reserved adds
            // nothing.
            if (slot_ && import_.recipe())
                ++import_.recipe()->component_count;
            slot_ = false;
            break;
        default:
            break;
        }
    }

    // The conditions being read: those of a spectrum, or of the colour's first CIELab colour space.
    Conditions* conditions()
    {
        // A spectrum being read takes precedence over the CIELab space. Outside both, conditions
        // have no target and are ignored.
        if (stack_.in(Element::ColorSpaceSpectral) && import_.spectrum())
            return &pending_;
        if (lab_.open && stack_.in(Element::ColorSpaceSpecificationSpectrumTristimulus))
            return &lab_.conditions;
        return nullptr;
    }

    // A colour without spectra may be given as L*a*b*: a colour-only record under the illuminant
    // and field of view stated with it. Beside spectra its CIELab is not needed.
    void end_colour(Measurement& m)
    {
        // A colour with spectra ignores its CIELab. For one without spectra, make_colour_only may
        // produce no record, in which case nothing is set.
        if (m.spectrum_count() == 0)
            if (SpectrumRecord* s = colours_.make_colour_only(import_)) {
                if (!lab_.name.empty())
                    copy_utf8_to_field(s->header.name, lab_.name);
                if (lab_.dated)
                    s->header.created = lab_.created;
                s->spectrum_type = lab_.conditions.type;
                s->filter = lab_.conditions.filter;
                s->geometry = lab_.conditions.geometry;
                s->angle = lab_.conditions.angle;
                copy_bytes_to_field(s->geometry_text, lab_.conditions.geometry_text);
                const std::string_view illuminant = condition_text(lab_.illuminant, "Illuminant_");
                const std::string_view observer = condition_text(lab_.field_of_view, "FieldOfView_", "_Degree");
                // Empty texts are passed on to cxf3_state_conditions unchanged. The log message
                // reports the condition taken as D50, 2°, or both.
                if (illuminant.empty() || observer.empty())
                    log_printf("CxF: the L*a*b* of '%s' states no %s: taken as %s\n", import_.measurement_name().c_str(),
                               illuminant.empty() && observer.empty() ? "illuminant or field of view"
                               : illuminant.empty()                   ? "illuminant"
                                                                      : "field of view",
                               illuminant.empty() && observer.empty() ? "D50/2°" : illuminant.empty() ? "D50" : "2°");
                cxf3_state_conditions(*s, illuminant, observer);
            }
        // Cleared after every colour, with or without spectra, so the next colour does not inherit
        // this one's L*a*b*.
        colours_.clear();
        lab_ = LabSpace{};
    }

    bool in_colorant() const
    {
        // All three must hold: a colorant was opened, it is still an ancestor, and a recipe is
        // being read.
        return colorant_open_ != Element::Unknown && stack_.in(colorant_open_) && import_.recipe();
    }

    void end_name(std::string_view text)
    {
        // A Name's meaning depends on its parent: a tolerance function, a custom attribute, or a
        // colorant.
        switch (stack_.parent()) {
        case Element::FunctionGeneric:
            // Tolerance names are taken only from a Standard's tolerances. A sample's tolerances
            // are ignored.
            if (stack_.in(Element::Tolerance) && stack_.in(Element::Standard) && import_.scratch())
                set_tolerance_targets(text);
            break;
        case Element::CustomAttribute:
            attribute_name_.assign(text);
            break;
        case Element::Base:
        case Element::Colorant:
            if (in_colorant())
                copy_utf8_to_field(colorant_.name, text);
            break;
        default:
            break;
        }
    }

    void set_tolerance_targets(std::string_view name)
    {
        Measurement& m = *import_.scratch();
        // Both targets are cleared first, so a name that is not recognised leaves no target and
        // its limits are ignored.
        high_ = low_ = {};
        // A recognised colour-difference formula is stored on the measurement, and its high limit
        // becomes the ΔE tolerance.
        if (const int32_t formula = cxf2_tolerance_formula(name); formula >= 0) {
            m.tolerance_formula = formula;
            high_.limit = Limit::DeltaE;
        } else if (name == "dL") {
            high_.limit = Limit::DeltaL;
        } else if (name == "da") {
            high_.limit = Limit::DeltaA;
        } else if (name == "db") {
            high_.limit = Limit::DeltaB;
        } else if (name == "dC") {
            high_.limit = Limit::DeltaC;
        } else if (name == "dH") {
            high_.limit = Limit::DeltaH;
        } else if (name.size() == 3 && name.substr(0, 2) == "xy" && name[2] >= '1' && name[2] <= '4') {
            high_ = {Limit::PointX, name[2] - '1'};
            low_ = {Limit::PointY, name[2] - '1'};
        }
    }

    // The tolerances are indexed 0 to 5 in the order ΔE, ΔL, Δa, Δb, ΔC, ΔH. The points hold x in
    // column 0 and y in column 1.
    double* target(const ToleranceTarget& t)
    {
        Measurement* m = import_.scratch();
        if (!m)
            return nullptr;
        switch (t.limit) {
        case Limit::None: return nullptr;
        case Limit::DeltaE: return &m->tolerances[0];
        case Limit::DeltaL: return &m->tolerances[1];
        case Limit::DeltaA: return &m->tolerances[2];
        case Limit::DeltaB: return &m->tolerances[3];
        case Limit::DeltaC: return &m->tolerances[4];
        case Limit::DeltaH: return &m->tolerances[5];
        case Limit::PointX: return &m->tolerance_points[t.point][0];
        case Limit::PointY: return &m->tolerance_points[t.point][1];
        }
        return nullptr;
    }

    // Returns null when nothing is to be dated or the target's record is not open, so a
    // ChangeHistory is then ignored.
    int32_t* date_field()
    {
        switch (date_target_) {
        case DateTarget::None: return nullptr;
        case DateTarget::Measurement: return import_.scratch() ? &import_.scratch()->header.created : nullptr;
        case DateTarget::Spectrum: return import_.spectrum() ? &import_.spectrum()->header.created : nullptr;
        case DateTarget::Recipe: return import_.recipe() ? &import_.recipe()->header.created : nullptr;
        case DateTarget::Lab: return lab_.open ? &lab_.created : nullptr;
        }
        return nullptr;
    }

    // A date with fewer than six fields or no time zone is logged, but it is still converted with
    // whatever fields were read.
    static void read_date(std::string_view text, int32_t& date)
    {
        const CxfDateFields fields = cxf_date_fields(text);
        if (fields.count < 6 || !fields.zone)
            log_printf("CxF: Date parse error!\n");
        cxf_date_utc(fields, date);
    }

    // The innermost of the four owners decides where an attribute goes. A colour takes only
    // doubles. A spectrum takes doubles, plus the integers Nmeas and Profiled. A colorant takes
    // Price as a double and Disabled as an integer.
    void apply_attribute(bool is_double, std::string_view text)
    {
        const std::string_view name = attribute_name_;
        switch (stack_.innermost({Element::Color, Element::ColorSpaceSpectral, Element::Base, Element::Colorant})) {
        case Element::Color:
            if (Measurement* m = import_.scratch(); m && is_double)
                color_attribute(*m, name, cxf_double(text));
            break;
        case Element::ColorSpaceSpectral:
            if (SpectrumRecord* s = import_.spectrum()) {
                if (is_double)
                    spectral_attribute(*s, name, cxf_double(text));
                else if (name == "Nmeas")
                    s->reading_count = cxf_int(text);
                else if (name == "Profiled")
                    s->profiled = cxf_int(text);
            }
            break;
        case Element::Base:
        case Element::Colorant:
            if (in_colorant()) {
                if (is_double && name == "Price")
                    colorant_.price = cxf_double(text);
                else if (!is_double && name == "Disabled")
                    colorant_.disabled = cxf_int(text);
            }
            break;
        default:
            break;
        }
    }

    static void color_attribute(Measurement& m, std::string_view name, double value)
    {
        // "GSValue" must be followed by a digit. For "GSValue3" the index is 3: custom_values[3]
        // is set and the count rises to at least 4. An index of kMaxCustomValues or more is
        // dropped. With that exact comment, the first value also gives the thickness.
        constexpr std::string_view kGs = "GSValue";
        if (name.substr(0, kGs.size()) == kGs && name.size() > kGs.size() && name[kGs.size()] >= '0' &&
            name[kGs.size()] <= '9') {
            const int32_t n = cxf_int(name.substr(kGs.size()));
            if (n >= kMaxCustomValues)
                return;
            m.custom_values[n] = value;
            m.custom_value_count = std::max(m.custom_value_count, n + 1);
            if (n == 0 && name_view(m.comment, kCommentCapacity) == u"VUZ-smp")
                m.thickness = value;
        } else if (name == "Thickness") {
            m.thickness = value;
        } else {
            // Any other name is offered to the tolerance factors. The set is written back only
            // when the name was recognised.
            ToleranceSet set = tolerance_set(m);
            if (cxf2_apply_factor_attribute(name, value, set))
                set_tolerance_set(m, set);
        }
    }

    static void spectral_attribute(SpectrumRecord& s, std::string_view name, double value)
    {
        // The statistics are indexed as follows: 0 dEab, 1 dEcmc, 2 MCDM, 3 MCDMEcmc, 4 sEab, 5
        // sEcmc.
        if (name == "MCDM" || name == "MCDMEab") {
            s.reading_statistics[2] = value;
        } else if (name == "MCDMEcmc") {
            s.reading_statistics[3] = value;
        } else if (name == "sEab") {
            s.reading_statistics[4] = value;
        } else if (name == "sEcmc") {
            s.reading_statistics[5] = value;
        } else if (name == "dEab" || name == "dEcmc") {
            s.reading_statistics[name == "dEab" ? 0 : 1] = value;
            if (s.reading_count == 0)
                s.reading_count = -1;  // statistics present without a count
        } else if (name == "Temp") {
            s.temperature = value;
        } else if (name == "Humi") {
            s.humidity = value;
        } else if (name == "Gloss") {
            s.gloss = value;
        } else if (name == "Aperture") {
            // For example, 6.5 mm is stored as 65 tenths.
            s.aperture = cxf_round(value * 10.0);  // the file holds millimetres
        } else if (name == "corr_L") {
            s.correction[0] = value;
        } else if (name == "corr_a") {
            s.correction[1] = value;
        } else if (name == "corr_b") {
            s.correction[2] = value;
        }
    }

    // Every record is created, filled and finished through this importer.
    CxfImport& import_;
    // Holds the open elements. It is sized by Count, with one entry per Element value.
    ElementStack<Element, static_cast<size_t>(Element::Count)> stack_;
    ElementText text_;
    // The standard of the current group, used as the parent of its samples. It is cleared at each
    // group's start and end.
    Measurement* group_standard_ = nullptr;
    DateTarget date_target_ = DateTarget::None;
    // The conditions of the spectrum being read. They are reset when the spectrum begins and
    // copied into it when it ends.
    Conditions pending_;
    std::string custom_type_name_;
    int32_t custom_or_partial_ = 0;
    std::string attribute_name_;
    ToleranceTarget high_, low_;
    // The colorant being read. It is staged when its Base or Colorant ends.
    Colorant colorant_{};
    Element colorant_open_ = Element::Unknown;
    bool slot_ = false;  // the recipe's next component is being read
    bool device_seen_ = false;  // the measurement being read names its instrument
    Cxf3ObjectColours colours_;  // L*a*b* and colour spaces not read of the colour being read
    LabSpace lab_;
    std::string creator_, creator_version_;  // of the file's Header
};

} // namespace

// The caller owns the returned layout, and `import` must outlive it.
std::unique_ptr<CxfLayout> make_cxf2_layout(CxfImport& import)
{
    return std::make_unique<Cxf2Layout>(import);
}
