#include "readings/readings.h"

#include "base/text_catalogue.h"
#include "base/encoding.h"
#include "base/host_services.h"
#include "collections/document.h"
#include "base/log.h"
#include "base/settings.h"
#include "colour/colour_conditions.h"
#include "measure/grid.h"
#include "measure/interpolation.h"
#include "measure/measurement.h"
#include "readings/averaging.h"
#include "readings/standard_search.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kMaxAverage = 100;
constexpr int kMaxVirtualConditions = 10;
constexpr int kBeepHz = 1000;
constexpr int kBeepMs = 250;

std::string utf8_name(const NodeHeader& h)
{
    return utf16_to_utf8(name_view(h.name));
}

std::u16string decimal(int n)
{
    return utf8_to_utf16(std::to_string(n));
}

// Two spectra were measured under one condition: the same geometry and, for a single angle, the
// same angle.
bool same_condition(const SpectrumRecord& a, const SpectrumRecord& b)
{
    if (a.geometry != b.geometry)
        return false;
    return a.geometry != TT_GEOMETRY_ANGLE || std::fabs(a.angle - b.angle) < kNearZero;
}

} // namespace

Readings::Readings(Collections& collections, std::function<ColourConditions()> conditions, HostServices& host,
                   ReadingsOptions options)
    : collections_(collections),
      conditions_(std::move(conditions)),
      host_(host),
      options_(std::move(options)),
      backup_(collections_, conditions_, options_.backup_writer, options_.data_folder, options_.clock)
{
}

Readings::Readings(Document& document, HostServices& host, ReadingsOptions options)
    : Readings(document.collections(), [&document] { return document.conditions(); }, host, std::move(options))
{
}

// ---- add measured result ---------------------------------------------------------------------

NextReading Readings::on_result(const Measurement& result)
{
    // Posted, so it is applied after this handler and is the text that stays.
    host_.post([&host = host_] { host.status_text(0, text("SampleMeasured")); });
    const Settings& s = settings();

    NextReading next = NextReading::None;
    const int n = std::clamp(result.spectrum_count(), 0, kMaxSpectra);
    std::vector<const SpectrumRecord*> spectra;
    for (int i = 0; i < n; ++i) {
        const SpectrumRecord* r = result.spectra[i];
        if (!r)
            continue;
        if (s.device_geometry == TT_GEOMETRY_ALL) {
            spectra.push_back(r);
        } else if (r->geometry == s.device_geometry) {
            spectra.push_back(r);
            break;
        }
    }
    if (spectra.empty())
        log_printf("main: Reading without a spectrum of geometry %d, nothing added\n", s.device_geometry);
    else
        next = add_reading(result, spectra);

    collections_.mark_modified();
    if (options_.refresh_views)
        options_.refresh_views();
    host_.status_text(0, text("SampleMeasured"));
    if (s.beep)
        host_.beep(kBeepHz, kBeepMs);
    if (s.backup_measure && !collections_.in_progress())
        backup_.run(false);
    return next;
}

