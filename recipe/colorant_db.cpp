#include "recipe/colorant_db.h"

#include "base/file_time.h"
#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/log.h"
#include "base/text_catalogue.h"
#include "base/text_case.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

namespace {

// The application's one database and whoever shows it.
struct ColorantDbState {
    ColorantDatabase* db = nullptr;
    ColorantDbListener listener = nullptr;
};

ColorantDbState& state()
{
    static ColorantDbState s;
    return s;
}

std::u16string_view name_of(const Colorant* c)
{
    return c ? text_view(c->name) : std::u16string_view();
}

std::string name_utf8(std::u16string_view name)
{
    return utf16_to_utf8(name);
}

} // namespace

Colorant colorant_template()
{
    Colorant c{};
    copy_text(c.name, text16("RecipeNewColorant"));
    c.density = 1.0;
    c.concentration = 100.0;
    return c;
}

ColorantDatabase* colorant_db()
{
    return state().db;
}

ColorantDatabase* colorant_db_get()
{
    ColorantDbState& s = state();
    if (s.db)
        return s.db;
    auto* db = new ColorantDatabase{};
    db->header.kind = MeasurementKind::ColorantsDatabase;
    copy_text(db->header.name, std::u16string_view(u"Colorants"));
    db->header.created = static_cast<int32_t>(file_time_now());
    s.db = db;
    if (s.listener)
        s.listener(*db, true);
    return db;
}

Colorant* colorant_db_find(const ColorantDatabase& db, std::u16string_view name)
{
    for (int i = 0; i < db.count; ++i)
        if (equal_ignoring_case(name_of(db.colorants[i]), name))
            return db.colorants[i];
    return nullptr;
}

int colorant_db_index(const ColorantDatabase& db, const Colorant* c)
{
    for (int i = 0; i < db.count; ++i)
        if (db.colorants[i] == c)
            return i;
    return -1;
}

Colorant* colorant_db_find_or_add(ColorantDatabase* db, const Colorant* tmpl, bool make_base)
{
    if (!db)
        db = colorant_db_get();
    if (!db)
        return nullptr;
    // An existing colorant is found even in a full database; only appending needs room.
    if (tmpl)
        if (Colorant* found = colorant_db_find(*db, name_of(tmpl)))
            return found;
    const Colorant source = tmpl ? *tmpl : colorant_template();
    if (db->count >= kMaxColorants) {
        log_printf("main: colorants database full (%d colorants), colorant '%s' not added\n", kMaxColorants,
                   name_utf8(name_of(&source)).c_str());
        return nullptr;
    }
    auto* c = static_cast<Colorant*>(std::malloc(sizeof(Colorant)));
    if (!c)
        return nullptr;
    *c = source;
    c->use_count = 0;  // uses belong to recipes of this database, not to the template
    db->colorants[db->count++] = c;
    if (make_base)
        db->base = c;
    db->header.modified = 1;
    return c;
}

int colorant_name_compare(const Colorant* a, const Colorant* b)
{
    return name_of(a).compare(name_of(b));
}

void colorant_db_sort(ColorantDatabase& db)
{
    // The base never moves by a swap: the result is the exchange sort's own, so it is done as such
    // (at most 1024 colorants).
    int i = 0;
    while (i + 1 < db.count) {
        Colorant*& left = db.colorants[i];
        Colorant*& right = db.colorants[i + 1];
        if (left != db.base && right != db.base && colorant_name_compare(left, right) > 0) {
            std::swap(left, right);
            if (i > 0)
                --i;
        } else {
            ++i;
        }
    }
}

void colorant_db_free(ColorantDatabase* db)
{
    if (!db)
        return;
    ColorantDbState& s = state();
    if (s.db == db) {
        if (s.listener)
            s.listener(*db, false);
        s.db = nullptr;
    }
    for (int i = 0; i < db->count; ++i)
        std::free(db->colorants[i]);
    delete db;
}

int colorant_db_used_count(const ColorantDatabase& db)
{
    int used = 0;
    for (int i = 0; i < db.count; ++i)
        used += db.colorants[i]->use_count;
    return used;
}

bool colorant_db_remove(ColorantDatabase& db, int index)
{
    if (index < 0 || index >= db.count || db.colorants[index]->use_count != 0)
        return false;
    Colorant* c = db.colorants[index];
    if (db.base == c)
        db.base = nullptr;
    std::memmove(&db.colorants[index], &db.colorants[index + 1],
                 sizeof(db.colorants[0]) * static_cast<size_t>(db.count - index - 1));
    db.colorants[--db.count] = nullptr;
    std::free(c);
    db.header.modified = 1;
    return true;
}

void colorant_db_set_listener(ColorantDbListener listener)
{
    state().listener = listener;
}
