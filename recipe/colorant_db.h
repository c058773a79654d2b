// The colorants database: the one list of colorants (pigments, dyes and the base) that recipes
// are made of. At most one exists; it is a node of the measurement tree, created on first need.
#pragma once

#include "measure/measurement.h"

#include <cstdint>
#include <string_view>

inline constexpr int kMaxColorants = 1024;

struct Colorant {
    char16_t name[kNameCapacity];         // the key, found ignoring case
    char16_t manufacturer[kNameCapacity];
    char16_t part_number[kNameCapacity];
    double density;        // g/cm³, turns mass into volume
    double price;          // per kilogram
    int32_t use_count;     // components of recipes that use this colorant
    int32_t disabled;      // carried by CxF as the custom attribute "Disabled"
    double concentration;  // percent
};

struct ColorantDatabase {
    NodeHeader header;  // kind ColorantsDatabase, name "Colorants"
    int32_t count;
    Colorant* colorants[kMaxColorants];
    Colorant* base;     // one of the colorants, or none
};

// The new-colorant template: "Новый колорант", density 1.0, price 0, concentration 100.0.
Colorant colorant_template();

// The database, or nullptr when there is none.
ColorantDatabase* colorant_db();
// The database, created (named "Colorants", dated now, empty) when there is none; nullptr only
// when memory is exhausted.
ColorantDatabase* colorant_db_get();
// The colorant named like `tmpl` (ignoring case), left untouched; otherwise a copy of `tmpl`
// (without uses) appended, made the base with `make_base`. Without `tmpl` a copy of the template is
// appended without search. `db` empty: the database is got or created. Marks the database
// modified. nullptr when a colorant would have to be appended to a full database (logged).
Colorant* colorant_db_find_or_add(ColorantDatabase* db, const Colorant* tmpl, bool make_base);
// The colorant named `name` ignoring case, or nullptr.
Colorant* colorant_db_find(const ColorantDatabase& db, std::u16string_view name);
// Position of `c` in the database, or -1.
int colorant_db_index(const ColorantDatabase& db, const Colorant* c);
// Sorts by name (code-unit order) with the exchange sort that steps back after each swap; a pair
// is never swapped when either is the base.
void colorant_db_sort(ColorantDatabase& db);
// Releases every colorant and the database and forgets it. Recipes must no longer use it.
void colorant_db_free(ColorantDatabase* db);
// The sum of the use counts of all colorants.
int colorant_db_used_count(const ColorantDatabase& db);
// Removes colorant `index` when no recipe uses it (clearing the base first when it is the base);
// false otherwise.
bool colorant_db_remove(ColorantDatabase& db, int index);

// Told when the database node appears (created) or goes (freed): the tree that shows it.
using ColorantDbListener = void (*)(ColorantDatabase& db, bool created);
void colorant_db_set_listener(ColorantDbListener listener);

// Ordinal comparison of two names by UTF-16 code unit, as the sorts of colorants use.
int colorant_name_compare(const Colorant* a, const Colorant* b);
