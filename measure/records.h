/* Measurement and spectrum records as they cross the driver plug-in boundary: plain C layouts
 * that the program and the drivers share as raw memory, the kind code every tree node starts
 * with, the instrument condition codes and the capacities. Field order, widths and capacities are
 * fixed; the layout asserts at the end pin them for 32-bit and 64-bit builds. C and C++ alike. */
#ifndef TINTRACK_MEASURE_RECORDS_H
#define TINTRACK_MEASURE_RECORDS_H

#include <stddef.h>
#include <stdint.h>
#ifdef __cplusplus
#include <type_traits>
#endif
#ifndef __cplusplus
#include <uchar.h>
#endif

/* Capacities of the fixed-size fields. */
enum {
    TT_NAME_CAPACITY = 256,        /* UTF-16 units of a node name */
    TT_COMMENT_CAPACITY = 1024,    /* UTF-16 units of a measurement comment */
    TT_TEXT_CAPACITY = 256,        /* bytes of an 8-bit text field */
    TT_MAX_SPECTRA = 64,           /* spectra per measurement */
    TT_MAX_ACCUMULATORS = 3,       /* averaging accumulators per measurement */
    TT_MAX_RECIPES = 32,           /* recipes per measurement */
    TT_MAX_POINTS = 1024,          /* values per spectrum */
    TT_MAX_CUSTOM_VALUES = 16,     /* "GSValue%d" attributes */
    TT_COLOUR_CACHE_SIZE = 23      /* computed colour block */
};

/* Kind code at the start of every tree node. */
enum {
    TT_KIND_SAMPLE = 0,
    TT_KIND_STANDARD = 1,
    TT_KIND_SPECTRUM = 2,
    TT_KIND_RECIPE = 3,
    TT_KIND_COLORANTS_DATABASE = 4,
    TT_KIND_LIST_HEAD = 6
};

/* Spectrum type (the instrument's mode); any other value is unknown. */
enum {
    TT_SPECTRUM_REFLECTANCE = 0,
    TT_SPECTRUM_TRANSMITTANCE = 1,
    TT_SPECTRUM_TOTAL_TRANSMITTANCE = 2,
    TT_SPECTRUM_HAZE = 3,
    TT_SPECTRUM_CUSTOM = 4
};

/* Measuring geometry, with the record's angle and geometry text; any other value is unknown. */
enum {
    TT_GEOMETRY_SPIN = 0,   /* integrating sphere, specular component included */
    TT_GEOMETRY_SPEX = 1,   /* integrating sphere, specular component excluded */
    TT_GEOMETRY_ANGLE = 2,  /* one illumination angle, viewing at 0 degrees */
    TT_GEOMETRY_TEXT = 3,   /* any other geometry, described by the text */
    TT_GEOMETRY_ALL = 4     /* every geometry the instrument measures at once */
};

/* UV filter, with the record's filter position for the partial and custom filters. */
enum {
    TT_FILTER_NONE = 0,
    TT_FILTER_400_EXCLUDED = 1,
    TT_FILTER_400_PARTIAL = 2,
    TT_FILTER_420_EXCLUDED = 3,
    TT_FILTER_420_PARTIAL = 4,
    TT_FILTER_460_EXCLUDED = 5,
    TT_FILTER_460_PARTIAL = 6,
    TT_FILTER_D65 = 7,
    TT_FILTER_SP64_WHITENESS = 8,
    TT_FILTER_SP64_DAYGLO = 9,
    TT_FILTER_CUSTOM = 10,
    TT_FILTER_M0 = 11,
    TT_FILTER_M1 = 12,
    TT_FILTER_M2 = 13,
    TT_FILTER_M3 = 14
};

