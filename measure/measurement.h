// The program's measurements, spectra and recipes as C++ values: texts as strings, a spectrum's
// values sized to its points, a measurement owning its spectra, accumulators and recipes in
// lists. A copy is a C++ copy. The fixed layouts of records.h are the drivers' alone (the program
// sees them as driver::Measurement and so on, at the driver boundary in device/); the capacities
// stay as limits that are checked where data enters.
#pragma once

#include "base/copy_box.h"
#include "base/on_demand_array.h"
#include "base/text_field.h"
#include "measure/record_handle.h"
#include "measure/records.h"
#include "measure/release_subscription.h"
#include "measure/stored_values.h"
#include "measure/stated_colour.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct Measurement;
struct SpectrumRecord;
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

using NameText = TextField<char16_t, kNameCapacity>;
using CommentText = TextField<char16_t, kCommentCapacity>;
using ByteText = TextField<char, kTextCapacity>;

// Index names of the computed colour block.
enum ColourIndex : int {
    kL = 0, kA, kB, kLchL, kC, kH, kX, kY, kZ, kXn, kYn, kZn, kx, ky, kxyY,
    kL99, kC99, kH99, kA99, kB99, kHunterL, kHunterA, kHunterB,
};

// Parametric factors of a measurement's tolerance set (tolerance_set.h), when not all 1.
struct ToleranceFactors {
    double cmc_l = 1.0, cmc_c = 1.0;
    double kl = 1.0, kc = 1.0, kh = 1.0;
};

// Fields every tree node starts with. The links belong to the list that holds the node.
struct NodeHeader {
    MeasurementKind kind{};
    int32_t selected = 0;            // linked into a selection list
    NameText name;
    uintptr_t tree_item = 0;         // opaque handle of whoever shows the tree; 0 while not shown
    Measurement* owner = nullptr;    // for spectra and recipes: the measurement holding them
    NodeHeader* next = nullptr;      // circular doubly linked list links
    NodeHeader* previous = nullptr;
    int32_t created = 0;             // creation time, seconds since 1970
    int32_t modified = 0;
    int32_t written = 0;             // set by the CxF v2 writer while it groups output
    HandleSlot slot;                 // what handles to the record find (record_handle.h)
};

// One spectrum of a measurement, measured under one set of instrument conditions.
struct SpectrumRecord {
    NodeHeader header;
    int32_t point_count = 0;
    int32_t spectrum_type = 0;       // TT_SPECTRUM_*
    int32_t geometry = 0;            // TT_GEOMETRY_*
    int32_t filter = 0;              // TT_FILTER_*
    int32_t filter_position = 0;
    int32_t aperture = 0;            // tenths of a millimetre
    ByteText geometry_text;
    double angle = 0.0;
    double temperature = 0.0;
    double humidity = 0.0;
    OnDemandArray<double, 3> correction;  // corr_L, corr_a, corr_b
    StoredValues values;           // fractions, 1.0 = 100 %, with the slopes of their spline
    int32_t spline_valid = 0;        // the values' spline is marked and may be used
    uint32_t display_colour = 0;     // low 24 bits RGB, top bit set when valid
    OnDemandArray<double, kColourCacheSize> colour;
    double gloss = 0.0;
    int32_t reading_count = 0;       // Nmeas
    int32_t profiled = 0;
    OnDemandArray<double, 6> reading_statistics;
    OnDemandArray<double, kMaxPoints> work_buffer;  // fluorescent part, zero until used
    CopyBox<StatedColour> stated;    // the colour a file stated for a colour-only record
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
    CommentText comment;
    int32_t component_count = 0;
    RecipeComponent components[kMaxComponents] = {};
    SpectrumRecord* substrate = nullptr;  // a spectrum of the owner, or none
    double delta_e = 0.0;
};

// ---- lifetime ----------------------------------------------------------------------------
// Records are released through these handles, which tell the release listeners first.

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

// The records a measurement owns, in order; list[i] is the i-th record. A single record is held
// in place, more in an array of their own: most measurements have one or two spectra and
// neither accumulators nor recipes.
template <typename Record, typename Deleter>
class RecordList {
public:
    using Ptr = std::unique_ptr<Record, Deleter>;

    RecordList() = default;
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;
    ~RecordList() { clear(); }

