#include "display/view_table.h"

#include "base/encoding.h"
#include "base/text_catalogue.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<ViewInfo, 9> kViews{{
    {ViewKind::Spectrum, u"Spectrum"},
    {ViewKind::CieLab, u"CIELab"},
    {ViewKind::Lab3d, u"3D Lab"},
    {ViewKind::CieXy, u"CIE xy"},
    {ViewKind::Visual, u"Visual"},
    {ViewKind::Qc, u"QC"},
    {ViewKind::Measurements, u"Измерения"},
    {ViewKind::Recipes, u"Рецептуры"},
    {ViewKind::Log, u"Log"},
}};

}  // namespace

std::span<const ViewInfo> view_table() { return kViews; }

std::vector<ViewKind> visible_views(bool terminal)
{
    std::vector<ViewKind> kinds;
    for (const ViewInfo& v : kViews)
        if (v.kind != ViewKind::Log || terminal) kinds.push_back(v.kind);
    return kinds;
}

ViewKind initial_view(std::u16string_view view_mode)
{
    const auto it = std::find_if(kViews.begin(), kViews.end(),
                                 [view_mode](const ViewInfo& v) { return v.name == view_mode; });
    return it == kViews.end() ? ViewKind::Spectrum : it->kind;
}

std::u16string_view view_name(ViewKind kind) { return kViews[static_cast<size_t>(kind)].name; }

std::u16string view_caption(ViewKind kind)
{
    // Only the Russian names have a translation; the others read the same in both languages.
    if (kind == ViewKind::Measurements)
        return utf8_to_utf16(text("TabMeasurements"));
    if (kind == ViewKind::Recipes)
        return utf8_to_utf16(text("TabRecipes"));
    return std::u16string(view_name(kind));
}
