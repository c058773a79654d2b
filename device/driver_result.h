// A driver's result record taken into the program: a copy the program owns, checked against the
// record capacities, so that nothing downstream reads driver memory or outside a record.
#pragma once

#include "device/driver_api.h"
#include "measure/measurement.h"

// Copies `result` (the descriptor's result record): texts are terminated, the kind is sample or
// standard, the driver's pointers (link, accumulators, recipes, list links) are dropped, at most
// 64 spectra are taken, and a spectrum is taken only when its point count matches the grid and
// every value is finite. Each refusal is logged ("hw: ..."). Empty when the grid is unusable
// (step 0, more than 1024 points) or no spectrum is left.
MeasurementPtr driver_result_copy(const driver::Measurement& result);
