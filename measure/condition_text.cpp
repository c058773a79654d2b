#include "measure/condition_text.h"

#include "base/fixed_text.h"
#include "measure/measurement.h"

#include <cstdio>

namespace {

constexpr const char* kSpectrumTypes[] = {"Reflectance", "Transmittance", "TotalTransmittance", "Haze", "Custom"};

constexpr const char* kFilters[] = {
    "No filter", "400nm Excluded", "400nm Partial", "420nm Excluded", "420nm Partial",
    "460nm Excluded", "460nm Partial", "D65", "SP64 Whiteness", "SP64 DayGlo",
    "Custom", "M0", "M1", "M2", "M3",
};

template <size_t N>
const char* lookup(const char* const (&table)[N], int32_t code)
{
    return code >= 0 && static_cast<size_t>(code) < N ? table[code] : "Unknown";
}

} // namespace

const char* spectrum_type_text(int32_t code)
{
    return lookup(kSpectrumTypes, code);
}

std::string geometry_text(int32_t code, double angle, std::string_view text)
{
    switch (code) {
    case TT_GEOMETRY_SPIN: return "SPIN";
    case TT_GEOMETRY_SPEX: return "SPEX";
    case TT_GEOMETRY_ANGLE: {
        if (!text.empty())
            return std::string(text);
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.0f/0", angle);
        return buf;
    }
    case TT_GEOMETRY_TEXT: return std::string(text);
    case TT_GEOMETRY_ALL: return "All";
    default: return "Unknown";
    }
}

std::string geometry_text(const SpectrumRecord& record)
{
    return geometry_text(record.geometry, record.angle, text_view(record.geometry_text));
}

const char* filter_text(int32_t code)
{
    return lookup(kFilters, code);
}

bool filter_has_position(int32_t code)
{
    return code == TT_FILTER_400_PARTIAL || code == TT_FILTER_420_PARTIAL || code == TT_FILTER_CUSTOM;
}

std::string aperture_text(int32_t tenths)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f mm", tenths / 10.0);
    return buf;
}
