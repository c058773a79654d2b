/*
 * Builds a CxF version 2 XML document as text from collections of measurements, and can save it to
 * a path. cxf2_document asks cxf_select for the groups in version-2 order, then a short-lived
 * Cxf2Document appends the preamble, an optional colorants-database group and one
 * StandardAndMeasurement per selected group. Each measurement writes its device, its tolerances if
 * it is a standard, and a Color holding custom attributes, spectral or CIELab blocks and recipes.
 * Along the way, the header of each node that is written out is appended to the document's written
 * list in output order. Cxf2Document keeps references into the CxfDocumentText, so it must not
 * outlive it.
 */
#include "exchange/cxf2_writer.h"

#include "exchange/cxf_tolerance.h"

#include "base/fixed_text.h"
#include "collections/collections.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "colour/stated_conditions.h"
#include "exchange/cxf_date.h"
#include "exchange/cxf_text.h"
#include "exchange/cxf_tolerance.h"
#include "exchange/cxf_vocabulary.h"
#include "exchange/cxf_writing.h"
#include "exchange/instrument_texts.h"
#include "exchange/software_identity.h"
#include "measure/grid.h"
#include "recipe/colorant_db.h"

#include <algorithm>
#include <cmath>

namespace {

// Used to drop optional values that are effectively zero; a NaN input gives false because any
// comparison with NaN fails, so callers test NaN separately where it matters.
bool near_zero(double v)
{
    return std::fabs(v) <= kNearZero;
}

// Appends to the text and written list of one CxfDocumentText; every element is emitted in
// document order with hard-coded indentation, so nesting depends on the order of calls in write.
class Cxf2Document {
public:
    // The colorant database is fetched once here; when it is null, neither the database group nor
    // any recipe is written.
    Cxf2Document(const CxfWriteOptions& options, CxfDocumentText& doc)
        : options_(options), out_(doc.text), written_(doc.written), db_(colorant_db())
    {
    }

    void write(std::string_view file_name, const CxfSelection& selection)
    {
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        out_ += "<CxF xmlns=\"";
        out_ += kCxf2Namespace;
        out_ += "\">\n";
        out_ += "  <Preamble>\n";
        out_ += "    <Header>\n";
        out_ += "      <Creator>";
        out_ += kTintrackName;
        out_ += "</Creator>\n";
        out_ += "      <CreatorVersion>";
        out_ += tintrack_version();
        out_ += "</CreatorVersion>\n";
        // The preamble's ChangeHistory and the one in ColorQualityControl both carry the write
        // time from the options, not any record's creation time.
        change_history(6, options_.now);
        out_ += "      <Purpose>CXF Import/Export</Purpose>\n";
        out_ += "    </Header>\n";
        out_ += "  </Preamble>\n";
        out_ += "  <ColorQualityControl Name=\"";
        // The file name is escaped as 8-bit text, while record names go through the UTF-16
        // escaping of name_view.
        append_escaped_8bit(out_, file_name);
        out_ += "\">\n";
        change_history(4, options_.now);
        // The database group always comes before the selected groups, so its header is the first
        // entry of the written list when present.
        if (db_)
            database_group();
        for (const CxfGroup& group : selection.groups) {
            out_ += "    <StandardAndMeasurement>\n";
            // An empty group still produces an empty StandardAndMeasurement element.
            for (Measurement* m : group)
                measurement(*m);
            out_ += "    </StandardAndMeasurement>\n";
        }
        out_ += "  </ColorQualityControl>\n";
        out_ += "</CxF>\n";
    }

private:
    // Callers pass fixed non-negative depths matching the nesting of the element being written.
    void indent(int n) { out_.append(static_cast<size_t>(n), ' '); }

    void change_history(int n, int64_t utc)
    {
        indent(n);
        out_ += "<ChangeHistory>";
        append_cxf_date(out_, utc, true);
        out_ += "</ChangeHistory>\n";
    }

    // The element name is appended unescaped, so callers pass literal tag names only.
    void element(int n, std::string_view name, std::u16string_view text)
    {
        indent(n);
        out_ += '<';
        out_ += name;
        out_ += '>';
        append_escaped(out_, text);
        out_ += "</";
        out_ += name;
        out_ += ">\n";
    }

