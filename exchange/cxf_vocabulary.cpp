#include "exchange/cxf_vocabulary.h"

#include "exchange/cxf_text.h"

#include <iterator>

namespace {

constexpr Cxf2SpectrumName kCxf2Spectra[] = {
    {TT_SPECTRUM_REFLECTANCE, "Spectrum_Reflectance", ""},
    {TT_SPECTRUM_TRANSMITTANCE, "Spectrum_Transmittance", ""},
    {TT_SPECTRUM_TOTAL_TRANSMITTANCE, "Spectrum_TotalTransmittance", ""},
    {TT_SPECTRUM_HAZE, "Spectrum_Custom", "Haze"},
    {TT_SPECTRUM_CUSTOM, "Spectrum_Custom", ""},
};

// Row i is filter code i. The first row of a text is the one that text reads back as when its
// CustomOrPartial matches no row.
constexpr Cxf2FilterName kCxf2Filters[] = {
    {TT_FILTER_NONE, "Filter_None", 0.0},
    {TT_FILTER_400_EXCLUDED, "Filter_UVExcluded", 400.0},
    {TT_FILTER_400_PARTIAL, "Filter_Partial", 400.0},
    {TT_FILTER_420_EXCLUDED, "Filter_UVExcluded", 420.0},
    {TT_FILTER_420_PARTIAL, "Filter_Partial", 420.0},
    {TT_FILTER_460_EXCLUDED, "Filter_UVExcluded", 460.0},
    {TT_FILTER_460_PARTIAL, "Filter_Partial", 460.0},
    {TT_FILTER_D65, "Filter_UVD65", 0.0},
    {TT_FILTER_SP64_WHITENESS, "", 0.0},
    {TT_FILTER_SP64_DAYGLO, "", 0.0},
    {TT_FILTER_CUSTOM, "Filter_Custom", 0.0},
    {TT_FILTER_M0, "Filter_M0", 0.0},
    {TT_FILTER_M1, "Filter_M1", 0.0},
    {TT_FILTER_M2, "Filter_M2", 0.0},
    {TT_FILTER_M3, "Filter_M3", 0.0},
};

constexpr Cxf2SphereName kCxf2Spheres[] = {
    {TT_GEOMETRY_SPIN, "Sphere_Included"},
    {TT_GEOMETRY_SPEX, "Sphere_Excluded"},
};

constexpr std::string_view kPlainIllumination = "LED";

// Row i is filter code i; the SP64 filters are written as a custom filter, which reads back as
// the custom filter itself.
constexpr Cxf3FilterName kCxf3Filters[] = {
    {TT_FILTER_NONE, "NONE", "Filter_None", kPlainIllumination, false, true},
    {TT_FILTER_400_EXCLUDED, "400E", "Filter_UVExcluded", kPlainIllumination, false, true},
    {TT_FILTER_400_PARTIAL, "400P", "Filter_Partial", kPlainIllumination, false, true},
    {TT_FILTER_420_EXCLUDED, "420E", "Filter_UVExcluded", kPlainIllumination, false, false},
    {TT_FILTER_420_PARTIAL, "420P", "Filter_Partial", kPlainIllumination, false, false},
    {TT_FILTER_460_EXCLUDED, "460E", "Filter_UVExcluded", kPlainIllumination, false, false},
    {TT_FILTER_460_PARTIAL, "460P", "Filter_Partial", kPlainIllumination, false, false},
    {TT_FILTER_D65, "D65", "Filter_UVD65", kPlainIllumination, false, true},
    {TT_FILTER_SP64_WHITENESS, "WHT", "Filter_Custom", kPlainIllumination, false, false},
    {TT_FILTER_SP64_DAYGLO, "DG", "Filter_Custom", kPlainIllumination, false, false},
    {TT_FILTER_CUSTOM, "CU", "Filter_Custom", kPlainIllumination, false, true},
    {TT_FILTER_M0, "M0", "Filter_None", "M0_Incandescent", false, true},
    {TT_FILTER_M1, "M1", "Filter_None", "M1_Daylight", false, true},
    {TT_FILTER_M2, "M2", "Filter_None", "M2_UVExcluded", false, true},
    {TT_FILTER_M3, "M3", "Filter_None", "M3_Polarized", true, true},
};
constexpr Cxf3FilterName kCxf3UnknownFilter = {-1, "UNK", "Filter_Custom", kPlainIllumination, false, false};

constexpr Cxf2SphereName kCxf3Spheres[] = {
    {TT_GEOMETRY_SPIN, "Specular_Included"},
    {TT_GEOMETRY_SPEX, "Specular_Excluded"},
};

template <typename Row, size_t N>
bool in_table(const Row (&)[N], int32_t code)
{
    return code >= 0 && static_cast<size_t>(code) < N;
}

} // namespace

std::span<const Cxf2SpectrumName> cxf2_spectrum_names()
{
    return kCxf2Spectra;
}

const Cxf2SpectrumName* cxf2_spectrum_name(int32_t type)
{
    return in_table(kCxf2Spectra, type) ? &kCxf2Spectra[type] : nullptr;
}

