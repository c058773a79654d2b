// A colour given as numbers instead of a measured spectrum: L*a*b* under a stated illuminant and
// observer (a brand colour, a CxF colour-only object). Kept beside a spectrum record that holds no
// spectral values; its measurement is then a colour-only standard.
#pragma once

#include <optional>
#include <string>

struct SpectrumRecord;

struct StatedColour {
    double L = 0.0, a = 0.0, b = 0.0;
    // The illuminant's name as the illuminant list keys it ("CIE_D65") when the list has one whose
    // name or short name ("D65") matches what the file said; else the file's text as it stands.
    std::string illuminant;
    std::string observer;    // as the observer list names it: "CIE1931" (2°) or "CIE1964" (10°)

    bool operator==(const StatedColour&) const = default;
};

// The stated colour of a record, or nothing for a measured spectrum.
std::optional<StatedColour> stated_colour(const SpectrumRecord& s);
// Makes the record colour-only with this colour (its spectral values are not used).
void set_stated_colour(SpectrumRecord& s, const StatedColour& colour);
// Makes the record a measured spectrum again.
void clear_stated_colour(SpectrumRecord& s);
