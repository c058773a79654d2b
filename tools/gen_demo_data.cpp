// tintrack-gen-demo OUT.cxf: writes the demo data set that ships with the program — standards of
// paint and textile colours with linked samples, three spectra each (SCI, SCE and SCI with the UV
// cut at 400 nm), CMC tolerances, a colorants database and a recipe per standard — synthesised
// from smooth reflectance models of real pigments and dyes and written by the program's own CxF
// writer. The output is the same on every run (fixed dates, no randomness).
#include "collections/document.h"
#include "exchange/cxf2_writer.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "recipe/colorant_db.h"
#include "recipe/recipe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr WavelengthGrid kGrid{.first = 360, .last = 750, .step = 10};
constexpr int32_t kFirstDate = 1767261600;  // 2026-01-01 10:00 UTC

// A reflectance curve: a floor, logistic edges (a rise of `amount` centred at `at` nm with a
// width of `width` nm; negative amounts fall) and Gaussian bands, clamped to 0.005..0.98.
struct Edge {
    double at, width, amount;
};
struct Band {
    double at, width, amount;
};
struct Curve {
    double floor;
    std::vector<Edge> edges;
    std::vector<Band> bands;
};

// A batch deviating from its standard: strength (a power on the reflectance, > 1 stronger), a
// shift of every edge and band in nm, and a change of lightness added to every value.
struct Deviation {
    const char* name;
    double strength, shift, offset;
};

struct Formula {
    const char* colorant;
    double amount;
};

struct Colour {
    const char* name;
    const char* comment;
    double tolerance;  // ΔE CMC
    Curve curve;
    std::vector<Deviation> batches;
    std::vector<Formula> recipe;
    double recipe_de;
};

double reflectance(const Curve& c, double lambda, const Deviation& d)
{
    double r = c.floor;
    for (const Edge& e : c.edges)
        r += e.amount / (1.0 + std::exp(-(lambda - (e.at + d.shift)) / e.width));
    for (const Band& b : c.bands) {
        const double x = (lambda - (b.at + d.shift)) / b.width;
        r += b.amount * std::exp(-0.5 * x * x);
    }
    r = std::clamp(r, 0.005, 0.98);
    return std::clamp(std::pow(r, d.strength) + d.offset, 0.005, 0.98);
}

// Three spectra of one specimen: the specular component included, excluded (about 4 % of
// surface reflection less for these glossy and semi-gloss surfaces), and with the UV cut filter.
void add_spectra(Collections& c, Measurement& m, const Curve& curve, const Deviation& d, int32_t date)
{
    struct Kind {
        const char* name;
        int geometry;
        int filter;
        double specular;
    };
    constexpr Kind kKinds[] = {{"SCI", TT_GEOMETRY_SPIN, TT_FILTER_NONE, 0.0},
                               {"SCE", TT_GEOMETRY_SPEX, TT_FILTER_NONE, -0.035},
                               {"SCI UV400", TT_GEOMETRY_SPIN, TT_FILTER_400_EXCLUDED, 0.0}};
    for (const Kind& k : kKinds) {
        SpectrumRecord* s = c.add_spectrum(m, -1, nullptr);
        if (!s)
            continue;
        set_name(s->header.name, std::u16string(k.name, k.name + std::char_traits<char>::length(k.name)));
        s->header.created = date;
        s->spectrum_type = TT_SPECTRUM_REFLECTANCE;
        s->geometry = k.geometry;
        s->filter = k.filter;
        s->aperture = 80;
        s->point_count = kGrid.points();
        for (int i = 0; i < s->point_count; ++i) {
            const double lambda = static_cast<double>(kGrid.wavelength(i));
            double r = reflectance(curve, lambda, d) + k.specular;
            // Without UV in the light, optical brighteners and the violet edge lose a little.
            if (k.filter == TT_FILTER_400_EXCLUDED && lambda < 420)
                r *= 0.9;
            s->values[i] = std::clamp(r, 0.003, 0.98);
        }
    }
}

