// A standard's tolerance set in CxF documents.
//
// CxF 2: the ΔE limit is a `Tolerance` block whose `FunctionGeneric/Name` names the formula
// ("dEab", "dEcmc", "dE94", "dE2000"); the factors that are not 1 are custom attributes of the
// standard's `Color` ("dEcmc_l", "dEcmc_c", "dE2000_kL", "dE2000_kC", "dE2000_kH"), which readers
// that do not know them pass over.
//
// CxF 3 has no element for a tolerance (its ColorDifferenceValues hold measured differences), so
// the set of a standard's Object is one element of this program's own namespace inside the Object:
//   <tt:Tolerance xmlns:tt="urn:tintrack:cxf3-tolerance" Formula="dE2000" Limit="0.8" dL="0.5" kL="2"/>
// with the attributes Formula and Limit, dL da db dC dH for the component limits that are set and
// l c kL kC kH for the factors that are not 1. Readers of CxF 3 skip elements of other namespaces.
#pragma once

#include "measure/tolerance_set.h"

#include <cstdint>
#include <string>
#include <string_view>

class XmlAttributes;

// The `FunctionGeneric/Name` of a formula's ΔE block; empty for codes without one.
std::string_view cxf2_tolerance_name(int32_t formula);
// The formula code of a `FunctionGeneric/Name`; -1 when it names no ΔE block.
int32_t cxf2_tolerance_formula(std::string_view name);

// The CxF 2 custom attributes of a set's factors that are not 1, in writing order.
struct CxfFactorAttribute {
    std::string_view name;
    double value;
};
int cxf2_factor_attributes(const ToleranceSet& set, CxfFactorAttribute (&out)[5]);
// Sets the factor a custom attribute of a `Color` names; false for other names. A factor of 0 or
// less, or not a number, is not taken (the factor stays 1).
bool cxf2_apply_factor_attribute(std::string_view name, double value, ToleranceSet& set);

// The namespace of the CxF 3 tolerance element, and its local name.
inline constexpr std::string_view kCxf3ToleranceNamespace = "urn:tintrack:cxf3-tolerance";
inline constexpr std::string_view kCxf3ToleranceElement = "Tolerance";
// True for the element's name as the parser gives it ("<namespace>|Tolerance").
bool cxf3_is_tolerance_element(std::string_view parsed_name);
// The element's line for an Object at `indent` spaces, with its line end; empty for a set that is
// not tolerance_set_extended (objects of such standards are written as before, without a set).
std::string cxf3_tolerance_line(const ToleranceSet& set, int indent);
// The set the element's attributes give, over `set`. Attributes that are missing keep their
// value; a Formula this program does not know leaves the formula as it was.
void cxf3_read_tolerance(const XmlAttributes& attributes, ToleranceSet& set);
