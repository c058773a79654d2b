#include "device/colour_service.h"

#include "colour/whiteness.h"

#include "base/encoding.h"
#include "colour/cielab.h"
#include "colour/colour_conditions.h"
#include "colour/colour_snapshot.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/synthetic_spectrum.h"
#include "colour/tristimulus.h"
#include "measure/interpolation.h"
#include "device/driver_records.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace {

// The published conditions: replaced whole under the lock, read by taking a reference under it,
// so a service always works on one consistent snapshot that lives until it is done.
std::mutex g_published_mutex;
std::shared_ptr<const ColourSnapshot> g_published;

std::shared_ptr<const ColourSnapshot> published()
{
    std::lock_guard lock(g_published_mutex);
    return g_published;
}

// Names the record "from <what> at <illuminant>/<observer>", dates it, and builds it for the XYZ.
int build_from_xyz(SpectrumRecord& record, const double* xyz, const char* what, const ColourConditions& cc)
{
    if (!cc.illuminant || !cc.observer || !record.header.owner)
        return -1;
    set_name(record.header.name, u"from " + cp1251_to_utf16(what) + u" at " +
                                     cp1251_to_utf16(cc.illuminant->short_name) + u"/" +
                                     cp1251_to_utf16(cc.observer->short_name));
    record.header.created = static_cast<int32_t>(std::time(nullptr));
    return spectrum_record_from_xyz(&record, xyz, cc);
}

// A wavelength as the whole nanometre below it; values that are no wavelength give none.
bool whole_wavelength(double lambda, int& out)
{
    if (!(lambda > -1e9 && lambda < 1e9))
        return false;
    out = static_cast<int>(lambda);
    return true;
}

} // namespace

void colour_service_publish(const ColourConditions& conditions)
{
    // Copied outside the lock: readers never wait for the copy.
    auto next = std::make_shared<const ColourSnapshot>(conditions);
    std::lock_guard lock(g_published_mutex);
    g_published.swap(next);
    // The previous snapshot goes with `next` after the lock, or with its last reader.
}

namespace {

int serve(int operation, SpectrumRecord* record, void* argument)
{
    const std::shared_ptr<const ColourSnapshot> snapshot = published();
    static const ColourConditions kNone{};
    const ColourConditions& cc = snapshot ? snapshot->conditions() : kNone;
    double* values = static_cast<double*>(argument);
    switch (operation) {
    case TT_COLOUR_ILLUMINANT:
        return illuminant_to_record(*record, cc.illuminant) ? 0 : -1;
    case TT_COLOUR_FROM_LAB: {
        if (!values || !cc.illuminant || !cc.observer)
            return -1;
        const double* white = stored_white(*cc.illuminant, cc.observer);
        double xyz[3];
        lab_to_xyz(Lab{values[0], values[1], values[2]}, std::span<const double, 3>(white, 3), xyz);
        return build_from_xyz(*record, xyz, "Lab", cc);
    }
    case TT_COLOUR_FROM_XYZ:
        return values ? build_from_xyz(*record, values, "XYZ", cc) : -1;
    case TT_COLOUR_WHITENESS: {
        if (!values)
            return -1;
        *values = cie_whiteness(record, cc);
        return std::isnan(*values) ? -1 : 0;
    }
    case TT_COLOUR_VALUE_AT: {
        int lambda = 0;
        if (!values || !record->header.owner || !whole_wavelength(*values, lambda))
            return -1;
        *values = record_value_at(record, lambda);
        return 0;
    }
    case TT_COLOUR_XYZ: {
        if (!values || !record->header.owner || !cc.illuminant || !cc.observer)
            return -1;
        TristimulusBlock block{};
        tristimulus_compute(record, block, cc.illuminant, cc.observer, cc.weighting);
        values[0] = block[0];
        values[1] = block[1];
        values[2] = block[2];
        return 0;
    }
    case TT_COLOUR_ADJUST_TO_XYZ:
        return spectrum_adjust_to_xyz(record, values, cc);
    default:
        return -1;
    }
}

} // namespace

int TT_CDECL driver_colour_service(int operation, driver::SpectrumRecord* record, void* argument)
{
    if (!record)
        return -1;
    // The service works on a program record on the driver record's grid, written back after. Both
    // live on this (the driver's) thread only and are never released through the handles that
    // tell the collections of a release.
    Measurement owner;
    SpectrumRecord r;
    r.header.kind = MeasurementKind::Spectrum;
    if (const driver::Measurement* m = record->header.owner) {
        set_grid(owner, driver_grid(*m));
        r.header.owner = &owner;
    }
    spectrum_from_driver(*record, r);
    const int result = serve(operation, &r, argument);
    spectrum_to_driver(r, *record);
    return result;
}
