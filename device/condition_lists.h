// The four condition lists of the device panel (geometry, mode, filter, aperture) built from a
// driver's capabilities, with the entry the setting selects and whether the list is enabled.
#pragma once

#include "device/driver_api.h"

#include <cstdint>
#include <string>
#include <vector>

enum class ConditionList { Geometry, Mode, Filter, Aperture };

// One list entry: the text shown and the code it stands for (for apertures the aperture itself).
struct ListEntry {
    std::string text;
    int32_t code = 0;
    friend bool operator==(const ListEntry&, const ListEntry&) = default;
};

struct ConditionListState {
    std::vector<ListEntry> entries;
    int selected = -1;     // index into entries; -1 when empty
    bool enabled = false;  // at least two entries and the driver has the matching setter
};

// Builds a list from the driver's capabilities (empty without a driver) in ascending code order,
// the apertures in the driver's order. Selects the entry whose code equals `setting`; when none
// does, selects the first and stores its code into `setting`.
ConditionListState condition_list_fill(ConditionList list, const Spectro* driver, int32_t& setting);
// Index of the entry with `code`, or -1.
int condition_list_find(const ConditionListState& state, int32_t code);
// The filter-position field is enabled exactly when the selected filter takes a position.
bool filter_position_enabled(const ConditionListState& filters);
