#include "exchange/cxf_import.h"

#include "base/encoding.h"
#include "base/log.h"
#include "collections/collections.h"
#include "measure/grid.h"

#include <algorithm>
#include <iterator>

namespace {

std::string utf8_name(const NodeHeader& h)
{
    return utf16_to_utf8(name_view(h.name));
}

// The spectra of a measurement share its grid: say when a spectrum's values do not fill it.
void report_grid(const Measurement& m)
{
    const WavelengthGrid grid = grid_of(m);
    if (!grid.valid()) {
        log_printf("CxF: '%s' has the grid %d-%d/%d, on which no value can be placed\n", utf8_name(m.header).c_str(),
                   grid.first, grid.last, grid.step);
        return;
    }
    const int points = grid.points();
    for (int i = 0; i < m.spectrum_count; ++i)
        if (m.spectra[i]->point_count != points)
            log_printf("CxF: spectrum '%s' of '%s' holds %d values for the %d points of its grid %d-%d/%d\n",
                       utf8_name(m.spectra[i]->header).c_str(), utf8_name(m.header).c_str(), m.spectra[i]->point_count,
                       points, grid.first, grid.last, grid.step);
}

} // namespace

void CxfImport::begin()
{
    discard();
    scratch_ = measurement_new(MeasurementKind::Sample);
    if (!scratch_) {
        log_printf("CxF: out of memory, measurement skipped\n");
        return;
    }
    scratch_->first_wavelength = 1000;
    scratch_->last_wavelength = 0;
}

void CxfImport::discard()
{
    spectrum_.reset();
    recipe_.reset();
    scratch_.reset();
}

std::string CxfImport::measurement_name() const
{
    return scratch_ ? utf8_name(scratch_->header) : std::string();
}

void CxfImport::widen_grid(int32_t wavelength)
{
    if (!scratch_)
        return;
    scratch_->first_wavelength = std::min(scratch_->first_wavelength, wavelength);
    scratch_->last_wavelength = std::max(scratch_->last_wavelength, wavelength);
}

void CxfImport::step_from_range(int values)
{
    if (!scratch_ || values < 2)
        return;
    const int64_t step = (int64_t{scratch_->last_wavelength} - scratch_->first_wavelength) / (values - 1);
    scratch_->step = static_cast<int32_t>(std::clamp<int64_t>(step, INT32_MIN, INT32_MAX));
    if (values > kMaxPoints)
        last_from_step(kMaxPoints);
}

void CxfImport::last_from_step(int values)
{
    if (!scratch_ || values < 1)
        return;
    const int64_t last = scratch_->first_wavelength + int64_t{values - 1} * scratch_->step;
    scratch_->last_wavelength = static_cast<int32_t>(std::clamp<int64_t>(last, INT32_MIN, INT32_MAX));
}

SpectrumRecord* CxfImport::begin_spectrum()
{
    spectrum_.reset();
    values_seen_ = 0;
    if (!scratch_)
        return nullptr;
    spectrum_ = spectrum_new();
    if (!spectrum_) {
        log_printf("CxF: out of memory, a spectrum of '%s' skipped\n", measurement_name().c_str());
        return nullptr;
    }
    spectrum_->header.owner = scratch_.get();
    return spectrum_.get();
}

void CxfImport::add_value(double value)
{
    if (!spectrum_)
        return;
    if (values_seen_ < kMaxPoints)
        spectrum_->values[values_seen_] = value;
    if (values_seen_ < INT32_MAX)
        ++values_seen_;
}

bool CxfImport::end_spectrum()
{
    SpectrumPtr s = std::move(spectrum_);
    if (!s || !scratch_)
        return false;
    const std::string name = utf8_name(s->header);
    if (values_seen_ > kMaxPoints)
        log_printf("CxF: spectrum '%s' of '%s' holds %d values, the %d past %d dropped\n", name.c_str(),
                   measurement_name().c_str(), values_seen_, values_seen_ - kMaxPoints, kMaxPoints);
    if (values_seen_ < 2) {
        log_printf("CxF: spectrum '%s' of '%s' holds %d value(s), fewer than two: dropped\n", name.c_str(),
                   measurement_name().c_str(), values_seen_);
        return false;
    }
    if (scratch_->spectrum_count >= kMaxSpectra) {
        log_printf("CxF: '%s' holds %d spectra already, spectrum '%s' dropped\n", measurement_name().c_str(),
                   kMaxSpectra, name.c_str());
        return false;
    }
    s->point_count = std::min(values_seen_, kMaxPoints);
    scratch_->spectra[scratch_->spectrum_count++] = s.release();
    return true;
}

Recipe* CxfImport::begin_recipe()
{
    recipe_.reset();
    if (!scratch_)
        return nullptr;
    recipe_ = recipe_new();
    if (!recipe_) {
        log_printf("CxF: out of memory, a recipe of '%s' skipped\n", measurement_name().c_str());
        return nullptr;
    }
    recipe_->header.owner = scratch_.get();
    return recipe_.get();
}

bool CxfImport::end_recipe()
{
    RecipePtr r = std::move(recipe_);
    if (!r || !scratch_)
        return false;
    if (!measurement_add_recipe(*scratch_, std::move(r))) {
        log_printf("CxF: '%s' holds %d recipes already, recipe '%s' dropped\n", measurement_name().c_str(),
                   kMaxRecipes, utf8_name(r->header).c_str());
        return false;
    }
    return true;
}

SpectrumRecord* CxfImport::spectrum_named(std::u16string_view name)
{
    if (!scratch_)
        return nullptr;
    for (int i = 0; i < scratch_->spectrum_count; ++i)
        if (name_view(scratch_->spectra[i]->header.name) == name)
            return scratch_->spectra[i];
    return nullptr;
}

Measurement* CxfImport::finish(MeasurementKind kind, Measurement* linked)
{
    std::fill(std::begin(copies_), std::end(copies_), nullptr);
    spectrum_.reset();
    recipe_.reset();
    MeasurementPtr scratch = std::move(scratch_);
    if (!scratch || scratch->spectrum_count == 0)
        return nullptr;
    scratch->no_export = 0;  // what is read is exportable
    report_grid(*scratch);
    if (kind == MeasurementKind::Standard && scratch->header.name[0] != 0)
        if (Measurement* existing = collections_.find_standard(name_view(scratch->header.name))) {
            log_printf("CxF: standard '%s' is there already and is kept as it is\n", utf8_name(scratch->header).c_str());
            return existing;
        }
    Measurement* m = collections_.create_measurement(scratch.get(), kind, linked);
    if (!m)
        return nullptr;
    // The copies are appended in the order of the scratch; when one failed, match the rest by name.
    int j = 0;
    for (int i = 0; i < scratch->spectrum_count && j < m->spectrum_count; ++i) {
        if (m->spectrum_count == scratch->spectrum_count ||
            name_view(m->spectra[j]->header.name) == name_view(scratch->spectra[i]->header.name))
            copies_[i] = m->spectra[j++];
    }
    return m;
}

SpectrumRecord* CxfImport::copy_of(int i) const
{
    return i >= 0 && i < kMaxSpectra ? copies_[i] : nullptr;
}
