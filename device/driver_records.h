// The program's records and the drivers' fixed layouts (driver::Measurement, driver::SpectrumRecord):
// the conversions at the driver boundary, and an owner of a driver measurement built from one of
// the program's.
#pragma once

#include "device/driver_api.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <memory>
#include <vector>

// The grid a driver record states.
WavelengthGrid driver_grid(const driver::Measurement& m);

// The measured fields of a driver spectrum (conditions, texts, values, spline, colour cache) into
// `out`; its header keeps its own links and owner. Texts are read up to their capacity.
void spectrum_from_driver(const driver::SpectrumRecord& in, SpectrumRecord& out);
// The fields of a driver measurement (name, date, instrument texts, grid, custom values,
// tolerances) into `out`, without its spectra, kind or links.
void measurement_from_driver(const driver::Measurement& in, Measurement& out);
// The same the other way: every point of `out` past those `in` stores is 0.
void spectrum_to_driver(const SpectrumRecord& in, driver::SpectrumRecord& out);

// A driver measurement laid out from one of the program's, with its spectra (not its accumulators
// or recipes), owned here for as long as a driver call needs it.
class DriverMeasurement {
public:
    explicit DriverMeasurement(const Measurement& m);
    DriverMeasurement(const DriverMeasurement&) = delete;
    DriverMeasurement& operator=(const DriverMeasurement&) = delete;

    driver::Measurement* get() { return measurement_.get(); }

private:
    std::unique_ptr<driver::Measurement> measurement_;
    std::vector<std::unique_ptr<driver::SpectrumRecord>> spectra_;
};
