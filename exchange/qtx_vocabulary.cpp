#include "exchange/qtx_vocabulary.h"

#include "measure/measurement.h"

#include "base/encoding.h"

#include <algorithm>

namespace {

template <typename T>
struct Word {
    std::string_view text;
    T value;
};

// Each group is tried in order; the first word the VIEWING text contains decides.
constexpr Word<int32_t> kTypes[] = {
    {"%R", TT_SPECTRUM_REFLECTANCE},
    {"%T", TT_SPECTRUM_TRANSMITTANCE},
};
constexpr Word<int32_t> kGeometries[] = {
    {"SCI", TT_GEOMETRY_SPIN},
    {"SCE", TT_GEOMETRY_SPEX},
    {"45/0", TT_GEOMETRY_ANGLE},
};
constexpr Word<int32_t> kApertures[] = {{"LAV", 260}, {"MAV", 160}, {"SAV", 50}};
constexpr int32_t kDefaultAperture = 160;
constexpr Word<int32_t> kFilters[] = {
    {"UV Inc", TT_FILTER_NONE},
    {"UV 400", TT_FILTER_400_EXCLUDED},
    {"UV 420", TT_FILTER_420_EXCLUDED},
    {"UV 460", TT_FILTER_460_EXCLUDED},
    {"UV Cal", TT_FILTER_D65},
};

template <typename T, size_t N>
const Word<T>* first_contained(std::string_view text, const Word<T> (&words)[N])
{
    for (const Word<T>& w : words)
        if (text.find(w.text) != std::string_view::npos)
            return &w;
    return nullptr;
}

struct GeometryTexts {
    std::string_view specular, geometry, component;
};
constexpr GeometryTexts kGeometryTexts[] = {{"SCI", "d/8", "I"}, {"SCE", "d/8", "E"}, {"", "45/0", "N/A"}};
constexpr GeometryTexts kOtherGeometry = {"", "", "N/A"};

struct FilterTexts {
    std::string_view uv, cutoff;
};
// By filter code 0..7; the partial filters have no word of their own.
constexpr FilterTexts kFilterTexts[] = {
    {"UV Inc", "None"}, {"UV 400", "400"}, {"", "None"}, {"UV 420", "420"},
    {"", "None"},       {"UV 460", "460"}, {"", "None"}, {"UV Cal", "D65"},
};
constexpr FilterTexts kOtherFilter = {"", "None"};

void blank_line_breaks(std::string& s)
{
    std::replace_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
}

} // namespace

void qtx_read_viewing(std::string_view text, SpectrumRecord& s)
{
    if (const auto* w = first_contained(text, kTypes))
        s.spectrum_type = w->value;
    if (const auto* w = first_contained(text, kGeometries)) {
        s.geometry = w->value;
        if (w->value == TT_GEOMETRY_ANGLE)
            s.angle = 45;
    }
    const auto* aperture = first_contained(text, kApertures);
    s.aperture = aperture ? aperture->value : kDefaultAperture;
    const auto* filter = first_contained(text, kFilters);
    s.filter = filter ? filter->value : TT_FILTER_NONE;
}

QtxConditionTexts qtx_condition_texts(const SpectrumRecord& s)
{
    QtxConditionTexts t;
    t.type = s.spectrum_type == TT_SPECTRUM_TRANSMITTANCE || s.spectrum_type == TT_SPECTRUM_TOTAL_TRANSMITTANCE ? "T" : "R";
    // "MAV" reads as 16 mm: only a larger area is "LAV", so that each word reads back as itself.
    t.area = s.aperture > 160 ? "LAV" : s.aperture > 60 ? "MAV" : "SAV";
    const GeometryTexts& g = s.geometry >= 0 && s.geometry < 3 ? kGeometryTexts[s.geometry] : kOtherGeometry;
    t.specular = g.specular;
    t.geometry = g.geometry;
    t.component = g.component;
    const FilterTexts& f = s.filter >= 0 && s.filter < 8 ? kFilterTexts[s.filter] : kOtherFilter;
    t.uv = f.uv;
    t.cutoff = f.cutoff;
    return t;
}

std::string qtx_text(std::u16string_view text)
{
    std::string s = utf16_to_cp1251(text);
    blank_line_breaks(s);
    return s;
}

std::string qtx_text(std::string_view bytes)
{
    std::string s(bytes);
    blank_line_breaks(s);
    return s;
}

std::string qtx_name(std::u16string_view name)
{
    std::string s = qtx_text(name);
    if (const size_t comma = s.find(','); comma != std::string::npos)
        s[comma] = '.';
    return s;
}

std::string qtx_pair_value(std::string_view bytes)
{
    std::string s = qtx_text(bytes);
    std::replace(s.begin(), s.end(), ',', ';');
    return s;
}
