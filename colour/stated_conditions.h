// The illuminant and observer a stated colour was given under, found in the program's lists, and
// the colour values such a colour has: its L*a*b* as given, with XYZ and xyY derived under the
// stated illuminant's white when the list knows that illuminant.
#pragma once

#include "colour/colour_conditions.h"
#include "measure/stated_colour.h"

#include <string>
#include <string_view>

struct Illuminant;
struct Observer;

// The illuminant of the list named `text` by its name ("CIE_D65") or its short name ("D65"),
// ignoring case; nullptr when the list has none.
const Illuminant* illuminant_named(std::string_view text);
// The list's name of the illuminant `text` names, or `text` itself when the list has none.
std::string illuminant_list_name(std::string_view text);
// "CIE1931" or "CIE1964" for an observer text: those names, "2"/"10", "2°"/"10°", "2_Degree" /
// "10_Degree" (CxF 3); empty for any other text.
std::string_view observer_list_name(std::string_view text);
const Observer* observer_named(std::string_view text);

// "ILL/OBS" as the illuminant and observer are kept ("CIE_D65/CIE1931").
std::string stated_conditions_text(const StatedColour& colour);

// The stated illuminant and observer, when both are in the lists.
struct StatedLookup {
    const Illuminant* illuminant = nullptr;
    const Observer* observer = nullptr;
    bool known() const { return illuminant && observer; }
};
StatedLookup stated_lookup(const StatedColour& colour);

// Whether colour values under `cc` are under other conditions than the stated ones: another
// illuminant or observer (an unknown stated illuminant is always other).
bool conditions_differ_from_stated(const StatedColour& colour, const ColourConditions& cc);

// X, Y, Z (relative to Yn = 1) of the stated L*a*b* under the stated white; false, with NaN,
// when the stated illuminant or observer is not in the lists.
bool stated_xyz(const StatedColour& colour, double& X, double& Y, double& Z);