    void element_g(int n, std::string_view name, double value)
    {
        indent(n);
        out_ += '<';
        out_ += name;
        out_ += '>';
        append_g(out_, value);
        out_ += "</";
        out_ += name;
        out_ += ">\n";
    }

    // The double is passed by address of the parameter, which lives for the whole call, so the
    // pointer stays valid while the value is written.
    void custom_attribute(int n, std::string_view name, double value) { custom_attribute(n, name, &value, 0); }
    // A null pointer selects the IntegerValue form in the general overload below.
    void custom_attribute(int n, std::string_view name, int32_t value) { custom_attribute(n, name, nullptr, value); }

    // A non-null value selects DoubleValue and the integer is ignored; a null value writes the
    // integer.
    void custom_attribute(int n, std::string_view name, const double* value, int32_t integer)
    {
        custom_attribute_element(n, name, [&] {
            if (value) {
                out_ += "    <DoubleValue>";
                append_g(out_, *value);
                out_ += "</DoubleValue>\n";
            } else {
                out_ += "    <IntegerValue>";
                append_int(out_, integer);
                out_ += "</IntegerValue>\n";
            }
        });
    }

    // A text attribute, written only when the text is there.
    void custom_attribute(int n, std::string_view name, std::string_view bytes)
    {
        if (bytes.empty())
            return;
        custom_attribute_element(n, name, [&] {
            out_ += "    <StringValue>";
            append_escaped_8bit(out_, bytes);
            out_ += "</StringValue>\n";
        });
    }

    // <CustomAttribute> with its name; `value` writes the one value element of its choice.
    template <typename WriteValue>
    void custom_attribute_element(int n, std::string_view name, WriteValue value)
    {
        // Name and ValueChoice sit two spaces deeper than CustomAttribute, and the value lines add
        // four more; for n = 10 the value element starts at column 14.
        indent(n);
        out_ += "<CustomAttribute>\n";
        indent(n);
        out_ += "  <Name>";
        out_ += name;
        out_ += "</Name>\n";
        indent(n);
        out_ += "  <ValueChoice>\n";
        indent(n);
        value();
        indent(n);
        out_ += "  </ValueChoice>\n";
        indent(n);
        out_ += "</CustomAttribute>\n";
    }

    // Writes the whole colorant database as a Standard whose recipe lists every colorant with
    // contribution 0, ending by recording the database header as written.
    void database_group()
    {
        out_ += "    <StandardAndMeasurement>\n";
        out_ += "      <Standard>\n";
        out_ += "        <Color ColorName=\"Colorants Database\">\n";
        change_history(10, options_.now);
        out_ += "          <ColorSpaceRecipe Name=\"";
        append_escaped(out_, name_view(db_->header.name));
        out_ += "\">\n";
        change_history(12, db_->header.created);
        // The count is clamped to the array capacity; a negative count writes no colorants and a
        // count above kMaxColorants writes only kMaxColorants.
        for (int i = 0; i < std::clamp(db_->count, 0, kMaxColorants); ++i) {
            const Colorant& c = *db_->colorants[i];
            // The colorant that is the database base is tagged Base, all others Colorant.
            const std::string_view word = &c == db_->base ? "Base" : "Colorant";
            colorant_open(word, c);
            element_g(16, "Concentration", c.concentration);
            // A price is written only when it is positive beyond the near-zero threshold, so
            // negative prices are left out as well.
            if (c.price > kNearZero)
                custom_attribute(16, "Price", c.price);
            // The base colorant never gets a Disabled attribute, even when its flag is set.
            if (c.disabled != 0 && &c != db_->base)
                custom_attribute(16, "Disabled", c.disabled);
            colorant_close(word, 0.0);
        }
        out_ += "          </ColorSpaceRecipe>\n";
        out_ += "        </Color>\n";
        out_ += "      </Standard>\n";
        out_ += "    </StandardAndMeasurement>\n";
        written_.push_back(&db_->header);
    }

    // "<WElement>", "<W>" and the colorant's name, maker, part number and density.
    void colorant_open(std::string_view word, const Colorant& c)
    {
        indent(12);
        out_ += '<';
        out_ += word;
        out_ += "Element>\n";
        indent(14);
        out_ += '<';
        out_ += word;
        out_ += ">\n";
        element(16, "Name", name_view(c.name));
        element(16, "Manufacturer", name_view(c.manufacturer));
        element(16, "PartNumber", name_view(c.part_number));
        element_g(16, "Density", c.density);
    }

