#include "colour/synthetic_spectrum.h"

#include "base/file_time.h"
#include "base/encoding.h"
#include "base/fixed_text.h"
#include "colour/cielab.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/tristimulus.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

namespace {

// K = Σ S·ȳ over the observer's own grid.
double observer_grid_k(const Illuminant& ill, const Observer& obs)
{
    double k = 0.0;
    if (obs.step <= 0)
        return k;
    for (long long lambda = obs.first_wavelength; lambda <= obs.last_wavelength; lambda += obs.step) {
        const int l = static_cast<int>(lambda);
        k += illuminant_value_at(&ill, l) * observer_row_at(&obs, l).y;
    }
    return k;
}

// Reconstruction vector of λ (row λ - first of the observer); zeros outside the table.
const double* reconstruction_at(const Observer& obs, int lambda)
{
    static constexpr double kZero[3] = {0.0, 0.0, 0.0};
    if (obs.step <= 0 || lambda < obs.first_wavelength || lambda > obs.last_wavelength)
        return kZero;
    const long long index = static_cast<long long>(lambda) - obs.first_wavelength;
    return index < kReconstructionCapacity ? obs.reconstruction[index] : kZero;
}

// (q·t)·factor / S at λ; where the illuminant has no power there is nothing to reconstruct: 0.
double reconstructed(const Observer& obs, const Illuminant& ill, int lambda, const double t[3], double factor)
{
    const double s = illuminant_value_at(&ill, lambda);
    if (s == 0.0)
        return 0.0;
    const double* q = reconstruction_at(obs, lambda);
    return (q[0] * t[0] + q[1] * t[1] + q[2] * t[2]) * factor / s;
}

// New values invalidate what was derived from the old ones: spline slopes and the web colour.
void values_changed(SpectrumRecord& record)
{
    spectrum_refresh_spline(record);
    record.display_colour = 0;
}

void set_comment(Measurement& m, const char* what, const Illuminant& ill, const Observer& obs)
{
    const std::u16string text = u"from " + cp1251_to_utf16(what) + u" at " + cp1251_to_utf16(ill.short_name) +
                                u"/" + cp1251_to_utf16(obs.short_name);
    copy_text(m.comment, text);
}

int write_spectrum(Measurement* m, const double* xyz, const char* what, const ColourConditions& cc)
{
    if (!m || !xyz || !cc.illuminant || !cc.observer)
        return -1;
    const Illuminant& ill = *cc.illuminant;
    const Observer& obs = *cc.observer;
    set_comment(*m, what, ill, obs);
    m->header.created = static_cast<int32_t>(file_time_now());

    SpectrumRecord* record = m->spectrum_count() > 0 ? m->spectra[0] : spectrum_add(*m, -1, nullptr);
    if (!record)
        return -1;
    return spectrum_record_from_xyz(record, xyz, cc);
}

} // namespace

int spectrum_record_from_xyz(SpectrumRecord* record, const double* xyz, const ColourConditions& cc)
{
    if (!record || !record->header.owner || !xyz || !cc.illuminant || !cc.observer)
        return -1;
    const Illuminant& ill = *cc.illuminant;
    const Observer& obs = *cc.observer;
    const double k = observer_grid_k(ill, obs);
    const WavelengthGrid grid = grid_of(*record->header.owner);
    const int n = grid.points();
    for (int i = 0; i < n; ++i) {
        const int lambda = grid.wavelength_int(i);
        record->values[i] = reconstructed(obs, ill, lambda, xyz, k);
    }
    record->point_count = n;
    values_changed(*record);
    return 0;
}

int spectrum_from_xyz(Measurement* m, const double* xyz, const ColourConditions& cc)
{
    return write_spectrum(m, xyz, "XYZ", cc);
}

int spectrum_from_lab(Measurement* m, const Lab* lab, const ColourConditions& cc)
{
    if (!m || !lab || !cc.illuminant || !cc.observer)
        return -1;
    const double* white = stored_white(*cc.illuminant, cc.observer);
    double xyz[3];
    lab_to_xyz(*lab, std::span<const double, 3>(white, 3), xyz);
    return write_spectrum(m, xyz, "Lab", cc);
}

int spectrum_adjust_to_xyz(SpectrumRecord* record, const double* target_xyz, const ColourConditions& cc)
{
    if (!record || !record->header.owner || !target_xyz || !cc.illuminant || !cc.observer)
        return -1;
    const Illuminant& ill = *cc.illuminant;
    const Observer& obs = *cc.observer;
    TristimulusBlock block;
    tristimulus_compute(record, block, &ill, &obs, cc.weighting);
    if (!std::isfinite(block[0]) || !std::isfinite(block[1]) || !std::isfinite(block[2]))
        return -1;
    const double k = observer_grid_k(ill, obs);
    const double d[3] = {(target_xyz[0] - block[0]) * k, (target_xyz[1] - block[1]) * k,
                         (target_xyz[2] - block[2]) * k};
    const WavelengthGrid grid = grid_of(*record->header.owner);
    const int n = std::min(grid.points(), stored_points(*record));
    for (int i = 0; i < n; ++i) {
        const int lambda = grid.wavelength_int(i);
        const double v = record->values[i] + reconstructed(obs, ill, lambda, d, 1.0);
        record->values[i] = v < 0.0 ? 0.0 : v;
    }
    values_changed(*record);
    return 0;
}
