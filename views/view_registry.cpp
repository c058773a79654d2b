#include "views/view_registry.h"
#include "views/values_views.h"

#include <algorithm>
#include <array>

namespace {

// One row per view; a view's file adds its row here.
constexpr auto kViews = std::to_array<ViewEntry>({
    {ViewKind::Visual, create_patches_view},
    {ViewKind::Qc, create_qc_view},
    {ViewKind::Measurements, create_measurements_view},
    {ViewKind::Recipes, create_recipe_list_view},
    {ViewKind::Log, create_log_view},
});

}  // namespace

std::span<const ViewEntry> view_entries() { return kViews; }

QWidget* create_view(ViewKind kind, QWidget* parent)
{
    const auto it = std::find_if(kViews.begin(), kViews.end(),
                                 [kind](const ViewEntry& e) { return e.kind == kind; });
    return it == kViews.end() ? nullptr : it->create(parent);
}