NextReading Readings::add_reading(const Measurement& result, const std::vector<const SpectrumRecord*>& spectra)
{
    const Settings& s = settings();
    const ColourConditions cc = conditions_();
    const int average = std::clamp(s.device_average, 1, kMaxAverage);

    Measurement* m = collections_.in_progress();
    if (!m) {
        const bool standard = &collections_.active_root() == &collections_.standards_root() ||
                              (options_.as_standard && options_.as_standard());
        Measurement* linked = nullptr;
        if (const SpectrumRecord* t = collections_.current_standard();
            t && !standard && !s.search_standard && t->header.owner &&
            t->header.owner->header.kind == MeasurementKind::Standard)
            linked = t->header.owner;
        // The result's fields without its spectra.
        MeasurementPtr tmpl = measurement_copy(result);
        if (!tmpl) {
            log_printf("main: out of memory, reading not added\n");
            return NextReading::None;
        }
        if (script_name_)
            set_name(tmpl->header.name, *script_name_);
        m = collections_.create_measurement(tmpl.get(), standard ? MeasurementKind::Standard : MeasurementKind::Sample,
                                            linked);
        if (!m)
            return NextReading::None;
        collections_.open_run(m);
        // A standard of the same name already there keeps its spectra in front of the run.
        run_first_ = m->spectrum_count();
    }

    const int before = collections_.in_progress_readings();
    if (before == 0)
        // Means of a run that was closed unfinished (a standard reached again by its name) start over.
        while (m->accumulator_count() > 0)
            spectrum_remove(m->accumulators[m->accumulator_count() - 1]);
    int take = static_cast<int>(spectra.size());
    if (average > 1) {
        // Every reading of a run gives as many spectra as there are accumulators (at most 3).
        const int c = before == 0 ? std::min(take, kMaxAccumulators) : m->accumulator_count();
        if (take < c) {
            log_printf("main: Reading with %d spectra refused: the run of '%s' averages %d\n", take,
                       utf8_name(m->header).c_str(), c);
            return NextReading::None;
        }
        if (take > c)
            log_printf("main: Reading of %d spectra: only the first %d are averaged and kept\n", take, c);
        take = c;
    }
    if (m->spectrum_count() + take > kMaxSpectra) {
        log_printf("main: '%s' holds %d spectra, the reading does not fit\n", utf8_name(m->header).c_str(),
                   m->spectrum_count());
        close_run(*m);
        return NextReading::None;
    }

    SpectrumRecord* last = nullptr;
    for (int k = 0; k < take; ++k) {
        SpectrumRecord* copy = collections_.add_spectrum(*m, -1, spectra[k]);
        if (!copy)
            break;  // out of memory: what was added stays
        last = copy;
        if (average <= 1)
            continue;
        // The accumulator keeps the name the instrument gave; the reading gets its number.
        running_mean_add(*m, k, *copy, cc);
        std::u16string name(name_view(copy->header.name));
        if (!name.empty())
            name += u' ';
        name += decimal(before + 1);
        collections_.rename(&copy->header, name);
    }
    collections_.count_reading();
    const int readings = collections_.in_progress_readings();

    bool complete = readings >= average;
    if (!complete && average > 1 && m->spectrum_count() + 2 * m->accumulator_count() > kMaxSpectra) {
        // Another reading and the averages would not fit in the measurement: the run ends here.
        log_printf("main: Averaging run of '%s' closed after %d readings: 64 spectra\n", utf8_name(m->header).c_str(),
                   readings);
        complete = true;
    }
    NextReading next = NextReading::None;
    if (complete) {
        if (average > 1) {
            const int averages = finish_averaging(collections_, *m, run_first_, cc);
            if (averages > 0)
                last = m->spectra[run_first_ + averages - 1];
        }
        close_run(*m);
    } else if (s.device_period != 0) {
        next = NextReading::AfterPeriod;
    }

    if (last) {
        collections_.select_spectrum(last, {});
        collections_.make_visible(last->header);
        if (complete && s.search_standard && m->header.kind == MeasurementKind::Sample)
            if (const SpectrumRecord* found = search_standard(last))
                collections_.link_sample(m, found->header.owner);
    }
    return next;
}

void Readings::close_run(Measurement& m)
{
    collections_.close_run();
    if (options_.run_closed)
        options_.run_closed(m);
}

void Readings::on_memory_record(const Measurement& record)
{
    const auto kind = record.header.kind == MeasurementKind::Standard ? MeasurementKind::Standard
                                                                       : MeasurementKind::Sample;
    if (!collections_.create_measurement(&record, kind, record.linked_standard))
        return;
    if (options_.refresh_views)
        options_.refresh_views();
    collections_.mark_modified();
}

void Readings::clear_all()
{
    backup_.run(true);
    collections_.clear_all();
}

// ---- search standard -------------------------------------------------------------------------

