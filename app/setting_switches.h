// The check boxes of the panel's settings group: each mirrors one integer setting.
#pragma once

#include "app/command_ids.h"
#include "base/settings.h"

#include <cstdint>
#include <span>

struct SettingSwitch {
    CommandId id;
    int32_t Settings::*value;
};

// Every settings check box with the setting it stores.
std::span<const SettingSwitch> setting_switches();
// The setting of check box `id`, or nullptr for an id that is no settings check box.
int32_t* setting_switch(Settings& s, int id);
