// The measuring conditions of an EXP record, spelled by character position in its MODE text.
#pragma once

#include "measure/record_fwd.h"

#include <cstdint>
#include <string_view>

struct ExpMode {
    int32_t spectrum_type = TT_SPECTRUM_REFLECTANCE;
    int32_t geometry = TT_GEOMETRY_SPIN;
    int32_t filter = TT_FILTER_NONE;
    int32_t aperture = 80;  // tenths of a millimetre

    friend bool operator==(const ExpMode&, const ExpMode&) = default;
};

// Character 0 "T" transmittance, else reflectance; 2 "E" specular excluded; 3 "E" UV excluded
// (400 nm); 4 the aperture: "L" 25 mm, "M" 12 mm, "S" 6 mm, "U" 3 mm, else 8 mm. A position past
// the text counts as any other character.
ExpMode exp_mode(std::string_view text);