const SpectrumRecord* Readings::search_standard(SpectrumRecord* sample, bool ctrl)
{
    if (!sample || !collections_.holds(sample->header.owner) ||
        sample->header.owner->header.kind != MeasurementKind::Sample)
        return nullptr;
    const Settings& s = settings();
    const SearchMatch match = ::search_standard(*sample, collections_.standards(), static_cast<SearchType>(s.search_type),
                                                s.search_geom != 0, conditions_());
    if (!match.spectrum) {
        if (options_.report)
            options_.report(Result::failure(ResultCode::Refused, std::string(text("StandardNotFoundGeometry"))));
        return nullptr;
    }
    // One of the standards here: the collections own it and it may be selected.
    auto* found = const_cast<SpectrumRecord*>(match.spectrum);
    // Found again, the current standard stays (a click would clear it).
    if (found != collections_.current_standard())
        collections_.select_spectrum(found, {});
    collections_.make_visible(found->header);
    const Measurement& standard = *found->header.owner;
    if (standard.recipe_count() > 0 && standard.recipes[0]) {
        if (!ctrl)
            collections_.recipe_selection_clear();
        collections_.recipe_selection_add(standard.recipes[0]);
    }
    return found;
}

// ---- virtual standard ------------------------------------------------------------------------

Measurement* Readings::create_virtual_standard()
{
    SpectrumRecord* first = collections_.selection().front();
    if (!first || !collections_.holds(first->header.owner))
        return nullptr;

    // The conditions of the selected spectra, in list order, each with its spectra.
    std::vector<std::vector<const SpectrumRecord*>> conditions;
    for (const SpectrumRecord* s : collections_.selection()) {
        auto it = std::find_if(conditions.begin(), conditions.end(),
                               [s](const auto& group) { return same_condition(*group.front(), *s); });
        if (it != conditions.end())
            it->push_back(s);
        else if (static_cast<int>(conditions.size()) < kMaxVirtualConditions)
            conditions.push_back({s});
    }

    // The owner's fields, without its spectra, recipes or link, and no name: it is named below by
    // the counter it takes, so no standard of the same name is ever returned instead.
    MeasurementPtr tmpl = measurement_copy(*first->header.owner);
    SpectrumPtr mean = spectrum_new();
    if (!tmpl || !mean) {
        log_printf("main: out of memory, virtual standard not created\n");
        return nullptr;
    }
    tmpl->header.name.clear();
    tmpl->header.created = 0;
    tmpl->linked_standard = nullptr;
    Measurement* m = collections_.create_measurement(tmpl.get(), MeasurementKind::Standard, nullptr);
    if (!m)
        return nullptr;
    collections_.rename(&m->header, u"Virtual " + decimal(collections_.standards_counter()));

    const WavelengthGrid grid = grid_of(*m);
    const int points = grid.valid_points();
    for (const auto& group : conditions) {
        const SpectrumRecord& lead = *group.front();
        SpectrumRecord& v = *mean;
        v = SpectrumRecord{};
        v.header.kind = MeasurementKind::Spectrum;
        v.header.owner = m;  // on the new standard's grid already
        v.header.name = lead.header.name;
        v.point_count = points;
        v.geometry = lead.geometry;
        v.angle = lead.angle;
        v.geometry_text = lead.geometry_text;
        v.spectrum_type = lead.spectrum_type;
        v.filter = lead.filter;
        v.filter_position = lead.filter_position;
        v.aperture = lead.aperture;
        for (const SpectrumRecord* s : group) {
            // Spectra on another grid are read at the new standard's wavelengths.
            const bool same_grid = s->header.owner && grid_of(*s->header.owner) == grid;
            for (int i = 0; i < points; ++i)
                v.values[i] += same_grid ? s->values[i] : record_value_at(s, grid.wavelength_int(i));
        }
        for (int i = 0; i < points; ++i)
            v.values[i] /= static_cast<double>(group.size());
        collections_.add_spectrum(*m, -1, &v);
    }
    collections_.make_visible(m->header);
    collections_.mark_modified();
    return m;
}
