// How the tristimulus sums weight the measured wavelengths: the plain sum of S·x̄·R over the
// record's own wavelengths, or the weighting factors of ASTM E308 (colour/e308_weights.h), which
// instrument and QC software use.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The codes are those of the setting "Weighting".
enum class Weighting : int32_t {
    Sum = 0,         // plain sum over the measured wavelengths
    E308Table5 = 1,  // ASTM E308 Table 5 type: data not corrected for bandpass
    E308Table6 = 2,  // ASTM E308 Table 6 type: data corrected for bandpass (or with none)
};

// The weighting of a setting's value; an unknown code is the plain sum.
constexpr Weighting weighting_from_code(int32_t code)
{
    return code == 1 ? Weighting::E308Table5 : code == 2 ? Weighting::E308Table6 : Weighting::Sum;
}

// The method an exchange file states for its tristimulus values; files state the E308 tables
// or a method they do not name.
enum class TristimulusMethod : uint8_t { Unstated, E308Table5, E308Table6, E308OneNm, Unknown };

// Command-line names: "sum", "e308-table5", "e308-table6".
constexpr const char* weighting_option_name(Weighting w)
{
    return w == Weighting::E308Table5 ? "e308-table5" : w == Weighting::E308Table6 ? "e308-table6" : "sum";
}
inline std::optional<Weighting> weighting_from_option_name(std::string_view name)
{
    for (Weighting w : {Weighting::Sum, Weighting::E308Table5, Weighting::E308Table6})
        if (name == weighting_option_name(w))
            return w;
    return std::nullopt;
}
