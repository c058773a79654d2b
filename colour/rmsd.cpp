#include "colour/rmsd.h"

#include "colour/colour_types.h"
#include "colour/multi_angle.h"
#include "measure/grid.h"
#include "measure/interpolation.h"
#include "measure/measurement.h"

#include <cmath>

namespace {

struct SquareSum {
    double sum = 0.0;
    long terms = 0;
};

// Adds (stored value of `grid_record` − value of `other` at the same wavelength)² over the grid.
void add_squares(const SpectrumRecord& grid_record, const SpectrumRecord* other, SquareSum& s)
{
    const WavelengthGrid grid = grid_of(*grid_record.header.owner);
    const int n = grid.points();
    for (int i = 0; i < n; ++i) {
        const double d = grid_record.values[i] - record_value_at(other, grid.wavelength_int(i));
        s.sum += d * d;
    }
    s.terms += n;
}

} // namespace

double rmsd(const SpectrumRecord* first, const SpectrumRecord* second)
{
    if (!first || !second || !first->header.owner)
        return kNotAvailable;
    SquareSum s;
    add_squares(*first, second, s);
    return s.terms > 0 ? std::sqrt(s.sum / static_cast<double>(s.terms)) : kNotAvailable;
}

double rmsd_multi_angle(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    if (!standard || !sample || !standard->header.owner || !sample->header.owner)
        return -1.0;
    SquareSum s;
    bool paired = false;
    for (const AnglePair& p : angle_pairs(*standard->header.owner, *sample->header.owner)) {
        add_squares(*p.sample, p.standard, s);
        paired = true;
    }
    if (!paired)
        return -1.0;
    return s.terms > 0 ? std::sqrt(s.sum / static_cast<double>(s.terms)) : kNotAvailable;
}
