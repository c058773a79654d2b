// Measurement and spectrum records: the fixed-layout records that hold every standard, sample
// and spectrum. They cross the driver plug-in boundary as raw memory, so field order, widths and
// capacities are fixed; on a 32-bit build the byte offsets are asserted in measurement.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct Measurement;
struct SpectrumRecord;
struct Recipe;

// Kind code at the start of every tree node.
enum class MeasurementKind : int32_t {
    Sample = 0,
    Standard = 1,
    Spectrum = 2,
    Recipe = 3,
    ColorantsDatabase = 4,
    ListHead = 6,
};

inline constexpr int kNameCapacity = 256;          // UTF-16 units of a node name
inline constexpr int kCommentCapacity = 1024;      // UTF-16 units of a measurement comment
inline constexpr int kTextCapacity = 256;          // bytes of an 8-bit text field
inline constexpr int kMaxSpectra = 64;             // spectra per measurement
inline constexpr int kMaxAccumulators = 3;         // averaging accumulators per measurement
inline constexpr int kMaxRecipes = 32;             // recipes per measurement
inline constexpr int kMaxPoints = 1024;            // values per spectrum
inline constexpr int kMaxCustomValues = 16;        // "GSValue%d" attributes
inline constexpr int kColourCacheSize = 23;        // computed colour block
inline constexpr double kNearZero = 2.220446049250313e-16;  // "not set" threshold for doubles

// Fields every tree node starts with.
struct NodeHeader {
    MeasurementKind kind;
    char16_t name[kNameCapacity];
    uint8_t reserved0[32];
    uintptr_t tree_item;         // opaque handle of whoever shows the tree; 0 while not shown
    Measurement* owner;          // for spectra and recipes: the measurement holding them
    NodeHeader* next;            // circular doubly linked list links
    NodeHeader* previous;
    int32_t created;             // creation time, seconds since 1970
    int32_t modified;
    int32_t written;             // set by the CxF v2 writer while it groups output
    int32_t selected;            // linked into a selection list
};

// One standard or sample with its instrument, comment, tolerances and custom attributes.
struct Measurement {
    NodeHeader header;
    char16_t manufacturer[kNameCapacity];
    char16_t model[kNameCapacity];
    char serial_number[kTextCapacity];
    char reference_serial_number[kTextCapacity];
    char software_version[kTextCapacity];
    char16_t comment[kCommentCapacity];
    Measurement* linked_standard;
    int32_t reserved1;
    int32_t spectrum_count;
    SpectrumRecord* spectra[kMaxSpectra];
    int32_t accumulator_count;
    SpectrumRecord* accumulators[kMaxAccumulators];
    int32_t recipe_count;
    Recipe* recipes[kMaxRecipes];
    int32_t reserved2;
    int32_t first_wavelength;    // nm; shared grid of all spectra of this measurement
    int32_t last_wavelength;
    int32_t step;
    int32_t reserved3;
    double custom_values[kMaxCustomValues];
    int32_t custom_value_count;
    int32_t no_export;
    int32_t tolerance_formula;   // 0 = dEab, 1 = dEcmc
    int32_t reserved4;
    double tolerances[6];        // dE, dL, da, db, dC, dH
    double tolerance_points[4][3];
    double thickness;
};

// Index names of the computed colour block.
enum ColourIndex : int {
    kL = 0, kA, kB, kLchL, kC, kH, kX, kY, kZ, kXn, kYn, kZn, kx, ky, kxyY,
    kL99, kC99, kH99, kA99, kB99, kHunterL, kHunterA, kHunterB,
};

