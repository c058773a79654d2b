// Records for the value catalogue tests: measurements with one or more spectra whose computed
// colour blocks are set by hand, and a row's formatted text as UTF-8.
#pragma once

#include "base/encoding.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "values/value_catalogue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

// A measurement named `name` on 400..700 nm by 10 nm with `spectra` spectra named "R1", "R2", ...
inline MeasurementPtr value_measurement(std::u16string_view name, int spectra = 1,
                                        MeasurementKind kind = MeasurementKind::Sample)
{
    MeasurementPtr m = measurement_new(kind);
    set_name(m->header.name, name);
    set_grid(*m, {.first = 400, .last = 700, .step = 10});
    for (int i = 0; i < spectra; ++i) {
        SpectrumRecord* r = spectrum_add(*m, -1, nullptr);
        r->point_count = 31;
        for (int p = 0; p < 31; ++p)
            r->values[p] = 0.5;
        set_name(r->header.name, u"R" + std::u16string(1, static_cast<char16_t>(u'1' + i)));
    }
    return m;
}

// Sets a measurement's comment, which names its test method.
inline void set_method(Measurement& m, std::u16string_view method)
{
    m.comment.assign(method);
}

// Sets the CIELab part of a record's colour block (with the matching chroma and hue).
inline void set_lab(SpectrumRecord& r, double L, double a, double b)
{
    r.colour[kL] = r.colour[kLchL] = L;
    r.colour[kA] = a;
    r.colour[kB] = b;
    r.colour[kC] = std::hypot(a, b);
    r.colour[kH] = 0.0;
}

// The text of row `key` formatted with (standard, target).
inline std::string value_text(const char* key, const ValueContext& ctx, const SpectrumRecord* standard,
                              SpectrumRecord* target)
{
    const int row = value_row_by_key(key);
    if (row < 0)
        return "<no row " + std::string(key) + ">";
    std::array<char16_t, 512> buf;
    const int n = value_format(value_catalogue()[row], buf, ctx, standard, target);
    return utf16_to_utf8(std::u16string_view(buf.data(), n));
}
