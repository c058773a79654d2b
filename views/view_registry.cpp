#include "views/view_registry.h"

#include <algorithm>
#include <array>

namespace {

// One row per view; a view's file adds its row here.
constexpr std::array<ViewEntry, 0> kViews{};

}  // namespace

std::span<const ViewEntry> view_entries() { return kViews; }

QWidget* create_view(ViewKind kind, QWidget* parent)
{
    const auto it = std::find_if(kViews.begin(), kViews.end(),
                                 [kind](const ViewEntry& e) { return e.kind == kind; });
    return it == kViews.end() ? nullptr : it->create(parent);
}