#ifdef __cplusplus
/* The kind code as a C++ enumeration of the same width. */
enum class MeasurementKind : int32_t {
    Sample = TT_KIND_SAMPLE,
    Standard = TT_KIND_STANDARD,
    Spectrum = TT_KIND_SPECTRUM,
    Recipe = TT_KIND_RECIPE,
    ColorantsDatabase = TT_KIND_COLORANTS_DATABASE,
    ListHead = TT_KIND_LIST_HEAD,
};
#define TT_KIND_FIELD MeasurementKind
#else
#define TT_KIND_FIELD int32_t
typedef struct NodeHeader NodeHeader;
typedef struct Measurement Measurement;
typedef struct SpectrumRecord SpectrumRecord;
typedef struct Recipe Recipe;
#endif

/* The program keeps its own in-memory records under these names and sees the layouts below in the
 * namespace it names here, at the driver boundary only; a driver sees them unqualified. */
#if defined(__cplusplus) && defined(TT_DRIVER_RECORDS_NAMESPACE)
namespace TT_DRIVER_RECORDS_NAMESPACE {
#endif

/* Fields every tree node starts with. */
struct NodeHeader {
    TT_KIND_FIELD kind;
    char16_t name[TT_NAME_CAPACITY];
    uint8_t reserved0[32];
    uintptr_t tree_item;             /* opaque handle of whoever shows the tree; 0 while not shown */
    struct Measurement* owner;       /* for spectra and recipes: the measurement holding them */
    struct NodeHeader* next;         /* circular doubly linked list links */
    struct NodeHeader* previous;
    int32_t created;                 /* creation time, seconds since 1970 */
    int32_t modified;
    int32_t written;                 /* set by the CxF v2 writer while it groups output */
    int32_t selected;                /* linked into a selection list */
};

/* One standard or sample with its instrument, comment, tolerances and custom attributes. */
struct Measurement {
    struct NodeHeader header;
    char16_t manufacturer[TT_NAME_CAPACITY];
    char16_t model[TT_NAME_CAPACITY];
    char serial_number[TT_TEXT_CAPACITY];
    char reference_serial_number[TT_TEXT_CAPACITY];
    char software_version[TT_TEXT_CAPACITY];
    char16_t comment[TT_COMMENT_CAPACITY];
    struct Measurement* linked_standard;
    int32_t reserved1;
    int32_t spectrum_count;
    struct SpectrumRecord* spectra[TT_MAX_SPECTRA];
    int32_t accumulator_count;
    struct SpectrumRecord* accumulators[TT_MAX_ACCUMULATORS];
    int32_t recipe_count;
    struct Recipe* recipes[TT_MAX_RECIPES];
    int32_t reserved2;
    int32_t first_wavelength;        /* nm; shared grid of all spectra of this measurement */
    int32_t last_wavelength;
    int32_t step;
    int32_t reserved3;
    double custom_values[TT_MAX_CUSTOM_VALUES];
    int32_t custom_value_count;
    int32_t no_export;
    int32_t tolerance_formula;       /* 0 = dEab, 1 = dEcmc */
    int32_t reserved4;
    double tolerances[6];            /* dE, dL, da, db, dC, dH */
    double tolerance_points[4][3];
    double thickness;
};

/* One spectrum of a measurement, measured under one set of instrument conditions. */
struct SpectrumRecord {
    struct NodeHeader header;
    int32_t point_count;
    int32_t spectrum_type;           /* TT_SPECTRUM_* */
    int32_t geometry;                /* TT_GEOMETRY_* */
    char geometry_text[TT_TEXT_CAPACITY];
    double angle;
    int32_t filter;                  /* TT_FILTER_* */
    int32_t filter_position;
    double temperature;
    double humidity;
    int32_t aperture;                /* tenths of a millimetre */
    int32_t reserved1;
    double correction[3];            /* corr_L, corr_a, corr_b */
    double values[TT_MAX_POINTS];    /* fractions, 1.0 = 100 % */
    double spline[TT_MAX_POINTS];    /* slope of the interpolating spline at each grid point */
    int32_t spline_valid;
    int32_t reserved2;
    double colour[TT_COLOUR_CACHE_SIZE];
    uint32_t display_colour;         /* low 24 bits RGB, top bit set when valid */
    int32_t reserved3;
    double gloss;
    int32_t reading_count;           /* Nmeas */
    int32_t reserved4;
    double reading_statistics[6];
    uint8_t reserved5[8];
    int32_t profiled;
    double* work_buffer;             /* fluorescent part (TT_MAX_POINTS doubles), owned */
};

/* Layout pins: a driver built against this header sees the program's records byte for byte. */
#ifdef __cplusplus
#define TT_LAYOUT_ASSERT(condition) static_assert(condition, #condition)
#else
#define TT_LAYOUT_ASSERT(condition) _Static_assert(condition, #condition)
#endif

#if UINTPTR_MAX == 0xFFFFFFFFu
TT_LAYOUT_ASSERT(offsetof(struct NodeHeader, tree_item) == 548);
TT_LAYOUT_ASSERT(offsetof(struct NodeHeader, created) == 564);
TT_LAYOUT_ASSERT(sizeof(struct NodeHeader) == 580);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, manufacturer) == 580);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, comment) == 2372);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, linked_standard) == 4420);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, spectrum_count) == 4428);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, spectra) == 4432);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, accumulator_count) == 4688);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, recipe_count) == 4704);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, first_wavelength) == 4840);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, custom_values) == 4856);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, custom_value_count) == 4984);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, tolerance_formula) == 4992);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, tolerances) == 5000);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, tolerance_points) == 5048);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, thickness) == 5144);
TT_LAYOUT_ASSERT(sizeof(struct Measurement) == 5152);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, point_count) == 580);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, geometry_text) == 592);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, angle) == 848);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, temperature) == 864);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, aperture) == 880);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, correction) == 888);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, values) == 912);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, spline) == 9104);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, spline_valid) == 17296);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, colour) == 17304);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, display_colour) == 17488);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, gloss) == 17496);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, reading_count) == 17504);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, reading_statistics) == 17512);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, profiled) == 17568);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, work_buffer) == 17572);
TT_LAYOUT_ASSERT(sizeof(struct SpectrumRecord) == 17576);
#else
TT_LAYOUT_ASSERT(offsetof(struct NodeHeader, tree_item) == 552);
TT_LAYOUT_ASSERT(offsetof(struct NodeHeader, created) == 584);
TT_LAYOUT_ASSERT(sizeof(struct NodeHeader) == 600);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, manufacturer) == 600);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, comment) == 2392);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, linked_standard) == 4440);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, spectrum_count) == 4452);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, spectra) == 4456);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, accumulator_count) == 4968);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, recipe_count) == 5000);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, first_wavelength) == 5268);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, custom_values) == 5288);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, custom_value_count) == 5416);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, tolerance_formula) == 5424);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, tolerances) == 5432);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, tolerance_points) == 5480);
TT_LAYOUT_ASSERT(offsetof(struct Measurement, thickness) == 5576);
TT_LAYOUT_ASSERT(sizeof(struct Measurement) == 5584);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, point_count) == 600);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, geometry_text) == 612);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, angle) == 872);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, temperature) == 888);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, aperture) == 904);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, correction) == 912);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, values) == 936);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, spline) == 9128);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, spline_valid) == 17320);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, colour) == 17328);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, display_colour) == 17512);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, gloss) == 17520);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, reading_count) == 17528);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, reading_statistics) == 17536);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, profiled) == 17592);
TT_LAYOUT_ASSERT(offsetof(struct SpectrumRecord, work_buffer) == 17600);
TT_LAYOUT_ASSERT(sizeof(struct SpectrumRecord) == 17608);
#endif

#ifdef __cplusplus
static_assert(std::is_standard_layout_v<NodeHeader> && std::is_trivially_copyable_v<NodeHeader>);
static_assert(std::is_standard_layout_v<Measurement> && std::is_trivially_copyable_v<Measurement>);
static_assert(std::is_standard_layout_v<SpectrumRecord> && std::is_trivially_copyable_v<SpectrumRecord>);
#endif

#if defined(__cplusplus) && defined(TT_DRIVER_RECORDS_NAMESPACE)
} /* namespace TT_DRIVER_RECORDS_NAMESPACE */
#endif


#endif /* TINTRACK_MEASURE_RECORDS_H */
