// The colour services a driver may ask for through its colour-service callback: the current
// illuminant as a spectrum, spectra built from CIELab or XYZ, the value at a wavelength, XYZ,
// one corrective step towards a target XYZ, and the CIE whiteness. Drivers call them from any
// thread (`connect` runs on the automatic-connection thread, readings may finish on a driver's
// own thread), so they never read the settings, the selections or the illuminant list: they work
// on the colour conditions the user-interface thread last published, a frozen copy
// (colour_snapshot.h) that a newer one replaces at once, as a whole.
#pragma once

#include "colour/colour_conditions.h"
#include "device/driver_api.h"

// Publishes a copy of `conditions` for the services, replacing the one before (whoever still
// works with that one finishes with it). Call on the user-interface thread whenever the
// conditions may have changed, and before handing the driver control.
void colour_service_publish(const ColourConditions& conditions);

// The callback the program installs (TT_COLOUR_* operations): 0 done, -1 when the record, its
// owner, the argument, the illuminant or observer is missing (nothing published yet counts as
// missing), or the operation is unknown.
int TT_CDECL driver_colour_service(int operation, driver::SpectrumRecord* record, void* argument);
