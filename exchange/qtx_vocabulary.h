// The words of Datacolor QTX files shared by the reader and the writer: the VIEWING text that
// carries a spectrum's conditions, the condition texts written for a spectrum, and the way names
// are put on a QTX line.
#pragma once

#include "measure/record_fwd.h"

#include <string>
#include <string_view>

// Sets the conditions of `s` that the VIEWING text names: spectrum type ("%R", "%T"), geometry
// ("SCI", "SCE", "45/0" with angle 45), aperture ("LAV", "MAV", "SAV", else 160) and UV filter
// ("UV Inc", "UV 400", "UV 420", "UV 460", "UV Cal", else none). The first word of each group that
// the text contains wins; type and geometry stay as they are when none is there.
void qtx_read_viewing(std::string_view text, SpectrumRecord& s);

// The texts the writer derives from a spectrum's conditions.
struct QtxConditionTexts {
    std::string_view type;       // "T" for either transmittance, else "R"
    std::string_view area;       // "LAV" above 16 mm, "MAV" above 6 mm, else "SAV"
    std::string_view specular;   // "SCI", "SCE" or empty
    std::string_view geometry;   // "d/8", "45/0" or empty
    std::string_view component;  // "I", "E" or "N/A"
    std::string_view uv;         // "UV Inc", "UV 400", "UV 420", "UV 460", "UV Cal" or empty
    std::string_view cutoff;     // "None", "400", "420", "460" or "D65"
};
QtxConditionTexts qtx_condition_texts(const SpectrumRecord& s);

// A text as a QTX line holds it: code page 1251 with "?" for characters it has no code for, and
// line breaks as blanks (a line break would end the line and make the rest a line of its own).
std::string qtx_text(std::u16string_view text);
// The same for 8-bit text stored as it is (the serial number).
std::string qtx_text(std::string_view bytes);
// A measurement name as written: qtx_text with its first "," replaced by ".".
std::string qtx_name(std::u16string_view name);

// Pairs of MEASDLL_PARAMS ("Name:value,") that carry a record's instrument texts: the software
// of its readings as the instrument's firmware version ("unknown" when the record names none), and
// the reference tile's serial number, written only when the record has one.
inline constexpr std::string_view kQtxFirmwarePair = "FirmwareVersion";
inline constexpr std::string_view kQtxUnknownFirmware = "unknown";
inline constexpr std::string_view kQtxReferenceSerialPair = "Reference serial number";
// 8-bit text as a MEASDLL_PARAMS value: qtx_text with "," as ";", since a comma ends the pair.
std::string qtx_pair_value(std::string_view bytes);