    // Closes the inner element, writes the Contribution between the two closing tags, then closes
    // the outer element; with word "Base" this yields </Base>, Contribution, </BaseElement>.
    void colorant_close(std::string_view word, double contribution)
    {
        indent(14);
        out_ += "</";
        out_ += word;
        out_ += ">\n";
        element_g(14, "Contribution", contribution);
        indent(12);
        out_ += "</";
        out_ += word;
        out_ += "Element>\n";
    }

    // Writes one Standard or Measurement element; the kind field alone decides both the tag and
    // whether tolerances and factor attributes appear.
    void measurement(Measurement& m)
    {
        const bool standard = m.header.kind == MeasurementKind::Standard;
        const std::string_view word = standard ? "Standard" : "Measurement";
        indent(6);
        out_ += '<';
        out_ += word;
        out_ += ">\n";
        out_ += "        <Device>\n";
        element(10, "Manufacturer", name_view(m.manufacturer));
        element(10, "Model", name_view(m.model));
        out_ += "          <SerialNumber>";
        append_escaped_8bit(out_, text_view(m.serial_number));
        out_ += "</SerialNumber>\n";
        out_ += "        </Device>\n";
        // Tolerances belong to the standard, not the colour, so they precede the Color element.
        if (standard)
            tolerances(m);
        out_ += "        <Color ColorName=\"";
        append_escaped(out_, name_view(m.header.name));
        out_ += '"';
        // The Comments attribute appears only when the comment's first character is non-zero.
        if (m.comment[0]) {
            out_ += " Comments=\"";
            append_escaped(out_, name_view(m.comment, kCommentCapacity));
            out_ += '"';
        }
        out_ += ">\n";
        change_history(10, m.header.created);
        const int gs = std::clamp(m.custom_value_count, 0, kMaxCustomValues);
        // Custom values are named by position, GSValue0, GSValue1 and so on, up to the clamped
        // count.
        for (int i = 0; i < gs; ++i)
            custom_attribute(10, "GSValue" + std::to_string(i), m.custom_values[i]);
        if (!near_zero(m.thickness))
            custom_attribute(10, "Thickness", m.thickness);
        // These text attributes go through the string overload, which writes nothing when the text
        // is empty.
        custom_attribute(10, kReferenceSerialText, text_view(m.reference_serial_number));
        custom_attribute(10, kSoftwareText, text_view(m.software_version));
        if (standard) {
            // The tolerance factors that are not 1, beside the Tolerance blocks.
            CxfFactorAttribute factors[5];
            const int n = cxf2_factor_attributes(tolerance_set(m), factors);
            for (int i = 0; i < n; ++i)
                custom_attribute(10, factors[i].name, factors[i].value);
        }
        for (int i = 0; i < std::clamp(m.spectrum_count(), 0, kMaxSpectra); ++i) {
            SpectrumRecord& s = *m.spectra[i];
            // Records with no owner are skipped entirely; spectral dereferences the owner to find
            // its wavelength grid.
            if (!s.header.owner)
                continue;
            // A record carrying a stated colour is written only as CIELab; its spectrum is not
            // written and no computed CIELab follows.
            if (const std::optional<StatedColour> stated = stated_colour(s)) {
                stated_cielab(s, *stated);
                continue;
            }
            spectral(s);
            if (options_.cielab)
                cielab(s);
        }
        // Recipes are written only with a database, because recipe compares each colorant with the
        // database base.
        if (db_)
            for (int i = 0; i < std::clamp(m.recipe_count(), 0, kMaxRecipes); ++i)
                recipe(*m.recipes[i]);
        out_ += "        </Color>\n";
        indent(6);
        out_ += "</";
        out_ += word;
        out_ += ">\n";
        // The measurement's header is recorded after all its spectra and recipes, so it follows
        // them in the written list.
        written_.push_back(&m.header);
    }

