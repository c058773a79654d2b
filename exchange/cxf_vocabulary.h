// Names of the instrument condition codes (spectrum type, geometry, UV filter) in the two CxF
// layouts. One table per code and layout, read by the readers and written by the writers, so that
// whatever a writer puts into a file reads back through the same row.
#pragma once

#include "colour/weighting.h"
#include "measure/record_fwd.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// ---- CxF version 2 -------------------------------------------------------------------------

// Text of the `Spectrum` element and its `CustomTypeName` attribute (empty: not written).
struct Cxf2SpectrumName {
    int32_t type;
    std::string_view text;
    std::string_view custom_type_name;
};
std::span<const Cxf2SpectrumName> cxf2_spectrum_names();
// The row of a spectrum type, or nullptr for a type without a name.
const Cxf2SpectrumName* cxf2_spectrum_name(int32_t type);
// The type a `Spectrum` text names, with its `CustomTypeName`: the row with both, else the row
// with the text and no custom name. -1 for a text of no row.
int32_t cxf2_spectrum_type(std::string_view text, std::string_view custom_type_name);

// `DeviceFilter` text and `CustomOrPartial` value of a filter code. Codes without a CxF name
// (8, 9 and any code outside 0..14) have an empty text and 0.0.
struct Cxf2FilterName {
    int32_t filter;
    std::string_view text;
    double custom_or_partial;
};
std::span<const Cxf2FilterName> cxf2_filter_names();
Cxf2FilterName cxf2_filter_name(int32_t filter);
// The filter code of a `DeviceFilter` text with the integer `CustomOrPartial`: the row with both,
// else the first row with the text. -1 for an empty text or one of no row.
int32_t cxf2_filter_code(std::string_view text, int32_t custom_or_partial);

// `SphereGeometry` texts of the two sphere geometries.
struct Cxf2SphereName {
    int32_t geometry;
    std::string_view text;
};
std::span<const Cxf2SphereName> cxf2_sphere_names();
// "Sphere_Included" or "Sphere_Excluded"; empty for other geometries.
std::string_view cxf2_sphere_text(int32_t geometry);
// The geometry of a `SphereGeometry` text; -1 for other text.
int32_t cxf2_sphere_geometry(std::string_view text);

// ---- CxF 3 ---------------------------------------------------------------------------------

// How a filter code is written in a CxF 3 `ColorSpecification` and in its condition key. Rows
// that do not `read_back` are never the result of reading their texts (another row of the same
// text is).
struct Cxf3FilterName {
    int32_t filter;
    std::string_view key;            // "NONE", "400E", ... in the condition key
    std::string_view device_filter;  // `DeviceFilter`
    std::string_view illumination;   // `DeviceIllumination`
    bool polarization;               // `DevicePolarization`
    bool read_back;
};
std::span<const Cxf3FilterName> cxf3_filter_names();
// The row of a filter code; codes outside 0..14 get the "UNK" row (Filter_Custom, LED).
const Cxf3FilterName& cxf3_filter_name(int32_t filter);
// The filter code a `DeviceFilter` text names; -1 for other text.
int32_t cxf3_filter_from_device_filter(std::string_view text);
// The filter code a `DeviceIllumination` text names (the M0..M3 illuminations); -1 for the plain
// illumination and other text.
int32_t cxf3_filter_from_illumination(std::string_view text);

// `SphereGeometry` texts of CxF 3.
std::span<const Cxf2SphereName> cxf3_sphere_names();
std::string_view cxf3_sphere_text(int32_t geometry);
// 1 for "Specular_Excluded", 0 for any other text.
int32_t cxf3_sphere_geometry(std::string_view text);

// The geometry part of a condition key: "SPIN", "SPEX", the angle as "%.0f", the geometry text,
// "All", or "UNK".
std::string cxf3_geometry_key(int32_t geometry, double angle, std::string_view text);

// `TristimulusSpec` of CxF 3: the `Method` text of a stated method ("E308_Table5", "E308_Table6",
// "E308_1nm", "unknown"; empty for Unstated) and the method a text names (other text: Unknown).
std::string_view cxf3_method_text(TristimulusMethod method);
TristimulusMethod cxf3_method(std::string_view text);
// The method the writer states for values under a weighting; the plain sum is none of the E308
// methods, so it is "unknown".
TristimulusMethod cxf3_method_of(Weighting weighting);
// The `Illuminant` text of an illuminant's short name ("D65"), "Custom" for names CxF 3 does not
// list; the `Observer` text of a field angle ("2_Degree", "10_Degree", else "Custom_CMF").
std::string_view cxf3_illuminant_text(std::string_view short_name);
std::string_view cxf3_observer_text(int field_angle);

// The CxF namespaces, compared exactly.
inline constexpr std::string_view kCxf3Namespace = "http://colorexchangeformat.com/CxF3-core";
inline constexpr std::string_view kCxf2Namespace = "http://colorexchangeformat.com/v2";
