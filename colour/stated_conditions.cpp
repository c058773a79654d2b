#include "colour/stated_conditions.h"

#include "base/fixed_text.h"
#include "colour/cielab.h"
#include "colour/illuminant.h"
#include "colour/observer.h"

#include <cmath>
#include <limits>

namespace {

bool same_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

const Illuminant* illuminant_named(std::string_view text)
{
    text = trimmed(text);
    if (text.empty())
        return nullptr;
    // The list's own name first: a short name may repeat another illuminant's name.
    for (const Illuminant* ill : illuminant_list())
        if (same_ignoring_ascii_case(text_view(ill->name), text))
            return ill;
    for (const Illuminant* ill : illuminant_list())
        if (same_ignoring_ascii_case(text_view(ill->short_name), text))
            return ill;
    return nullptr;
}

std::string illuminant_list_name(std::string_view text)
{
    if (const Illuminant* ill = illuminant_named(text))
        return std::string(text_view(ill->name));
    return std::string(trimmed(text));
}

std::string_view observer_list_name(std::string_view text)
{
    text = trimmed(text);
    for (std::string_view two : {"CIE1931", "2", "2°", "2\xB0", "2_Degree", "2 deg"})
        if (same_ignoring_ascii_case(text, two))
            return "CIE1931";
    for (std::string_view ten : {"CIE1964", "10", "10°", "10\xB0", "10_Degree", "10 deg"})
        if (same_ignoring_ascii_case(text, ten))
            return "CIE1964";
    return {};
}

const Observer* observer_named(std::string_view text)
{
    const std::string name(observer_list_name(text));
    return name.empty() ? nullptr : observer_by_name(name.c_str());
}

std::string stated_conditions_text(const StatedColour& colour)
{
    return colour.illuminant + "/" + colour.observer;
}

StatedLookup stated_lookup(const StatedColour& colour)
{
    return {illuminant_named(colour.illuminant), observer_named(colour.observer)};
}

bool conditions_differ_from_stated(const StatedColour& colour, const ColourConditions& cc)
{
    const StatedLookup stated = stated_lookup(colour);
    return !stated.known() || stated.illuminant != cc.illuminant || stated.observer != cc.observer;
}

bool stated_xyz(const StatedColour& colour, double& X, double& Y, double& Z)
{
    const StatedLookup stated = stated_lookup(colour);
    if (!stated.known()) {
        X = Y = Z = std::numeric_limits<double>::quiet_NaN();
        return false;
    }
    double xyz[3];
    const Lab lab{colour.L, colour.a, colour.b};
    lab_to_xyz(lab, std::span<const double, 3>(stored_white(*stated.illuminant, stated.observer), 3), xyz);
    X = xyz[0];
    Y = xyz[1];
    Z = xyz[2];
    return true;
}