// One spectrum of a measurement, measured under one set of instrument conditions.
struct SpectrumRecord {
    NodeHeader header;
    int32_t point_count;
    int32_t spectrum_type;       // 0 Reflectance .. 4 Custom
    int32_t geometry;            // 0 SPIN .. 4 all
    char geometry_text[kTextCapacity];
    double angle;
    int32_t filter;              // UV filter code 0..14
    int32_t filter_position;
    double temperature;
    double humidity;
    int32_t aperture;            // tenths of a millimetre
    int32_t reserved1;
    double correction[3];        // corr_L, corr_a, corr_b
    double values[kMaxPoints];   // fractions, 1.0 = 100 %
    double spline[kMaxPoints];   // slope of the interpolating spline at each grid point
    int32_t spline_valid;
    int32_t reserved2;
    double colour[kColourCacheSize];
    uint32_t display_colour;     // low 24 bits RGB, top bit set when valid
    int32_t reserved3;
    double gloss;
    int32_t reading_count;       // Nmeas
    int32_t reserved4;
    double reading_statistics[6];
    uint8_t reserved5[8];
    int32_t profiled;
    double* work_buffer;         // fluorescent part (kMaxPoints doubles), owned
};

// Minimal recipe record: the fields the measurement code touches.
struct Recipe {
    NodeHeader header;
    char16_t comment[kCommentCapacity];
    SpectrumRecord* substrate;   // a spectrum of the owner, or none
    double delta_e;
};

// Wavelength grid of a measurement: valid when first, last and step are non-zero and first < last.
bool grid_is_valid(int32_t first, int32_t last, int32_t step);
// Number of grid points first, first + step, ... <= last; 0 when the grid is not valid.
int grid_point_count(int32_t first, int32_t last, int32_t step);
// Points first, first + step, ... <= last, at most kMaxPoints (one when first = last); 0 when
// step <= 0 or last < first. Safe bound for a loop over any grid a file or record may hold.
int grid_points(int32_t first, int32_t last, int32_t step);
// grid_points of a measurement's grid.
int measurement_points(const Measurement& m);
// A record's point count kept inside its values array.
int stored_points(const SpectrumRecord& r);

// Allocates a zero-filled measurement of the given kind; nullptr when memory is exhausted.
Measurement* measurement_new(MeasurementKind kind);
// Releases a measurement with its spectra, accumulators and recipes.
void measurement_free(Measurement* m);

struct MeasurementDeleter {
    void operator()(Measurement* m) const { measurement_free(m); }
};
using MeasurementPtr = std::unique_ptr<Measurement, MeasurementDeleter>;

// Adds a spectrum at position (-1 appends), optionally copied from a template and resampled from
// the template owner's grid onto m's grid. nullptr (m unchanged) when full or out of memory.
SpectrumRecord* spectrum_add(Measurement& m, int position, const SpectrumRecord* tmpl);
// Unlinks a spectrum from its owner, clears recipe substrates pointing at it and releases it.
void spectrum_remove(SpectrumRecord* s);
// Releases a record that has no owner (or whose owner no longer lists it).
void spectrum_free(SpectrumRecord* s);
// Carries tmpl's values on its owner's grid onto s's owner's grid; false when a grid is invalid.
bool spectrum_resample(SpectrumRecord& s, const SpectrumRecord& tmpl);
// Recomputes the spline slopes through the record's values on its owner's grid.
void spectrum_refresh_spline(SpectrumRecord& s);

// Appends an allocated accumulator; false (nothing owned) when all 3 are in use.
bool measurement_add_accumulator(Measurement& m, SpectrumRecord* acc);
// Appends a recipe record and takes ownership; false (nothing owned) when all 32 are in use.
bool measurement_add_recipe(Measurement& m, Recipe* r);

// Natural-order comparison: runs of digits compare by value ("F2" < "F10").
int natural_compare(std::u16string_view a, std::u16string_view b);
int natural_compare(std::string_view a, std::string_view b);

// Sets a fixed-capacity UTF-16 name from a UTF-16 string, cut to fit and zero-terminated.
void set_name(char16_t (&dst)[kNameCapacity], std::u16string_view src);
// Length of a zero-terminated UTF-16 field.
std::u16string_view name_view(const char16_t* s, size_t capacity = kNameCapacity);
