// The device group of the control panel as a model without a screen: for each control its key,
// its identifier, whether it is enabled, its list entries and selection, its text or value.
// The connection keeps it and announces every change to an observer that the Qt panel binds to.
#pragma once

#include "device/condition_lists.h"

#include <string>
#include <vector>

enum class DeviceControl {
    Type, Port, Rate, Address, Geometry, Mode, Filter, FilterPosition, UvScale, Aperture,
    Connect, Disconnect, ForceCalibration, Calibrate, Measure, Auto, Period, Average,
};
inline constexpr int kDeviceControlCount = static_cast<int>(DeviceControl::Average) + 1;

// The control's key in the language file ("@DevMeas") and its identifier (1207).
const char* device_control_key(DeviceControl control);
int device_control_id(DeviceControl control);

struct ControlState {
    bool enabled = true;
    std::vector<ListEntry> entries;  // lists: text and code (driver and port lists: the index)
    int selected = -1;               // lists: the selected entry, -1 for none
    std::string text;                // edit fields: the text shown (UTF-8)
    int value = 0;                   // check boxes: 0 or 1; number fields: the number
    friend bool operator==(const ControlState&, const ControlState&) = default;
};

class DevicePanelObserver {
public:
    virtual ~DevicePanelObserver() = default;
    // A control's state changed; called on the user-interface thread.
    virtual void on_control_changed(DeviceControl control, const ControlState& state) = 0;
};
