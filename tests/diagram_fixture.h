// Standards and samples of chosen CIELab colours in the collections, for the graph and diagram
// tests: each measurement gets one spectrum synthesised for its colour on 400..700 nm by 10 nm.
#pragma once

#include "collections/collections.h"
#include "test_document.h"
#include "colour/record_colour.h"
#include "colour/synthetic_spectrum.h"
#include "measure/grid.h"
#include "measure/interpolation.h"
#include "measure/measurement.h"

#include <string>

// A standard or sample of `c` named `name` whose spectrum has (nearly) the colour `lab` under the
// current conditions; its spectrum, with a valid spline. nullptr when the colour cannot be made.
inline SpectrumRecord* add_coloured(Collections& c, MeasurementKind kind, std::u16string_view name, const Lab& lab,
                                    Measurement* linked = nullptr)
{
    Measurement* m = c.create_measurement(nullptr, kind, linked);
    if (!m)
        return nullptr;
    set_name(m->header.name, name);
    set_grid(*m, {.first = 400, .last = 700, .step = 10});
    SpectrumRecord* s = c.add_spectrum(*m, -1, nullptr);
    if (!s || spectrum_from_lab(m, &lab, current_colour_conditions()) != 0)
        return nullptr;
    s->point_count = grid_of(*m).points();
    spline_build(*s);
    return s;
}

// The same in the test's document.
inline SpectrumRecord* add_coloured(MeasurementKind kind, std::u16string_view name, const Lab& lab,
                                    Measurement* linked = nullptr)
{
    return add_coloured(collections(), kind, name, lab, linked);
}

// The CIELab of a record under the current conditions.
inline Lab lab_of(const SpectrumRecord* s)
{
    Lab lab{};
    record_lab(s, lab, current_colour_conditions());
    return lab;
}
