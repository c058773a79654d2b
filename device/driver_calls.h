// Thin wrappers over a driver's entry points: each takes the descriptor (which may be null) and
// skips an empty entry. Those returning int give -1 without a descriptor and 0 for an empty
// entry, else the entry's result. `measure` and `calibrate` also raise their events.
#pragma once

#include "device/driver_api.h"

int driver_connect(Spectro* d, const char* port, int baud_rate);
void driver_disconnect(Spectro* d);
// Calls `measure` and raises the reading event with its result, unless the driver reports
// asynchronously and the reading has started (a result of 0 or more).
int driver_measure(Spectro* d);
// Calls `calibrate` and raises the calibration event with the step code.
int driver_calibrate(Spectro* d, double value);
void driver_set_mode(Spectro* d, int spectrum_type);
void driver_set_geometry(Spectro* d, int geometry);
void driver_set_aperture(Spectro* d, int aperture);
void driver_set_filter(Spectro* d, int filter, int filter_position);
int driver_aux_op_1(Spectro* d);
int driver_aux_op_2(Spectro* d);
int driver_upload_measurement(Spectro* d, driver::Measurement* m);
int driver_clear_standards(Spectro* d);
int driver_clear_samples(Spectro* d);
