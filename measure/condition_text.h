// Display texts of the instrument condition codes a spectrum carries (spectrum type, geometry,
// UV filter, aperture), and which filters take a position. Pure lookups, shared by the device
// panel, the file writers and the value catalogue.
#pragma once

#include "measure/record_fwd.h"

#include <string>
#include <string_view>

// "Reflectance", "Transmittance", "TotalTransmittance", "Haze", "Custom"; "Unknown" otherwise.
const char* spectrum_type_text(int32_t code);
// "SPIN", "SPEX", the single angle ("45/0", or `text` when not empty), `text` for a geometry
// described by text, "All"; "Unknown" otherwise.
std::string geometry_text(int32_t code, double angle, std::string_view text);
// geometry_text of a record's geometry, angle and geometry text.
std::string geometry_text(const SpectrumRecord& record);
// "No filter", "400nm Excluded", ... "M3"; "Unknown" outside 0..14.
const char* filter_text(int32_t code);
// True for the filters that take a position: 400nm and 420nm partial, and custom.
bool filter_has_position(int32_t code);
// An aperture in tenths of a millimetre as shown: 80 -> "8.0 mm".
std::string aperture_text(int32_t tenths);
