// Illuminant/observer pairs as text, "ILL/OBS,ILL/OBS" (the "Secondary pairs" setting and the
// command line's --illuminants), and the colour conditions of the pairs judged together: the
// primary pair (the current conditions) first, then the secondary ones.
#pragma once

#include "colour/colour_conditions.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct IlluminantObserverPair {
    const Illuminant* illuminant = nullptr;
    const Observer* observer = nullptr;

    bool operator==(const IlluminantObserverPair&) const = default;
};

// An illuminant of the loaded list by its name (CIE_D65) or short name (D65), or nullptr.
const Illuminant* find_illuminant(std::string_view name);
// An observer by its name (CIE1931, CIE1964) or its field in degrees (2, 10), or nullptr.
const Observer* find_observer(std::string_view name);

// Reads up to `max_pairs` comma-separated pairs. ILL is an illuminant of the list by its name
// ("CIE_A") or short name ("A"); OBS is CIE1931 or CIE1964, or 2 or 10. Empty text gives no pairs.
// False with a message naming the item when a name is unknown, an item is not ILL/OBS, or there
// are more pairs than `max_pairs`; the caller decides how to show it.
bool parse_pairs(std::string_view text, int max_pairs, std::vector<IlluminantObserverPair>& pairs,
                 std::string& error);
// The pairs as text with the list names: "CIE_A/CIE1964,CIE_F11/CIE1964".
std::string format_pairs(std::span<const IlluminantObserverPair> pairs);

// The primary conditions, then one copy of them per secondary pair with its illuminant and
// observer in place (the metamerism illuminant stays the primary's).
std::vector<ColourConditions> pair_conditions(const ColourConditions& primary,
                                              std::span<const IlluminantObserverPair> secondary);
// `primary` and the pairs of the "Secondary pairs" setting. A setting that does not parse gives
// the primary pair alone and, in `error` when given, why.
std::vector<ColourConditions> setting_pair_conditions(const ColourConditions& primary, std::string* error = nullptr);
// The same for the conditions now in force.
std::vector<ColourConditions> current_pair_conditions(std::string* error = nullptr);
