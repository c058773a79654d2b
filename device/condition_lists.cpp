#include "device/condition_lists.h"

#include "measure/condition_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

std::string_view driver_text(const char* text)
{
    return text ? std::string_view(text, strnlen(text, TT_TEXT_CAPACITY - 1)) : std::string_view();
}

std::vector<ListEntry> entries_of(ConditionList list, const Spectro& d)
{
    std::vector<ListEntry> out;
    switch (list) {
    case ConditionList::Mode:
        for (int32_t code = 0; code < 5; ++code)
            if (d.modes[code])
                out.push_back({spectrum_type_text(code), code});
        break;
    case ConditionList::Geometry:
        for (int32_t code = 0; code < 5; ++code)
            if (d.geometries[code])
                out.push_back({geometry_text(code, d.geometries[TT_GEOMETRY_ANGLE], driver_text(d.geometry_text)), code});
        break;
    case ConditionList::Filter:
        for (int32_t code = 0; code < 15; ++code)
            if (d.filters[code])
                out.push_back({std::string("UV ") + filter_text(code), code});
        break;
    case ConditionList::Aperture: {
        const int n = std::clamp(d.aperture_count, 0, static_cast<int>(std::size(d.apertures)));
        for (int i = 0; i < n; ++i)
            out.push_back({aperture_text(d.apertures[i]), d.apertures[i]});
        break;
    }
    }
    return out;
}

bool has_setter(ConditionList list, const Spectro& d)
{
    switch (list) {
    case ConditionList::Mode: return d.set_mode != nullptr;
    case ConditionList::Geometry: return d.set_geometry != nullptr;
    case ConditionList::Filter: return d.set_filter != nullptr;
    case ConditionList::Aperture: return d.set_aperture != nullptr;
    }
    return false;
}

} // namespace

ConditionListState condition_list_fill(ConditionList list, const Spectro* driver, int32_t& setting)
{
    ConditionListState state;
    if (!driver)
        return state;
    state.entries = entries_of(list, *driver);
    if (state.entries.empty())
        return state;
    state.selected = condition_list_find(state, setting);
    if (state.selected < 0) {
        state.selected = 0;
        setting = state.entries[0].code;
    }
    state.enabled = state.entries.size() >= 2 && has_setter(list, *driver);
    return state;
}

int condition_list_find(const ConditionListState& state, int32_t code)
{
    for (size_t i = 0; i < state.entries.size(); ++i)
        if (state.entries[i].code == code)
            return static_cast<int>(i);
    return -1;
}

bool filter_position_enabled(const ConditionListState& filters)
{
    return filters.selected >= 0 && static_cast<size_t>(filters.selected) < filters.entries.size() &&
           filter_has_position(filters.entries[filters.selected].code);
}
