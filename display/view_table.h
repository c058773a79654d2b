// The views of the main window in the order of its tab row, with the names the tabs show.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class ViewKind { Spectrum, CieLab, Lab3d, CieXy, Visual, Qc, Measurements, Recipes, Log };

struct ViewInfo {
    ViewKind kind;
    std::u16string_view name;  // the tab's text
};

// Every view, in tab-row order.
std::span<const ViewInfo> view_table();
// The tabs shown: every view, the "Log" only while the "Terminal" setting is on.
std::vector<ViewKind> visible_views(bool terminal);
// The view a tab row starts on: the one named by the "View mode" setting, else "Spectrum".
ViewKind initial_view(std::u16string_view view_mode);
// The name of a view: the "View mode" setting stores it, and the Russian tab shows it.
std::u16string_view view_name(ViewKind kind);
// The tab text of a view in the interface language.
std::u16string view_caption(ViewKind kind);
