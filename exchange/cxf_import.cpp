#include "exchange/cxf_import.h"

#include "base/encoding.h"
#include "base/log.h"
#include "base/text_case.h"
#include "collections/collections.h"
#include "exchange/software_identity.h"
#include "measure/grid.h"
#include "measure/stated_colour.h"
#include "recipe/colorant_db.h"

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
    for (int i = 0; i < m.spectrum_count(); ++i)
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
    if (!scratch_ || !spectrum_)
        return;
    span_first_ = std::min(span_first_, wavelength);
    span_last_ = std::max(span_last_, wavelength);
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
    span_first_ = INT32_MAX;
    span_last_ = INT32_MIN;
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
    if (scratch_->spectrum_count() >= kMaxSpectra) {
        log_printf("CxF: '%s' holds %d spectra already, spectrum '%s' dropped\n", measurement_name().c_str(),
                   kMaxSpectra, name.c_str());
        return false;
    }
    s->point_count = std::min(values_seen_, kMaxPoints);
    scratch_->spectra.push_back(std::move(s));
    if (span_first_ <= span_last_) {
        scratch_->first_wavelength = std::min(scratch_->first_wavelength, span_first_);
        scratch_->last_wavelength = std::max(scratch_->last_wavelength, span_last_);
    }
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
    for (int i = 0; i < scratch_->spectrum_count(); ++i)
        if (name_view(scratch_->spectra[i]->header.name) == name)
            return scratch_->spectra[i];
    return nullptr;
}

Measurement* CxfImport::finish(MeasurementKind kind, Measurement* linked)
{
    spectrum_.reset();
    recipe_.reset();
    MeasurementPtr scratch = std::move(scratch_);
    if (!scratch)
        return nullptr;
    scratch->no_export = 0;  // what is read is exportable
    keep_file_software(*scratch, file_software_);
    const bool colour_only = scratch->spectrum_count() > 0 && stated_colour(*scratch->spectra[0]).has_value();
    if (scratch->spectrum_count() == 0 || colour_only)
        set_grid(*scratch, WavelengthGrid{});  // no value was placed: the empty grid of a new measurement
    else
        report_grid(*scratch);
    Measurement* m = scratch.get();
    staged_.push_back(Staged{std::move(scratch), kind, linked});
    return m;
}

void CxfImport::set_stated_method(const Measurement& staged, TristimulusMethod method)
{
    stated_[&staged] = method;
}

Colorant* CxfImport::stage_colorant(const Colorant& tmpl, bool base)
{
    const std::u16string_view name = name_view(tmpl.name);
    for (StagedColorant& c : colorants_)
        if (equal_ignoring_case(name_view(c.colorant.name), name))
            return &c.colorant;
    if (colorants_.size() >= static_cast<size_t>(kMaxColorants)) {
        log_printf("CxF: the file names more than %d colorants, colorant '%s' not read\n", kMaxColorants,
                   utf16_to_utf8(name).c_str());
        return nullptr;
    }
    colorants_.push_back(StagedColorant{tmpl, base});
    colorants_.back().colorant.use_count = 0;
    return &colorants_.back().colorant;
}

void CxfImport::commit(Collections& collections)
{
    discard();
    // The colorants in document order, each found in or added to the database.
    std::unordered_map<const Colorant*, Colorant*> colorants;
    if (!colorants_.empty()) {
        ColorantDatabase* db = colorant_db_get();
        for (StagedColorant& c : colorants_)
            colorants[&c.colorant] = db ? colorant_db_find_or_add(db, &c.colorant, c.base && !db->base) : nullptr;
    }
    std::unordered_map<const Measurement*, Measurement*> made;
    for (Staged& s : staged_) {
        Measurement& scratch = *s.record;
        for (int i = 0; i < std::clamp(scratch.recipe_count(), 0, kMaxRecipes); ++i) {
            Recipe& r = *scratch.recipes[i];
            for (int k = 0; k < std::clamp(r.component_count, 0, kMaxComponents); ++k)
                if (r.components[k].colorant)
                    r.components[k].colorant = colorants[r.components[k].colorant];
        }
        if (s.kind == MeasurementKind::Standard && scratch.header.name[0] != 0)
            if (Measurement* existing = collections.find_standard(name_view(scratch.header.name))) {
                log_printf("CxF: standard '%s' is there already and is kept as it is\n", utf8_name(scratch.header).c_str());
                made[&scratch] = existing;
                s.record.reset();
                continue;
            }
        const auto link = s.linked ? made.find(s.linked) : made.end();
        Measurement* m = collections.create_measurement(&scratch, s.kind, link == made.end() ? nullptr : link->second);
        if (m) {
            made[&scratch] = m;
            if (const auto stated = stated_.find(&scratch); stated != stated_.end())
                collections.set_stated_method(*m, stated->second);
        }
        s.record.reset();  // each copy made, its scratch goes: the file is not held twice
    }
    staged_.clear();
    stated_.clear();
    colorants_.clear();
}