    // Tolerances are symmetric: dE and the five component tolerances get high = value and low =
    // −value, so a dE of 1.5 writes 1.5 and −1.5; the four points instead write their two
    // coordinates as high and low.
    void tolerances(const Measurement& m)
    {
        const double dE = m.tolerances[0];
        // dE is written only when the formula maps to a non-empty CxF name, otherwise it is
        // dropped even if set.
        if (const std::string_view name = cxf2_tolerance_name(m.tolerance_formula); !name.empty())
            tolerance(name, dE, -dE);
        constexpr std::string_view kNames[] = {"dL", "da", "db", "dC", "dH"};
        for (int i = 0; i < 5; ++i)
            tolerance(kNames[i], m.tolerances[i + 1], -m.tolerances[i + 1]);
        constexpr std::string_view kPoints[] = {"xy1", "xy2", "xy3", "xy4"};
        for (int i = 0; i < 4; ++i)
            tolerance(kPoints[i], m.tolerance_points[i][0], m.tolerance_points[i][1]);
    }

    void tolerance(std::string_view name, double high, double low)
    {
        // A bound near zero drops the whole entry: for symmetric pairs that means a zero
        // tolerance, and a point such as (0.3, 0) is left out.
        if (near_zero(high) || near_zero(low))
            return;
        out_ += "        <Tolerance>\n";
        out_ += "          <FunctionGeneric>\n";
        out_ += "            <Name>";
        out_ += name;
        out_ += "</Name>\n";
        out_ += "          </FunctionGeneric>\n";
        out_ += "          <Limits>\n";
        element_g(12, "HighTolerance", high);
        element_g(12, "LowTolerance", low);
        out_ += "          </Limits>\n";
        out_ += "        </Tolerance>\n";
    }

    // The Spectrum, DeviceFilter and GeometryChoice lines of a record's conditions.
    void conditions(const SpectrumRecord& s)
    {
        out_ += "              <Spectrum";
        // An unknown spectrum type writes an empty Spectrum element.
        if (const Cxf2SpectrumName* type = cxf2_spectrum_name(s.spectrum_type)) {
            if (!type->custom_type_name.empty()) {
                out_ += " CustomTypeName=\"";
                out_ += type->custom_type_name;
                out_ += '"';
            }
            out_ += '>';
            out_ += type->text;
        } else {
            out_ += '>';
        }
        out_ += "</Spectrum>\n";
        const Cxf2FilterName filter = cxf2_filter_name(s.filter);
        out_ += "              <DeviceFilter CustomOrPartial=\"";
        // The filter's custom-or-partial value is written with one decimal place.
        append_fixed(out_, filter.custom_or_partial, 1);
        out_ += "\">";
        out_ += filter.text;
        out_ += "</DeviceFilter>\n";
        out_ += "              <GeometryChoice>\n";
        out_ += "                ";
        const std::string_view text = text_view(s.geometry_text);
        // Geometries other than the four handled cases leave GeometryChoice holding only a blank
        // line.
        switch (s.geometry) {
        case TT_GEOMETRY_SPIN:
        case TT_GEOMETRY_SPEX:
            out_ += "<SphereGeometry>";
            out_ += cxf2_sphere_text(s.geometry);
            out_ += "</SphereGeometry>";
            break;
        case TT_GEOMETRY_ANGLE:
            out_ += "<Angle>";
            append_g(out_, s.angle);
            out_ += "</Angle>";
            // The angle's text is added only when present; the numeric angle is always written for
            // this geometry.
            if (!text.empty()) {
                out_ += "<AngleStr>";
                append_escaped_8bit(out_, text);
                out_ += "</AngleStr>";
            }
            break;
        case TT_GEOMETRY_TEXT:
            out_ += "<UnknownGeometry>";
            append_escaped_8bit(out_, text);
            out_ += "</UnknownGeometry>";
            break;
        default:
            break;
        }
        out_ += "\n";
        out_ += "              </GeometryChoice>\n";
    }

