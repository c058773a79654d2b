// The instrument texts of a record that no CxF element holds, the reference tile's serial number
// and the software of the readings, under the names the CxF writers give them: a Tag of the
// Object's TagCollection "Instrument" in CxF 3, a string CustomAttribute of the Color in
// version 2. Each is written only when the record has it.
#pragma once

#include "measure/record_fwd.h"

#include <string>
#include <string_view>

inline constexpr std::string_view kReferenceSerialText = "ReferenceSerialNumber";
inline constexpr std::string_view kSoftwareText = "SoftwareVersion";

// Sets the field that `name` stands for to `value` (8-bit text, cut to fit); false, changing
// nothing, for any other name.
bool read_instrument_text(std::string_view name, std::string_view value, Measurement& m);

// The CxF 3 TagCollection of the record's texts, its lines indented by `indent` spaces; empty
// when the record has neither.
std::string cxf3_instrument_tags(const Measurement& m, int indent);
