#include "device/device_panel.h"

namespace {

struct ControlInfo {
    const char* key;
    int id;
};

constexpr ControlInfo kControls[kDeviceControlCount] = {
    {"@DevType", 1202}, {"@DevPort", 1200}, {"@DevRate", 1201}, {"@DevAddr", 1226},
    {"@DevGeom", 1208}, {"@DevMode", 1209}, {"@DevFltr", 1210}, {"@DevFPos", 1220},
    {"@DevUVSc", 1225}, {"@DevAprt", 1214}, {"@DevConn", 1203}, {"@DevDisc", 1204},
    {"@DevCalF", 1205}, {"@DevCal", 1206},  {"@DevMeas", 1207}, {"@DevAuto", 1221},
    {"@DevOnlP", 1250}, {"@DevAvg", 1211},
};

} // namespace

const char* device_control_key(DeviceControl control)
{
    return kControls[static_cast<int>(control)].key;
}

int device_control_id(DeviceControl control)
{
    return kControls[static_cast<int>(control)].id;
}