const std::vector<Colour>& colours()
{
    static const std::vector<Colour> kColours = {
        {"Signal red enamel R-3020", "Alkyd enamel, gloss 85 GU", 1.0,
         {0.045, {{598, 11, 0.74}}, {{405, 18, 0.025}}},
         {{"batch 2401", 1.0, 1.0, 0.002},
          {"batch 2402", 1.12, 3.0, 0.0},
          {"batch 2403", 0.97, -1.0, 0.004},
          {"batch 2404", 1.01, -0.5, 0.0}},
         {{"White TiO2", 0.040}, {"Red oxide", 0.180}, {"Organic red PR254", 0.780}}, 0.35},
        {"Traffic blue enamel B-5017", "Alkyd enamel, gloss 80 GU", 1.0,
         {0.045, {{705, 14, 0.32}}, {{455, 32, 0.27}}},
         {{"batch 2401", 1.01, 0.5, 0.0}, {"batch 2402", 0.92, -2.0, 0.006}},
         {{"White TiO2", 0.220}, {"Phthalo blue PB15:3", 0.560}, {"Black", 0.020}, {"Ultramarine", 0.200}}, 0.42},
        {"Sage green latex G-6021", "Interior latex, matt", 1.2,
         {0.12, {{690, 18, 0.30}}, {{525, 45, 0.22}}},
         {{"batch 118", 1.0, 2.0, -0.004}, {"batch 119", 1.2, 3.0, 0.0}},
         {{"White TiO2", 0.650}, {"Phthalo green PG7", 0.080}, {"Yellow oxide", 0.230}, {"Black", 0.040}}, 0.58},
        {"Ochre yellow coating Y-1024", "Powder coating, semi-gloss", 1.0,
         {0.075, {{545, 17, 0.58}}, {}},
         {{"batch 77", 1.01, 0.5, 0.0}, {"batch 78", 0.95, -4.0, 0.0}, {"batch 79", 1.0, 0.0, -0.012}},
         {{"White TiO2", 0.300}, {"Yellow oxide", 0.620}, {"Red oxide", 0.080}}, 0.27},
        {"Ivory wall paint W-1015", "Acrylic, eggshell", 0.8,
         {0.50, {{445, 22, 0.34}}, {}},
         {{"batch 5", 1.0, 0.0, 0.003}, {"batch 6", 1.08, 4.0, -0.01}},
         {{"White TiO2", 0.955}, {"Yellow oxide", 0.040}, {"Red oxide", 0.005}}, 0.21},
        {"Navy cotton twill T-19-4024", "100 % cotton, reactive dyes", 1.5,
         {0.035, {{695, 16, 0.48}}, {{450, 35, 0.055}}},
         {{"lot 3310", 1.02, 0.0, 0.0}, {"lot 3311", 0.9, 2.0, 0.005}, {"lot 3312", 1.04, -0.5, 0.0}},
         {{"Reactive blue 19", 0.820}, {"Reactive red 195", 0.090}, {"Reactive yellow 145", 0.090}}, 0.64},
        {"Burgundy wool crepe T-19-1725", "Wool, acid dyes", 1.5,
         {0.04, {{622, 20, 0.36}}, {{420, 25, 0.03}}},
         {{"lot 881", 1.02, 0.5, 0.0}, {"lot 882", 0.96, 5.0, 0.0}},
         {{"Reactive red 195", 0.700}, {"Reactive blue 19", 0.220}, {"Reactive yellow 145", 0.080}}, 0.88},
        {"Khaki drill T-16-0726", "Polyester/cotton 65/35, disperse and vat dyes", 1.5,
         {0.10, {{520, 38, 0.30}, {700, 20, 0.12}}, {}},
         {{"lot 204", 1.0, -1.0, 0.004}, {"lot 205", 1.05, 2.0, 0.0}},
         {{"Reactive yellow 145", 0.520}, {"Reactive red 195", 0.180}, {"Reactive blue 19", 0.300}}, 0.49},
    };
    return kColours;
}


