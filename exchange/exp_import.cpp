#include "exchange/exp_import.h"

#include "base/file_time.h"
#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/log.h"
#include "collections/collections.h"
#include "measure/grid.h"
#include "recipe/colorant_db.h"

#include <algorithm>
#include <ctime>

namespace {

MeasurementPtr standard_template()
{
    MeasurementPtr m = measurement_new(MeasurementKind::Standard);
    if (!m)
        return m;
    set_name(m->manufacturer, u"CECSPERT");
    set_name(m->model, u"EXP");
    copy_text(m->serial_number, std::string_view("012345"));
    m->header.created = static_cast<int32_t>(file_time_now());
    set_grid(*m, {.first = 360, .last = 750, .step = 10});
    return m;
}

// The spectrum record of an entry, owned by no measurement so that adding it copies its values
// and point count as they are.
void fill_spectrum(SpectrumRecord& s, const ExpEntry& e)
{
    s.values.clear();
    set_name(s.header.name, e.name);
    const size_t n = std::min<size_t>(e.values.size(), kMaxPoints);
    std::copy_n(e.values.begin(), n, s.values.first(n).begin());
    s.point_count = static_cast<int32_t>(n);
    s.spectrum_type = e.mode.spectrum_type;
    s.geometry = e.mode.geometry;
    s.filter = e.mode.filter;
    s.aperture = e.mode.aperture;
}

void add_recipe(Collections& collections, Measurement& m, const ExpEntry& e, Recipe& scratch)
{
    scratch.component_count = 0;
    Colorant tmpl = colorant_template();
    for (const ExpComponent& part : e.recipe) {
        if (scratch.component_count >= kMaxComponents) {
            log_printf("HF: '%s' names more than %d colorants, the rest dropped\n",
                       utf16_to_utf8(name_view(m.header.name)).c_str(), kMaxComponents);
            break;
        }
        set_name(tmpl.name, part.colorant);
        Colorant* c = colorant_db_find_or_add(nullptr, &tmpl, false);
        if (!c) {
            log_printf("HF: colorant '%s' of '%s' could not be had, component skipped\n",
                       utf16_to_utf8(part.colorant).c_str(), utf16_to_utf8(name_view(m.header.name)).c_str());
            continue;
        }
        scratch.components[scratch.component_count++] = {c, part.amount};
    }
    if (scratch.component_count > 0)
        collections.add_recipe(m, &scratch);
}

} // namespace

int exp_import(Collections& collections, std::span<const ExpEntry> entries)
{
    MeasurementPtr tmpl = standard_template();
    SpectrumPtr spectrum = spectrum_new();
    RecipePtr recipe = recipe_new();
    if (!tmpl || !spectrum || !recipe) {
        log_printf("HF: out of memory, no standard created\n");
        return 0;
    }
    int created = 0;
    for (const ExpEntry& e : entries) {
        Measurement* m = collections.create_measurement(tmpl.get(), MeasurementKind::Standard, nullptr);
        if (!m)
            break;
        ++created;
        fill_spectrum(*spectrum, e);
        if (SpectrumRecord* s = collections.add_spectrum(*m, -1, spectrum.get()))
            spectrum_refresh_spline(*s);
        if (!e.recipe.empty() && m->recipe_count() == 0)
            add_recipe(collections, *m, e, *recipe);
    }
    return created;
}
