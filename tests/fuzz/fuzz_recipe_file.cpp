// Feeds arbitrary bytes to the recipe table import with three measurements in the collections:
// every recipe it makes holds colorants of the database with positive finite amounts, and the
// colorants' use counts add up to the components of all recipes.
#include "base/host_services.h"
#include "base/recording_host.h"
#include "collections/collections.h"
#include "fuzz_document.h"
#include "exchange/recipe_file.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "recipe/colorant_db.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    set_host(std::make_unique<RecordingHost>(false, false));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Collections& c = fuzz_document().collections();
    c.reset();
    for (const auto& [kind, name] : {std::pair{MeasurementKind::Standard, u"S"}, std::pair{MeasurementKind::Sample, u"S"},
                                     std::pair{MeasurementKind::Sample, u"\u042d"}}) {
        MeasurementPtr t = measurement_new(kind);
        set_name(t->header.name, name);
        set_grid(*t, {400, 700, 10});
        c.create_measurement(t.get(), kind, nullptr);
    }
    const Result read = recipe_file_import(std::string_view(reinterpret_cast<const char*>(data), size), c);

    const ColorantDatabase* db = colorant_db();
    // A table that is refused adds no colorant.
    if (!read.ok() && db)
        __builtin_trap();
    int components = 0;
    for (const NodeRange<Measurement>& list : {c.standards(), c.samples()})
        for (const Measurement* m : list)
            for (int i = 0; i < m->recipe_count(); ++i) {
                const Recipe& r = *m->recipes[i];
                if (!db || r.component_count < 1 || r.component_count > kMaxComponents)
                    __builtin_trap();
                for (int k = 0; k < r.component_count; ++k)
                    if (colorant_db_index(*db, r.components[k].colorant) < 0 || !(r.components[k].amount > 0.0) ||
                        !std::isfinite(r.components[k].amount))
                        __builtin_trap();
                components += r.component_count;
            }
    if ((db ? colorant_db_used_count(*db) : 0) != components || (db && (db->count < 0 || db->count > kMaxColorants)))
        __builtin_trap();
    c.reset();
    return 0;
}