int32_t cxf2_spectrum_type(std::string_view text, std::string_view custom_type_name)
{
    for (const Cxf2SpectrumName& row : kCxf2Spectra)
        if (row.text == text && row.custom_type_name == custom_type_name)
            return row.type;
    for (const Cxf2SpectrumName& row : kCxf2Spectra)
        if (row.text == text && row.custom_type_name.empty())
            return row.type;
    return -1;
}

std::span<const Cxf2FilterName> cxf2_filter_names()
{
    return kCxf2Filters;
}

Cxf2FilterName cxf2_filter_name(int32_t filter)
{
    return in_table(kCxf2Filters, filter) ? kCxf2Filters[filter] : Cxf2FilterName{filter, "", 0.0};
}

int32_t cxf2_filter_code(std::string_view text, int32_t custom_or_partial)
{
    if (text.empty())
        return -1;
    for (const Cxf2FilterName& row : kCxf2Filters)
        if (row.text == text && row.custom_or_partial == custom_or_partial)
            return row.filter;
    for (const Cxf2FilterName& row : kCxf2Filters)
        if (row.text == text)
            return row.filter;
    return -1;
}

std::span<const Cxf2SphereName> cxf2_sphere_names()
{
    return kCxf2Spheres;
}

std::string_view cxf2_sphere_text(int32_t geometry)
{
    return in_table(kCxf2Spheres, geometry) ? kCxf2Spheres[geometry].text : std::string_view();
}

int32_t cxf2_sphere_geometry(std::string_view text)
{
    for (const Cxf2SphereName& row : kCxf2Spheres)
        if (row.text == text)
            return row.geometry;
    return -1;
}

std::span<const Cxf3FilterName> cxf3_filter_names()
{
    return kCxf3Filters;
}

const Cxf3FilterName& cxf3_filter_name(int32_t filter)
{
    return in_table(kCxf3Filters, filter) ? kCxf3Filters[filter] : kCxf3UnknownFilter;
}

int32_t cxf3_filter_from_device_filter(std::string_view text)
{
    for (const Cxf3FilterName& row : kCxf3Filters)
        if (row.read_back && row.device_filter == text && row.illumination == kPlainIllumination)
            return row.filter;
    return -1;
}

int32_t cxf3_filter_from_illumination(std::string_view text)
{
    for (const Cxf3FilterName& row : kCxf3Filters)
        if (row.read_back && row.illumination != kPlainIllumination && row.illumination == text)
            return row.filter;
    return -1;
}

std::span<const Cxf2SphereName> cxf3_sphere_names()
{
    return kCxf3Spheres;
}

std::string_view cxf3_sphere_text(int32_t geometry)
{
    return in_table(kCxf3Spheres, geometry) ? kCxf3Spheres[geometry].text : std::string_view();
}

int32_t cxf3_sphere_geometry(std::string_view text)
{
    return text == kCxf3Spheres[1].text ? TT_GEOMETRY_SPEX : TT_GEOMETRY_SPIN;
}

std::string cxf3_geometry_key(int32_t geometry, double angle, std::string_view text)
{
    switch (geometry) {
    case TT_GEOMETRY_SPIN: return "SPIN";
    case TT_GEOMETRY_SPEX: return "SPEX";
    case TT_GEOMETRY_ANGLE: {
        std::string out;
        append_fixed(out, angle, 0);
        return out;
    }
    case TT_GEOMETRY_TEXT: return std::string(text);
    case TT_GEOMETRY_ALL: return "All";
    default: return "UNK";
    }
}

namespace {

struct MethodName {
    TristimulusMethod method;
    std::string_view text;
};
constexpr MethodName kMethods[] = {
    {TristimulusMethod::E308Table5, "E308_Table5"},
    {TristimulusMethod::E308Table6, "E308_Table6"},
    {TristimulusMethod::E308OneNm, "E308_1nm"},
    {TristimulusMethod::Unknown, "unknown"},
};

// The illuminants CxF 3 names; any other is "Custom".
constexpr std::string_view kCxf3Illuminants[] = {
    "A", "B", "C", "D50", "D55", "D60", "D65", "D75", "E", "F2", "F3", "F7", "F9", "F10", "F11", "F12",
    "9300", "TL84", "TL83", "UL30", "UL35", "UL50",
};

} // namespace

std::string_view cxf3_method_text(TristimulusMethod method)
{
    for (const MethodName& row : kMethods)
        if (row.method == method)
            return row.text;
    return {};
}

TristimulusMethod cxf3_method(std::string_view text)
{
    for (const MethodName& row : kMethods)
        if (row.text == text)
            return row.method;
    return TristimulusMethod::Unknown;
}

TristimulusMethod cxf3_method_of(Weighting weighting)
{
    switch (weighting) {
    case Weighting::E308Table5: return TristimulusMethod::E308Table5;
    case Weighting::E308Table6: return TristimulusMethod::E308Table6;
    case Weighting::Sum: break;
    }
    return TristimulusMethod::Unknown;
}

std::string_view cxf3_illuminant_text(std::string_view short_name)
{
    for (std::string_view name : kCxf3Illuminants)
        if (name == short_name)
            return name;
    return "Custom";
}

std::string_view cxf3_observer_text(int field_angle)
{
    return field_angle == 2 ? "2_Degree" : field_angle == 10 ? "10_Degree" : "Custom_CMF";
}
