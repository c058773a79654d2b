// The colour services a driver may ask for through its colour-service callback: the current
// illuminant as a spectrum, spectra built from CIELab or XYZ, the value at a wavelength, XYZ,
// one corrective step towards a target XYZ, and the CIE whiteness. Each works under the current
// illuminant and observer.
#pragma once

#include "device/driver_api.h"

// The callback the program installs (TT_COLOUR_* operations): 0 done, -1 when the record, its
// owner, the argument, the illuminant or observer is missing, or the operation is unknown.
int TT_CDECL driver_colour_service(int operation, SpectrumRecord* record, void* argument);

// The CIE whiteness of a record under the current conditions (NaN when it cannot be had). The
// whiteness indices register it at start-up; until then the service answers NaN.
using WhitenessFunction = double (*)(const SpectrumRecord* record);
void driver_colour_set_whiteness(WhitenessFunction function);
