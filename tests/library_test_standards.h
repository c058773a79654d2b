// Standards for the library tests: measured ones on a 400-700 nm grid and colour-only ones with a
// stated L*a*b*, and the D65 / 10° condition they are searched under.
#pragma once

#include "colour/illuminant.h"
#include "colour/observer.h"
#include "library/colour_search.h"
#include "measure/measurement.h"
#include "measure/stated_colour.h"

#include <cmath>
#include <memory>
#include <string>

inline MeasurementPtr library_test_measured(const std::string& name, double level, double slope)
{
    MeasurementPtr m = measurement_new(MeasurementKind::Standard);
    set_name(m->header.name, std::u16string(name.begin(), name.end()));
    m->first_wavelength = 400;
    m->last_wavelength = 700;
    m->step = 10;
    SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
    for (int i = 0; i < 31; ++i)
        s->values[i] = std::clamp(level + slope * (i - 15) / 15.0 + 0.05 * std::sin(i * 0.7), 0.01, 1.0);
    s->point_count = 31;
    return m;
}

inline MeasurementPtr library_test_stated(const std::string& name, double L, double a, double b)
{
    MeasurementPtr m = measurement_new(MeasurementKind::Standard);
    set_name(m->header.name, std::u16string(name.begin(), name.end()));
    m->first_wavelength = 400;
    m->last_wavelength = 700;
    m->step = 10;
    SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
    set_stated_colour(*s, StatedColour{L, a, b, "CIE_D65", "CIE1964"});
    return m;
}

// D65 read from the sources' illuminant file, apart from the program's selections.
inline const Illuminant* library_test_d65()
{
    static const std::unique_ptr<Illuminant> d65 = [] {
        IlluminantLoad status{};
        return illuminant_read(TINTRACK_SOURCE_DIR "/data/illuminants/CIE_D65.ill", status);
    }();
    return d65.get();
}

inline LibraryCondition library_test_condition()
{
    return {library_test_d65(), &observer_cie1964, Weighting::Sum};
}