// Copies ASCII text into a fixed UTF-16 field, cut to fit.
template <size_t N>
void set_text(char16_t (&dst)[N], const char* src)
{
    size_t i = 0;
    for (; src[i] && i + 1 < N; ++i)
        dst[i] = static_cast<char16_t>(static_cast<unsigned char>(src[i]));
    dst[i] = 0;
}

template <size_t N>
void set_text(TextField<char16_t, N>& dst, const char* src)
{
    std::u16string wide;
    for (size_t i = 0; src[i] && i + 1 < N; ++i)
        wide += static_cast<char16_t>(static_cast<unsigned char>(src[i]));
    dst.assign(wide);
}

Colorant* colorant(const char* name)
{
    Colorant t = colorant_template();
    set_text(t.name, name);
    set_text(t.manufacturer, "Tintrack demo");
    // Densities of the real materials, g/cm³: rutile, iron oxides, organics, dyes as liquids.
    const std::string n = name;
    t.density = n.find("TiO2") != std::string::npos ? 4.1
              : n.find("oxide") != std::string::npos ? 4.5
              : n.find("Reactive") != std::string::npos ? 1.1
              : 1.5;
    t.price = n.find("TiO2") != std::string::npos ? 3.2 : n.find("Reactive") != std::string::npos ? 18.0 : 12.5;
    return colorant_db_find_or_add(colorant_db_get(), &t, false);
}

void add_recipe(Collections& c, Measurement& m, const Colour& colour, int32_t date)
{
    RecipePtr r = recipe_new();
    if (!r)
        return;
    r->header.kind = MeasurementKind::Recipe;
    r->header.created = date;
    set_text(r->header.name, "Production recipe");
    for (const Formula& f : colour.recipe) {
        Colorant* col = colorant(f.colorant);
        if (!col || r->component_count >= kMaxComponents)
            continue;
        r->components[r->component_count++] = {col, f.amount};
    }
    r->delta_e = colour.recipe_de;
    c.add_recipe(m, r.get());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tintrack-gen-demo OUT.cxf\n");
        return 2;
    }
    Document doc;
    Collections& c = doc.collections();
    if (ColorantDatabase* db = colorant_db_get())
        db->header.created = kFirstDate;

    int32_t date = kFirstDate;
    for (const Colour& colour : colours()) {
        MeasurementPtr tmpl = measurement_new(MeasurementKind::Standard);
        if (!tmpl)
            return 1;
        set_grid(*tmpl, kGrid);
        set_text(tmpl->manufacturer, "Tintrack");
        set_text(tmpl->model, "Demo data");
        set_text(tmpl->header.name, colour.name);
        set_text(tmpl->comment, colour.comment);
        tmpl->header.created = date;
        tmpl->tolerance_formula = 1;  // ΔE CMC
        tmpl->tolerances[0] = colour.tolerance;
        Measurement* standard = c.create_measurement(tmpl.get(), MeasurementKind::Standard, nullptr);
        if (!standard)
            return 1;
        add_spectra(c, *standard, colour.curve, {"", 1.0, 0.0, 0.0}, date);
        add_recipe(c, *standard, colour, date);
        for (const Deviation& d : colour.batches) {
            date += 3600;
            const std::string name = std::string(colour.name) + " " + d.name;
            set_text(tmpl->header.name, name.c_str());
            tmpl->header.created = date;
            tmpl->tolerances[0] = 0;  // a sample is judged by its standard's tolerance
            tmpl->tolerance_formula = 0;
            Measurement* sample = c.create_measurement(tmpl.get(), MeasurementKind::Sample, standard);
            if (!sample)
                return 1;
            add_spectra(c, *sample, colour.curve, d, date);
        }
        date += 86400;
    }
    c.sort_standards();
    if (!cxf2_save(c, argv[1], nullptr, cxf_write_options(doc.conditions())).ok()) {
        std::fprintf(stderr, "tintrack-gen-demo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