    // Writes a ColorSpaceSpectral block: conditions, statistics and environment attributes, then
    // one ReflectancePoint per grid point, recording the record's header at the end.
    void spectral(SpectrumRecord& s)
    {
        const Measurement& owner = *s.header.owner;
        out_ += "          <ColorSpaceSpectral Name=\"";
        append_escaped(out_, name_view(s.header.name));
        out_ += "\">\n";
        change_history(12, s.header.created);
        out_ += "            <ColorSpaceSpecificationSpectrumSpectral>\n";
        conditions(s);
        out_ += "            </ColorSpaceSpecificationSpectrumSpectral>\n";
        const double* stats = s.reading_statistics.data();
        // A positive reading count writes the count and statistics 2 and 3; above 19 readings
        // statistics 4 and 5 are added; a negative count writes statistics 0 and 1 instead. With
        // 25 readings, Nmeas, MCDMEab, MCDMEcmc, sEab and sEcmc are written.
        if (s.reading_count > 0) {
            custom_attribute(12, "Nmeas", s.reading_count);
            custom_attribute(12, "MCDMEab", stats[2]);
            custom_attribute(12, "MCDMEcmc", stats[3]);
        }
        if (s.reading_count > 19) {
            custom_attribute(12, "sEab", stats[4]);
            custom_attribute(12, "sEcmc", stats[5]);
        }
        if (s.reading_count < 0) {
            custom_attribute(12, "dEab", stats[0]);
            custom_attribute(12, "dEcmc", stats[1]);
        }
        // The three corrections are written together when their absolute sum is not near zero, so
        // (0, 0.2, 0) writes all three, zeros included.
        if (!near_zero(std::fabs(s.correction[0]) + std::fabs(s.correction[1]) + std::fabs(s.correction[2]))) {
            custom_attribute(12, "corr_L", s.correction[0]);
            custom_attribute(12, "corr_a", s.correction[1]);
            custom_attribute(12, "corr_b", s.correction[2]);
        }
        if (!std::isnan(s.temperature) && !near_zero(s.temperature))
            custom_attribute(12, "Temp", s.temperature);
        if (!std::isnan(s.humidity) && !near_zero(s.humidity))
            custom_attribute(12, "Humi", s.humidity);
        // Gloss must be positive, unlike temperature and humidity, which only need to be non-zero.
        if (!std::isnan(s.gloss) && s.gloss > kNearZero)
            custom_attribute(12, "Gloss", s.gloss);
        // The stored aperture is divided by ten, so a value of 65 is written as 6.5.
        if (s.aperture > 0)
            custom_attribute(12, "Aperture", s.aperture / 10.0);
        if (s.profiled != 0)
            custom_attribute(12, "Profiled", s.profiled);
        // A grid without a positive step has no points: nothing to write, and no endless loop.
        const WavelengthGrid grid = grid_of(owner);
        const int points = grid.points();
        for (int i = 0; i < points; ++i) {
            out_ += "            <ReflectancePoint Wavelength=\"";
            // Wavelengths are integers given a ".0" suffix, so 400 becomes "400.0".
            append_int(out_, grid.wavelength(i));
            out_ += ".0\">";
            append_g(out_, s.values[i]);
            out_ += "</ReflectancePoint>\n";
        }
        out_ += "          </ColorSpaceSpectral>\n";
        written_.push_back(&s.header);
    }

    // A colour-only record: its stated L*a*b* with the illuminant and observer it was given under.
    void stated_cielab(SpectrumRecord& s, const StatedColour& colour)
    {
        // A known illuminant is written by its short name and a known observer by its field angle;
        // otherwise the stated texts are used as given.
        const Illuminant* ill = illuminant_named(colour.illuminant);
        const Observer* obs = observer_named(colour.observer);
        cielab_block(s, {colour.L, colour.a, colour.b},
                     ill ? text_view(ill->short_name) : std::string_view(colour.illuminant),
                     obs ? std::to_string(obs->field_angle) : colour.observer);
        // This record is written only as CIELab, so its header is recorded here; a computed CIELab
        // follows spectral, which has already recorded it.
        written_.push_back(&s.header);
    }

    void cielab(const SpectrumRecord& s)
    {
        const ColourConditions& cc = options_.conditions;
        Lab lab{};
        // Without an illuminant and observer, or on a grid they do not meet, there is no CIELab
        // to give; zeros or NaN would be taken for a colour.
        if (!cc.illuminant || !cc.observer || record_lab(&s, lab, cc) != 1 || std::isnan(lab.L + lab.a + lab.b))
            return;
        cielab_block(s, lab, text_view(cc.illuminant->short_name), std::to_string(cc.observer->field_angle));
    }

