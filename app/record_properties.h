// "Spectrum preferences": the window of one spectrum record. Only the CIELab correction is
// edited; the measuring conditions are shown read-only.
#pragma once

#include "app/properties_table.h"

class Collections;
struct SpectrumRecord;

// Field ids.
enum SpectrumPropertiesId : int {
    kSpType = 102, kSpGeometry = 103, kSpAngle = 104, kSpFilter = 105, kSpFilterPosition = 106,
    kSpTemperature = 108, kSpAperture = 109, kSpCorrL = 110, kSpCorrA = 111, kSpCorrB = 112,
};

// The window: title "Свойства спектра" (English "Spectrum preferences"), its size and control table.
WindowDescription spectrum_properties_window();
// The fields of `s`: corrections "%f", spectrum type, geometry (with the record's own text as the
// fourth entry), angle "%.1f", aperture in millimetres "%.1f", filter, position "%d",
// temperature "%.2f".
FieldMap spectrum_properties_fields(const SpectrumRecord& s);
// The name of UV filter code `code` as this window lists it ("Unknown" for 5, 6 and 11..14).
std::u16string_view spectrum_properties_filter_name(int code);
// OK: the three corrections read as typed numbers (a decimal comma accepted). A field that is not
// a number refuses the whole OK and nothing changes; otherwise the corrections are stored, the
// owner measurement and `collections` (the document of `s`) are marked modified.
FieldRefusal spectrum_properties_apply(Collections& collections, SpectrumRecord& s, const FieldMap& fields);
