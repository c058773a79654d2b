/*
 * Maps each view kind to the function that makes its widget, through one fixed table. Both the
 * span and the lookup read that table, so a kind is available only once its row exists.
 */
#include "views/view_registry.h"

#include "views/ab_view_qt.h"
#include "views/lab3d_view_qt.h"
#include "views/curve_view_qt.h"
#include "views/values_views.h"
#include "views/xy_view_qt.h"

#include <algorithm>
#include <array>

namespace {

// One row per view; a view's file adds its row here.
constexpr ViewEntry kViews[] = {
    {ViewKind::Spectrum, create_spectrum_view},
    {ViewKind::CieLab, create_ab_view},
    {ViewKind::Lab3d, create_lab3d_view},
    {ViewKind::CieXy, create_xy_view},
    {ViewKind::Visual, create_patches_view},
    {ViewKind::Qc, create_qc_view},
    {ViewKind::Measurements, create_measurements_view},
    {ViewKind::Recipes, create_recipe_list_view},
    {ViewKind::Log, create_log_view},
};

}  // namespace

std::span<const ViewEntry> view_entries() { return kViews; }

QWidget* create_view(ViewKind kind, Document& doc, QWidget* parent)
{
    const auto it = std::find_if(std::begin(kViews), std::end(kViews),
                                 [kind](const ViewEntry& e) { return e.kind == kind; });
    // A kind without a row gives nullptr, and no creator is called; a duplicated kind would
    // resolve to its first row, because find_if stops at the first match.
    return it == std::end(kViews) ? nullptr : it->create(doc, parent);
}
