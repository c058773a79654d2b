// Measurement and spectrum records for the program: capacities under their C++ names, the
// computed colour block's index names, owning handles, and the operations that add, remove and
// resample spectra. The records themselves are the driver-boundary layouts of records.h.
#pragma once

#include "measure/records.h"
#include "measure/release_subscription.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct Recipe;
struct Colorant;  // a colorant of the colorants database (recipe/colorant_db.h)

inline constexpr int kNameCapacity = TT_NAME_CAPACITY;
inline constexpr int kCommentCapacity = TT_COMMENT_CAPACITY;
inline constexpr int kTextCapacity = TT_TEXT_CAPACITY;
inline constexpr int kMaxSpectra = TT_MAX_SPECTRA;
inline constexpr int kMaxAccumulators = TT_MAX_ACCUMULATORS;
inline constexpr int kMaxRecipes = TT_MAX_RECIPES;
inline constexpr int kMaxPoints = TT_MAX_POINTS;
inline constexpr int kMaxCustomValues = TT_MAX_CUSTOM_VALUES;
inline constexpr int kColourCacheSize = TT_COLOUR_CACHE_SIZE;
inline constexpr int kMaxComponents = 64;  // colorants per recipe
inline constexpr double kNearZero = 2.220446049250313e-16;  // "not set" threshold for doubles

// Index names of the computed colour block.
enum ColourIndex : int {
    kL = 0, kA, kB, kLchL, kC, kH, kX, kY, kZ, kXn, kYn, kZn, kx, ky, kxyY,
    kL99, kC99, kH99, kA99, kB99, kHunterL, kHunterA, kHunterB,
};

// One colorant of a recipe and its share: a mass proportion, only ratios matter.
struct RecipeComponent {
    Colorant* colorant;  // none when the colorants database had no room for it
    double amount;
};

// A recipe of a measurement: how much of each colorant makes up its colour. Owned by the
// measurement that lists it; not shared with drivers.
struct Recipe {
    NodeHeader header;
    char16_t comment[kCommentCapacity];
    int32_t component_count;
    RecipeComponent components[kMaxComponents];
    SpectrumRecord* substrate;   // a spectrum of the owner, or none
    double delta_e;
};

// ---- lifetime ----------------------------------------------------------------------------
// Records are allocated zero-filled here and released here; everything else holds them through
// these handles or through the measurement that owns them.

struct MeasurementDeleter {
    void operator()(Measurement* m) const;
};
struct SpectrumDeleter {
    void operator()(SpectrumRecord* s) const;
};
struct RecipeDeleter {
    void operator()(Recipe* r) const;
};
using MeasurementPtr = std::unique_ptr<Measurement, MeasurementDeleter>;
using SpectrumPtr = std::unique_ptr<SpectrumRecord, SpectrumDeleter>;
using RecipePtr = std::unique_ptr<Recipe, RecipeDeleter>;

// A zero-filled measurement of the given kind; empty when memory is exhausted.
MeasurementPtr measurement_new(MeasurementKind kind);
// A byte-for-byte copy of `tmpl` owning nothing yet: no spectra, accumulators or recipes, no
// owner, links or tree item. Empty when memory is exhausted.
MeasurementPtr measurement_copy(const Measurement& tmpl);
// A zero-filled spectrum record without owner (an accumulator, a scratch record); empty on failure.
SpectrumPtr spectrum_new();
// A zero-filled recipe record; empty on failure.
RecipePtr recipe_new();

// Adds a spectrum at position (-1 appends), optionally copied from a template and resampled from
// the template owner's grid onto m's grid. nullptr (m unchanged) when full or out of memory.
SpectrumRecord* spectrum_add(Measurement& m, int position, const SpectrumRecord* tmpl);
// Unlinks a spectrum or accumulator from its owner, clears recipe substrates pointing at it and
// releases it (announcing the release first).
void spectrum_remove(SpectrumRecord* s);
// Carries tmpl's values on its owner's grid onto s's owner's grid; false when a grid is invalid.
bool spectrum_resample(SpectrumRecord& s, const SpectrumRecord& tmpl);
// Recomputes the spline slopes through the record's values on its owner's grid.
void spectrum_refresh_spline(SpectrumRecord& s);
// The record's work buffer (kMaxPoints doubles, zero-filled at first use, released with the
// record); nullptr when memory is exhausted.
double* spectrum_work_buffer(SpectrumRecord& s);

// Takes ownership of an accumulator; returns it, or nullptr when all 3 are in use (acc keeps it).
SpectrumRecord* measurement_add_accumulator(Measurement& m, SpectrumPtr&& acc);
// Takes ownership of a recipe; returns it, or nullptr when all 32 are in use (r keeps it).
Recipe* measurement_add_recipe(Measurement& m, RecipePtr&& r);
// Unlinks a recipe from its owner (marked modified) and releases it (announcing the release first).
void recipe_remove(Recipe* r);

// Called with every spectrum record just before it is released, so that whoever keeps a
// non-owning pointer to it (the current standard, selection lists) can drop it. Listeners are
// registered for the process, any number of them, each once however often it subscribes; false
// only when memory is exhausted. A listener runs on the thread that releases the record.
using RecordReleaseListener = void (*)(const SpectrumRecord& record);
bool record_release_subscribe(RecordReleaseListener listener);
// The same for every recipe record just before it is released (selection lists, the recipe dialog).
using RecipeReleaseListener = void (*)(const Recipe& recipe);
bool recipe_release_subscribe(RecipeReleaseListener listener);
// Called with every measurement just before it is released, its spectra and recipes still in
// place, for holders that come and go (a running script's variables): the listener hears of
// releases until the returned subscription goes. Empty when memory is exhausted.
using MeasurementReleaseListener = void (*)(const Measurement& measurement, void* context);
[[nodiscard]] ReleaseSubscription measurement_release_subscribe(MeasurementReleaseListener listener, void* context);

// Points stored in a record, kept inside its values array.
int stored_points(const SpectrumRecord& r);

// ---- names -------------------------------------------------------------------------------

// Natural-order comparison: runs of digits compare by value ("F2" < "F10").
int natural_compare(std::u16string_view a, std::u16string_view b);
int natural_compare(std::string_view a, std::string_view b);

// Sets a fixed-capacity UTF-16 name from a UTF-16 string, cut to fit and zero-terminated.
void set_name(char16_t (&dst)[kNameCapacity], std::u16string_view src);
// Length of a zero-terminated UTF-16 field.
std::u16string_view name_view(const char16_t* s, size_t capacity = kNameCapacity);
