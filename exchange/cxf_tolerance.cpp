#include "exchange/cxf_tolerance.h"

#include "exchange/cxf_layout.h"
#include "exchange/tolerance_extended.h"
#include "measure/measurement.h"

#include <charconv>
#include <cmath>

namespace {

constexpr std::string_view kFormulaNames[] = {"dEab", "dEcmc", "dE94", "dE2000"};

struct Factor {
    std::string_view cxf2, cxf3;
    double ToleranceSet::*member;
};
constexpr Factor kFactors[] = {
    {"dEcmc_l", "l", &ToleranceSet::cmc_l},   {"dEcmc_c", "c", &ToleranceSet::cmc_c},
    {"dE2000_kL", "kL", &ToleranceSet::kl}, {"dE2000_kC", "kC", &ToleranceSet::kc},
    {"dE2000_kH", "kH", &ToleranceSet::kh},
};

struct Component {
    std::string_view cxf3;
    double ToleranceSet::*member;
};
constexpr Component kComponents[] = {
    {"dL", &ToleranceSet::dl}, {"da", &ToleranceSet::da}, {"db", &ToleranceSet::db},
    {"dC", &ToleranceSet::dc}, {"dH", &ToleranceSet::dh},
};

bool usable_factor(double v)
{
    return std::isfinite(v) && v > 0;
}

// The shortest text that reads back as the same double.
void append_number(std::string& out, double v)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, r.ptr);
}

void attribute(std::string& out, std::string_view name, double v)
{
    out += ' ';
    out += name;
    out += "=\"";
    append_number(out, v);
    out += '"';
}

} // namespace

std::string_view cxf2_tolerance_name(int32_t formula)
{
    return tolerance_formula_known(formula) ? kFormulaNames[formula] : std::string_view();
}

int32_t cxf2_tolerance_formula(std::string_view name)
{
    for (int32_t i = 0; i < 4; ++i)
        if (kFormulaNames[i] == name)
            return i;
    return -1;
}

int cxf2_factor_attributes(const ToleranceSet& set, CxfFactorAttribute (&out)[5])
{
    int n = 0;
    for (const Factor& f : kFactors)
        if (set.*f.member != 1.0)
            out[n++] = {f.cxf2, set.*f.member};
    return n;
}

bool cxf2_apply_factor_attribute(std::string_view name, double value, ToleranceSet& set)
{
    for (const Factor& f : kFactors)
        if (f.cxf2 == name) {
            if (usable_factor(value))
                set.*f.member = value;
            return true;
        }
    return false;
}

bool cxf3_is_tolerance_element(std::string_view parsed_name)
{
    return parsed_name.size() == kCxf3ToleranceNamespace.size() + 1 + kCxf3ToleranceElement.size() &&
           parsed_name.substr(0, kCxf3ToleranceNamespace.size()) == kCxf3ToleranceNamespace &&
           parsed_name[kCxf3ToleranceNamespace.size()] == '|' &&
           parsed_name.substr(kCxf3ToleranceNamespace.size() + 1) == kCxf3ToleranceElement;
}

std::string cxf3_tolerance_line(const ToleranceSet& set, int indent)
{
    if (!tolerance_set_stated(set))
        return {};
    const std::string_view formula = cxf2_tolerance_name(static_cast<int32_t>(set.formula));
    std::string out(static_cast<size_t>(indent), ' ');
    out += "<tt:";
    out += kCxf3ToleranceElement;
    out += " xmlns:tt=\"";
    out += kCxf3ToleranceNamespace;
    out += '"';
    if (!formula.empty()) {
        out += " Formula=\"";
        out += formula;
        out += '"';
    }
    attribute(out, "Limit", set.limit > kNearZero ? set.limit : 0.0);
    for (const Component& c : kComponents)
        if (set.*c.member > kNearZero)
            attribute(out, c.cxf3, set.*c.member);
    for (const Factor& f : kFactors)
        if (set.*f.member != 1.0)
            attribute(out, f.cxf3, set.*f.member);
    out += "/>\n";
    return out;
}

void cxf3_read_tolerance(const XmlAttributes& attributes, ToleranceSet& set)
{
    if (const int32_t f = cxf2_tolerance_formula(attributes.get("Formula")); f >= 0)
        set.formula = static_cast<ToleranceFormula>(f);
    if (const char* v = attributes.find("Limit"))
        set.limit = cxf_double(v);
    for (const Component& c : kComponents)
        if (const char* v = attributes.find(c.cxf3))
            set.*c.member = cxf_double(v);
    for (const Factor& f : kFactors)
        if (const char* v = attributes.find(f.cxf3))
            if (const double x = cxf_double(v); usable_factor(x))
                set.*f.member = x;
}