    Record* operator[](int i) const { return items()[i]; }
    int size() const { return static_cast<int>(size_); }
    bool empty() const { return size_ == 0; }
    int index_of(const Record* r) const
    {
        for (uint32_t i = 0; i < size_; ++i)
            if (items()[i] == r)
                return static_cast<int>(i);
        return -1;
    }
    Record* insert(int position, Ptr record)
    {
        reserve(size_ + 1);
        Record** list = items();
        for (uint32_t i = size_; i > static_cast<uint32_t>(position); --i)
            list[i] = list[i - 1];
        list[position] = record.release();
        ++size_;
        return list[position];
    }
    Record* push_back(Ptr record) { return insert(size(), std::move(record)); }
    // Takes the record out of the list and hands it over; empty when it is not listed.
    Ptr take(const Record* r)
    {
        const int at = index_of(r);
        if (at < 0)
            return {};
        Record** list = items();
        Ptr p(list[at]);
        for (uint32_t i = static_cast<uint32_t>(at); i + 1 < size_; ++i)
            list[i] = list[i + 1];
        list[--size_] = nullptr;
        return p;
    }
    // Releases the records in list order.
    void clear()
    {
        for (uint32_t i = 0; i < size_; ++i)
            Deleter{}(items()[i]);
        if (capacity_ != 0)
            delete[] many_;
        one_ = nullptr;
        size_ = capacity_ = 0;
    }

private:
    Record* const* items() const { return capacity_ == 0 ? &one_ : many_; }
    Record** items() { return capacity_ == 0 ? &one_ : many_; }
    void reserve(uint32_t n)
    {
        if (n <= (capacity_ == 0 ? 1u : capacity_))
            return;
        const uint32_t capacity = std::max<uint32_t>(n, capacity_ == 0 ? 4u : capacity_ * 2);
        Record** many = new Record*[capacity]();
        std::copy_n(items(), size_, many);
        if (capacity_ != 0)
            delete[] many_;
        many_ = many;
        capacity_ = capacity;
    }

    union {
        Record* one_ = nullptr;
        Record** many_;
    };
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;  // 0 while at most one record is held, in place
};

// One standard or sample with its instrument, comment, tolerances and custom attributes.
struct Measurement {
    NodeHeader header;
    NameText manufacturer;
    NameText model;
    ByteText serial_number;
    ByteText reference_serial_number;
    ByteText software_version;
    CommentText comment;
    Measurement* linked_standard = nullptr;
    RecordList<SpectrumRecord, SpectrumDeleter> spectra;
    RecordList<SpectrumRecord, SpectrumDeleter> accumulators;
    RecordList<Recipe, RecipeDeleter> recipes;
    int32_t first_wavelength = 0;    // nm; shared grid of all spectra of this measurement
    int32_t last_wavelength = 0;
    int32_t step = 0;
    int32_t custom_value_count = 0;
    OnDemandArray<double, kMaxCustomValues> custom_values;
    int32_t no_export = 0;
    int32_t tolerance_formula = 0;   // 0 = dEab, 1 = dEcmc
    OnDemandArray<double, 6> tolerances;                      // dE, dL, da, db, dC, dH
    OnDemandArray<std::array<double, 3>, 4> tolerance_points;
    double thickness = 0.0;
    CopyBox<ToleranceFactors> tolerance_factors;

    int spectrum_count() const { return spectra.size(); }
    int accumulator_count() const { return accumulators.size(); }
    int recipe_count() const { return recipes.size(); }

    Measurement() = default;
    // A deep copy: its own spectra, accumulators and recipes (substrates pointing at its own
    // spectra), no links, owner or tree item; the linked standard is shared.
    Measurement(const Measurement& other);
    Measurement& operator=(const Measurement& other);
    // Releases the spectra, then the accumulators, then the recipes, each in list order.
    ~Measurement();

    // Copies every field but the lists and the header's links (what measurement_copy takes).
    void copy_fields(const Measurement& other);
};

// An empty measurement of the given kind.
MeasurementPtr measurement_new(MeasurementKind kind);
// A copy of `tmpl`'s fields owning nothing yet: no spectra, accumulators or recipes, no owner,
// links or tree item.
MeasurementPtr measurement_copy(const Measurement& tmpl);
// An empty spectrum record without owner (an accumulator, a scratch record).
SpectrumPtr spectrum_new();
// An empty recipe record.
RecipePtr recipe_new();

// Adds a spectrum at position (-1 appends), optionally copied from a template and resampled from
// the template owner's grid onto m's grid. nullptr (m unchanged) when full or out of memory.
SpectrumRecord* spectrum_add(Measurement& m, int position, const SpectrumRecord* tmpl);
// Makes the spectrum m lists at `index` what spectrum_add would have made of it as a template:
// for a record built elsewhere and handed over whole instead of copied.
void spectrum_settle(Measurement& m, int index);
// Unlinks a spectrum or accumulator from its owner, clears recipe substrates pointing at it and
// releases it (announcing the release first).
void spectrum_remove(SpectrumRecord* s);
// Carries tmpl's values on its owner's grid onto s's owner's grid; false when a grid is invalid.
bool spectrum_resample(SpectrumRecord& s, const SpectrumRecord& tmpl);
// Recomputes the spline slopes through the record's values on its owner's grid.
void spectrum_refresh_spline(SpectrumRecord& s);
// The record's work buffer (kMaxPoints doubles, zero-filled at first use, released with the
// record).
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

// Sets a name from a UTF-16 string, cut to its capacity.
void set_name(NameText& dst, std::u16string_view src);
void set_name(char16_t (&dst)[kNameCapacity], std::u16string_view src);
// The text of a name or comment, at most `capacity` units of it.
template <size_t N>
std::u16string_view name_view(const TextField<char16_t, N>& s, size_t capacity = N)
{
    return s.view().substr(0, capacity);
}
// Length of a zero-terminated UTF-16 field.
std::u16string_view name_view(const char16_t* s, size_t capacity = kNameCapacity);
