#include "views/view_registry.h"

#include <algorithm>
#include <array>

namespace {

// One row per view, in tab-row order; a view's file adds its row here.
constexpr std::array<ViewEntry, 0> kViews{};

}  // namespace

std::span<const ViewEntry> view_entries() { return kViews; }

QWidget* create_view(std::u16string_view name, QWidget* parent)
{
    const auto it = std::find_if(kViews.begin(), kViews.end(),
                                 [name](const ViewEntry& e) { return e.name == name; });
    return it == kViews.end() ? nullptr : it->create(parent);
}