    // A ColorSpaceCIELab element: the record's name and conditions, the illuminant by its short
    // name, the field of view in degrees, and L, A, B.
    void cielab_block(const SpectrumRecord& s, const Lab& lab, std::string_view illuminant, const std::string& degrees)
    {
        out_ += "          <ColorSpaceCIELab Name=\"";
        append_escaped(out_, name_view(s.header.name));
        out_ += "\">\n";
        change_history(12, s.header.created);
        out_ += "            <ColorSpaceSpecificationSpectrumTristimulus>\n";
        conditions(s);
        out_ += "              <IlluminationOptions>\n";
        out_ += "                <Illuminant>Illuminant_";
        append_escaped_8bit(out_, illuminant);
        out_ += "</Illuminant>\n";
        out_ += "              </IlluminationOptions>\n";
        out_ += "              <FieldOfView>FieldOfView_";
        append_escaped_8bit(out_, degrees);
        out_ += "_Degree</FieldOfView>\n";
        out_ += "            </ColorSpaceSpecificationSpectrumTristimulus>\n";
        element_g(12, "L", lab.L);
        element_g(12, "A", lab.a);
        element_g(12, "B", lab.b);
        out_ += "          </ColorSpaceCIELab>\n";
    }

    // Writes one recipe: optional Comments, a Substrate with dE to six decimals when a substrate
    // is set, then each component's colorant with its amount as the contribution.
    void recipe(Recipe& r)
    {
        out_ += "          <ColorSpaceRecipe Name=\"";
        append_escaped(out_, name_view(r.header.name));
        out_ += '"';
        if (r.comment[0]) {
            out_ += " Comments=\"";
            append_escaped(out_, name_view(r.comment, kCommentCapacity));
            out_ += '"';
        }
        if (r.substrate) {
            out_ += " Substrate=\"";
            append_escaped(out_, name_view(r.substrate->header.name));
            out_ += "\" dE=\"";
            append_fixed(out_, r.delta_e, 6);
            out_ += '"';
        }
        out_ += ">\n";
        change_history(12, r.header.created);
        for (int i = 0; i < std::clamp(r.component_count, 0, kMaxComponents); ++i) {
            const RecipeComponent& component = r.components[i];
            // A component the database had no room for has no colorant to name.
            if (!component.colorant)
                continue;
            // Relies on the database being present, which measurement checks before calling
            // recipe.
            const std::string_view word = component.colorant == db_->base ? "Base" : "Colorant";
            colorant_open(word, *component.colorant);
            colorant_close(word, component.amount);
        }
        out_ += "          </ColorSpaceRecipe>\n";
        written_.push_back(&r.header);
    }

    // References into the caller's options and document; the database pointer may be null.
    const CxfWriteOptions& options_;
    std::string& out_;
    std::vector<NodeHeader*>& written_;
    ColorantDatabase* db_;
};

// Returns what follows the last '/', so "a/b/c.cxf" gives "c.cxf", a path with no slash is
// returned whole and a trailing slash gives an empty name.
std::string_view file_name_of(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

// When selection fails the returned document has no text and an empty written list.
CxfDocumentText cxf2_document(const Collections& from, std::string_view file_name, NodeHeader* what,
                              const CxfWriteOptions& options)
{
    CxfDocumentText doc;
    CxfSelection selection;
    if (!cxf_select(from, what, options.with_standards, CxfOrder::Version2, selection))
        return doc;
    // A capacity hint only: 100 points and 2 measurements reserve 100·72 + 2·1600 + 1024 = 11424
    // bytes.
    doc.text.reserve(selection.points * 72 + selection.measurements * 1600 + 1024);
    Cxf2Document(options, doc).write(file_name, selection);
    return doc;
}

Result cxf2_save(const Collections& from, const std::string& path, NodeHeader* what, const CxfWriteOptions& options)
{
    // An empty path builds no document and hands an empty one to cxf_write_document, whose result
    // is returned unchanged.
    if (path.empty())
        return cxf_write_document(path, {});
    // The path's final component becomes the Name of the ColorQualityControl element.
    return cxf_write_document(path, cxf2_document(from, file_name_of(path), what, options));
}
