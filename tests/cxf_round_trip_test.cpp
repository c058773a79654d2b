// Collections written and read back: everything through CxF version 2, and through CxF 3 what
// that layout carries, with the condition codes each layout cannot tell apart.
#include "cxf_fixture.h"

#include "base/fixed_text.h"
#include "exchange/cxf2_writer.h"
#include "exchange/cxf3_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// Fixed write time handed to every writer through options(), so the written documents do not
// depend on the clock.
constexpr int64_t kNow = 1700000000;

// Default write options with only the write time replaced by kNow.
CxfWriteOptions options()
{
    CxfWriteOptions o;
    o.now = kNow;
    return o;
}

// Prints 17 significant digits, enough to tell any two different doubles apart, so a value that
// changes even in its last bit changes the description; 0.1 prints as 0.10000000000000001.
std::string g(double v)
{
    // The longest "%.17g" output, such as -1.2345678901234567e-308, is 24 characters, so 40 bytes
    // hold it with its terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Every field a CxF layout can carry, one line per record, measurements by name.
std::string describe(bool version2)
{
    // Descriptions are keyed by measurement name, so the output follows name order and not
    // collection order; this lets a collection read back in another order compare equal.
    std::map<std::string, std::string> by_name;
    // Appends one description per measurement of the given list; the same name later in the walk
    // overwrites the earlier entry.
    auto all = [&](NodeRange<Measurement> list) {
        for (const Measurement* m : list) {
            std::string d = (m->header.kind == MeasurementKind::Standard ? "standard " : "sample ") + name_of(m->header);
            d += " created " + std::to_string(m->header.created);
            d += " comment '" + utf16_to_utf8(name_view(m->comment, kCommentCapacity)) + "'";
            d += " device '" + utf16_to_utf8(name_view(m->manufacturer)) + "' '" + utf16_to_utf8(name_view(m->model)) +
                 "' '" + std::string(text_view(m->serial_number)) + "'";
            d += " grid " + std::to_string(m->first_wavelength) + "-" + std::to_string(m->last_wavelength) + "/" +
                 std::to_string(m->step);
            // The link is written as the standard's name, empty when there is none, because the
            // pointers differ after the collections are reset and read again.
            d += " linked '" + (m->linked_standard ? name_of(m->linked_standard->header) : std::string()) + "'\n";
            // Tolerances, tolerance points, the values after "gs" and thickness are compared only
            // for version 2; the CxF 3 test passes false, so these fields stay out of its
            // comparison.
            if (version2) {
                d += "  tolerance " + std::to_string(m->tolerance_formula);
                for (double t : m->tolerances)
                    d += " " + g(t);
                for (const auto& p : m->tolerance_points)
                    d += " (" + g(p[0]) + "," + g(p[1]) + ")";
                d += " gs";
                // Only the first custom_value_count values are printed, so entries past the count
                // take no part in the comparison.
                for (int i = 0; i < m->custom_value_count; ++i)
                    d += " " + g(m->custom_values[i]);
                d += " thickness " + g(m->thickness) + "\n";
            }
            for (int i = 0; i < m->spectrum_count(); ++i) {
                const SpectrumRecord& s = *m->spectra[i];
                // The angle counts only for the angle geometry, and the text only for that
                // geometry and the ones above it; for other geometries these fields stay out of
                // the comparison.
                d += "  spectrum '" + name_of(s.header) + "' points " + std::to_string(s.point_count) + " type " +
                     std::to_string(s.spectrum_type) + " filter " + std::to_string(s.filter) + " geometry " +
                     std::to_string(s.geometry) + " angle " + g(s.geometry == TT_GEOMETRY_ANGLE ? s.angle : 0) +
                     " text '" + std::string(s.geometry >= TT_GEOMETRY_ANGLE ? text_view(s.geometry_text) : "") + "'";
                if (version2) {
                    // Creation time, reading count, statistics and measuring conditions of a
                    // spectrum are compared only for version 2.
                    d += " created " + std::to_string(s.header.created) + " nmeas " + std::to_string(s.reading_count);
                    for (double v : s.reading_statistics)
                        d += " " + g(v);
                    d += " temp " + g(s.temperature) + " humi " + g(s.humidity) + " gloss " + g(s.gloss) +
                         " aperture " + std::to_string(s.aperture) + " corr " + g(s.correction[0]) + " " +
                         g(s.correction[1]) + " " + g(s.correction[2]) + " profiled " + std::to_string(s.profiled);
                }
                d += "\n   ";
                for (int k = 0; k < s.point_count; ++k) {
                    // CxF 3 spectra are written with six decimals.
                    char buf[40];
                    // Version 2 values are compared at full precision; CxF 3 values are compared
                    // at the same six decimals it writes.
                    std::snprintf(buf, sizeof buf, version2 ? " %.17g" : " %.6f", s.values[k]);
                    d += buf;
                }
                d += "\n";
            }
            if (version2)
                for (int i = 0; i < m->recipe_count(); ++i) {
                    const Recipe& r = *m->recipes[i];
                    d += "  recipe '" + name_of(r.header) + "' '" + utf16_to_utf8(name_view(r.comment, kCommentCapacity)) +
                         "' created " + std::to_string(r.header.created) + " substrate '" +
                         (r.substrate ? name_of(r.substrate->header) : std::string()) + "' dE " + g(r.delta_e);
                    // Components are listed by colorant name with their amount, in the order the
                    // recipe stores them.
                    for (int k = 0; k < r.component_count; ++k)
                        d += " " + utf16_to_utf8(name_view(r.components[k].colorant->name)) + "=" + g(r.components[k].amount);
                    d += "\n";
                }
            by_name[name_of(m->header)] = d;
        }
    };
    // Standards are walked before samples, so a sample with a standard's name replaces that
    // standard's entry.
    all(collections().standards());
    all(collections().samples());
    std::string out;
    // std::map iterates in ascending key order, so equal collections give equal text.
    for (const auto& [name, d] : by_name)
        out += d;
    // Colorants are listed only for version 2, and only when a database exists; after reset
    // colorant_db() is null.
    if (version2)
        if (const ColorantDatabase* db = colorant_db())
            for (int i = 0; i < db->count; ++i) {
                const Colorant& c = *db->colorants[i];
                // " base" marks the one colorant that the database's base pointer refers to.
                out += "colorant '" + utf16_to_utf8(name_view(c.name)) + "' '" + utf16_to_utf8(name_view(c.manufacturer)) +
                       "' '" + utf16_to_utf8(name_view(c.part_number)) + "' " + g(c.density) + " " + g(c.price) + " " +
                       std::to_string(c.disabled) + " " + g(c.concentration) + (db->base == &c ? " base" : "") +
                       " uses " + std::to_string(c.use_count) + "\n";
            }
    return out;
}

// Fixture that fills the collections with the data both round-trip tests write and read.
class CxfRoundTrip : public CxfTest {
protected:
    // Standards and samples with every field set, names and texts that need escaping, every
    // condition code both layouts name, attributes, tolerances and recipes.
    void build()
    {
        // The database that the two colorants below are added to; after collections().reset()
        // colorant_db() is null again.
        ColorantDatabase* db = colorant_db_get();
        Colorant c = colorant_template();
        set_name(c.name, u"Base <white>");
        set_name(c.manufacturer, u"ACME & Söhne");
        set_name(c.part_number, u"B-1");
        c.density = 1.25;
        c.concentration = 60;
        Colorant* base = colorant_db_find_or_add(db, &c, true);
        // Starts again from the template, so the second colorant does not carry the first one's
        // density, concentration or manufacturer.
        c = colorant_template();
        // Cyrillic text and an emoji outside the Basic Multilingual Plane, which takes a surrogate
        // pair in UTF-16.
        set_name(c.name, u"Синий 🎨");
        c.price = 12.5;
        c.disabled = 1;
        Colorant* blue = colorant_db_find_or_add(db, &c, false);

        // 400 to 700 in steps of 10 gives 31 points; 360 to 780 in steps of 5 gives 85 points, the
        // counts passed to values() below.
        const WavelengthGrid g1{400, 700, 10}, g2{360, 780, 5};
        // Values of a few binary digits, which both layouts write exactly; some negative.
        auto values = [](int n, int seed) {
            std::vector<double> v(n);
            for (int i = 0; i < n; ++i)
                v[i] = ((i * 7 + seed) % 100 - 16) / 32.0;
            return v;
        };
        // Names carry XML special characters, quotes, a tab, CR LF and non-ASCII text. The
        // standard gets two spectra, and the samples passed a or b as their last argument are its
        // samples; "loose" has none.
        Measurement* a = add(MeasurementKind::Standard, "Std 10 <\"&'>\ttab", g1, {values(31, 1), values(31, 2)});
        Measurement* b = add(MeasurementKind::Standard, "Std 2 🎨", g2, {values(85, 3)});
        Measurement* a1 = add(MeasurementKind::Sample, "a1 Образец", g1, {values(31, 4)}, a);
        add(MeasurementKind::Sample, "b1", g2, {values(85, 5)}, b);
        add(MeasurementKind::Sample, "loose\r\nline", g1, {values(31, 6)});
        Measurement* a2 = add(MeasurementKind::Sample, "a2", g1, {values(31, 7)}, a);

        // A fixed creation time that must come back unchanged under the time zone each test sets.
        a->header.created = 1234567890;
        set_name(a->manufacturer, u"X-Rite");
        set_name(a->model, u"Ci7800 <&>");
        // The serial number is narrow text, unlike the UTF-16 manufacturer and model.
        a->serial_number.assign("SN&<1>");
        copy_text(a->comment, std::u16string_view(u"line 1\r\nline 2 \"quoted\""));
        a->tolerance_formula = 1;
        for (int i = 0; i < 6; ++i)
            a->tolerances[i] = 0.5 + 0.25 * i;
        for (int i = 0; i < 4; ++i)
            a->tolerance_points[i][0] = 0.25 + i / 64.0, a->tolerance_points[i][1] = 0.3125 + i / 64.0;
        a->custom_value_count = 3;
        // 1e-5 is no binary fraction, so only the 17 digits of version 2 bring it back to the same
        // double.
        a->custom_values[0] = 1.5, a->custom_values[1] = -2.25, a->custom_values[2] = 1e-5;
        a->thickness = 0.0625;
        b->tolerance_formula = 0;
        b->tolerances[0] = 2;
        copy_text(a1->comment, std::u16string_view(u"VUZ-smp"));
        a1->custom_value_count = 1;
        a1->custom_values[0] = 0.75;
        a1->thickness = 0.75;
        set_name(b->model, u"SF600");
        b->serial_number.assign("1333");

        // Each spectrum type, filter with a name and geometry, with its attributes.
        const struct {
            int32_t type, filter, geometry;
            double angle;
            const char* text;
        } conditions[] = {
            {0, 0, 0, 0, ""}, {1, 1, 1, 0, ""}, {2, 2, 2, 45, ""}, {3, 3, 2, 8, "d/8 <x>"}, {4, 4, 3, 0, "45°/0 & more"},
            {0, 5, 0, 0, ""}, {1, 6, 1, 0, ""}, {2, 7, 0, 0, ""},  {3, 10, 1, 0, ""},       {4, 11, 0, 0, ""},
            {0, 12, 0, 0, ""}, {1, 13, 0, 0, ""}, {2, 14, 0, 0, ""},
        };
        // Thirteen entries, so thirteen spectra are added to a2, covering spectrum types 0 to 4
        // and the listed filters and geometries.
        for (size_t i = 0; i < std::size(conditions); ++i) {
            SpectrumRecord* s = collections().add_spectrum(*a2, -1, a2->spectra[0]);
            // Each added spectrum gets its own creation time, from 1500000000 to 1500000012.
            s->header.created = 1500000000 + static_cast<int32_t>(i);
            s->spectrum_type = conditions[i].type;
            s->filter = conditions[i].filter;
            s->geometry = conditions[i].geometry;
            s->angle = conditions[i].angle;
            s->geometry_text.assign(conditions[i].text);
            // Names c0 to c12 keep the added spectra apart in the description.
            set_name(s->header.name, u"c" + utf8_to_utf16(std::to_string(i)));
            // Point 3 holds i/64, at most six decimals, so the "%.6f" of CxF 3 keeps it too; c12
            // holds 0.1875.
            s->values[3] = static_cast<double>(i) / 64.0;
        }
        SpectrumRecord& s = *a->spectra[0];
        s.reading_count = 25;
        for (int i = 0; i < 6; ++i)
            s.reading_statistics[i] = i == 0 || i == 1 ? 0 : 0.125 * i;
        s.temperature = 23.5, s.humidity = 45, s.gloss = 88, s.aperture = 65, s.profiled = 1;
        s.correction[0] = 0.25, s.correction[1] = -0.5, s.correction[2] = 0;
        SpectrumRecord& t = *a->spectra[1];
        // The second spectrum has a reading count of -1, with only its first two statistics set.
        t.reading_count = -1;
        t.reading_statistics[0] = 0.5, t.reading_statistics[1] = 0.25;
        b->spectra[0]->aperture = 23;

        // One record is filled and added, then its name, substrate, dE and components are changed
        // and it is added again.
        RecipePtr r = recipe_new();
        r->header.owner = a1;
        r->header.created = 1600000000;
        set_name(r->header.name, u"R <1>");
        copy_text(r->comment, std::u16string_view(u"first & best"));
        r->component_count = 2;
        r->components[0] = {base, 80};
        r->components[1] = {blue, 20.5};
        // The substrate is a spectrum of the sample that owns the recipe.
        r->substrate = a1->spectra[0];
        r->delta_e = 0.25;
        collections().add_recipe(*a1, r.get());
        r->substrate = nullptr;
        r->delta_e = 0;  // written with a substrate only
        set_name(r->header.name, u"R2");
        r->component_count = 1;
        r->components[0] = {blue, 1};
        collections().add_recipe(*a1, r.get());
    }
};

TEST_F(CxfRoundTrip, Version2CarriesEveryField)
{
    // A POSIX zone half an hour off a whole-hour offset, under which every creation time must
    // still read back unchanged.
    ScopedTimeZone zone("IST-5:30");
    build();
    const std::string before = describe(true);
    const std::string text = cxf2_document(collections(), "round.cxf", nullptr, options()).text;
    // Reset empties the collections and drops the colorant database, as the next line checks.
    collections().reset();
    ASSERT_EQ(colorant_db(), nullptr);
    // read() returns 0 when the text was read and -1 when nothing could be placed.
    ASSERT_EQ(read(text), 0);
    EXPECT_EQ(describe(true), before);
    // Guards against a pass in which both descriptions are empty.
    EXPECT_EQ(collections().standards().empty(), false);
    // Reading the same file again adds its samples once more but no standard.
    const size_t standards_before = CxfTest::standards().size();
    // The second read of the same text must also succeed.
    ASSERT_EQ(read(text), 0);
    EXPECT_EQ(CxfTest::standards().size(), standards_before);
}

TEST_F(CxfRoundTrip, Cxf3CarriesObjectsSpectraAndConditions)
{
    // A zone 3:30 behind UTC with daylight saving from the second Sunday of March to the first
    // Sunday of November.
    ScopedTimeZone zone("NST3:30NDT,M3.2.0,M11.1.0");
    build();
    // CxF 3 names one spectrum type, no text for an angle, and fewer filters (next test).
    std::vector<Measurement*> all = CxfTest::standards();
    // Samples join the standards so that every spectrum is reduced to what CxF 3 carries.
    for (Measurement* m : CxfTest::samples())
        all.push_back(m);
    for (Measurement* m : all)
        for (int i = 0; i < m->spectrum_count(); ++i) {
            SpectrumRecord& s = *m->spectra[i];
            s.spectrum_type = 0;
            if (s.filter >= 3 && s.filter <= 6)
                s.filter = s.filter % 2 ? 1 : 2;
            if (s.geometry == TT_GEOMETRY_ANGLE)
                s.geometry_text.clear();
        }
    // Describes without the version 2 fields, which CxF 3 does not carry.
    const std::string before = describe(false);
    const std::string text = cxf3_document(collections(), nullptr, options()).text;
    // Reset before reading, so the comparison sees only what the CxF 3 text brought back.
    collections().reset();
    ASSERT_EQ(read(text), 0);
    EXPECT_EQ(describe(false), before);
}

TEST_F(CxfRoundTrip, ConditionCodesEachLayoutCannotName)
{
    // filter, geometry, type written -> read back by version 2 and by CxF 3.
    const struct {
        int32_t filter, geometry, type;
        int32_t v2_filter, v2_geometry, v2_type;
        int32_t v3_filter, v3_geometry;
    } cases[] = {
        {2, 0, 1, 2, 0, 1, 2, 0},   {3, 0, 0, 3, 0, 0, 1, 0},   {4, 1, 0, 4, 1, 0, 2, 1},
        {5, 0, 0, 5, 0, 0, 1, 0},   {6, 0, 0, 6, 0, 0, 2, 0},   {8, 0, 0, 0, 0, 0, 10, 0},
        {9, 0, 0, 0, 0, 0, 10, 0},  {15, 0, 5, 0, 0, 0, 10, 0}, {0, 4, 0, 0, 0, 0, 0, 3},
        {11, 0, 3, 11, 0, 3, 11, 0}, {14, 0, 2, 14, 0, 2, 14, 0},
    };
    // Each case is written and read back once per layout. For example, filter 8 comes back as 0
    // from version 2 and as 10 from CxF 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.filter) + "/" + std::to_string(c.geometry) + "/" + std::to_string(c.type));
        for (const bool v3 : {false, true}) {
            // Reset before each write and again before each read, so only this case's standard
            // exists.
            collections().reset();
            // The grid 400 to 410 in steps of 10 has two points, matching the two values.
            Measurement* m = add(MeasurementKind::Standard, "S", {400, 410, 10}, {{0.1, 0.2}});
            m->spectra[0]->filter = c.filter;
            m->spectra[0]->geometry = c.geometry;
            m->spectra[0]->spectrum_type = c.type;
            const std::string text = v3 ? cxf3_document(collections(), nullptr, options()).text
                                        : cxf2_document(collections(), "f.cxf", nullptr, options()).text;
            collections().reset();
            ASSERT_EQ(read(text), 0);
            ASSERT_EQ(CxfTest::standards().size(), 1u);
            const SpectrumRecord& s = *CxfTest::standards()[0]->spectra[0];
            EXPECT_EQ(s.filter, v3 ? c.v3_filter : c.v2_filter) << (v3 ? "CxF 3" : "version 2");
            EXPECT_EQ(s.geometry, v3 ? c.v3_geometry : c.v2_geometry) << (v3 ? "CxF 3" : "version 2");
            // CxF 3 returns spectrum type 0 for every case.
            EXPECT_EQ(s.spectrum_type, v3 ? 0 : c.v2_type) << (v3 ? "CxF 3" : "version 2");
        }
    }
}

} // namespace
