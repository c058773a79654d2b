// Names the program's CGATS files add to the standard ones, so that reading a file it wrote gives
// back standards, their samples' links and measurements of several spectra. ArgyllCMS's tools
// carry fields they do not know through unchanged.
#pragma once

#include <string_view>

inline constexpr std::string_view kCgatsMeasurementField = "TINTRACK_MEASUREMENT";  // number shared by its sets
inline constexpr std::string_view kCgatsKindField = "TINTRACK_KIND";                // "standard" or "sample"
inline constexpr std::string_view kCgatsStandardField = "TINTRACK_STANDARD";        // a sample's standard, or ""
inline constexpr std::string_view kCgatsSpectrumField = "TINTRACK_SPECTRUM";        // the spectrum's name
inline constexpr std::string_view kCgatsKindStandard = "standard";
inline constexpr std::string_view kCgatsKindSample = "sample";
