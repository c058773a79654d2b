// Internal to the CxF reader: the scratch measurement the element handlers fill, with its
// temporary spectra and recipes, and the measurements and colorants of the file staged until the
// whole document was read. The capacities of the records are kept here for every layout: what
// does not fit is dropped and logged ("CxF: ").
#pragma once

#include "colour/weighting.h"
#include "measure/measurement.h"
#include "recipe/colorant_db.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class Collections;

class CxfImport {
public:
    CxfImport() = default;
    CxfImport(const CxfImport&) = delete;
    CxfImport& operator=(const CxfImport&) = delete;

    // Starts a measurement: a cleared scratch whose grid is first 1000, last 0, so that the
    // smallest and largest wavelength seen replace them. Drops any measurement still open.
    void begin();
    // The scratch while a measurement is open, else nullptr.
    Measurement* scratch() { return scratch_.get(); }
    // Drops the open measurement with everything read for it.
    void discard();
    // Stages the open measurement: a standard, or a sample linked to `linked` (a measurement
    // staged before, or nullptr). One without spectra is kept with its empty grid. Returns the
    // staged record, which stays valid until commit; nullptr without an open measurement.
    Measurement* finish(MeasurementKind kind, Measurement* linked);
    // The software the file names as its creator when it is not this program (foreign_software):
    // each measurement staged from here on that names no software of its own takes it.
    void set_file_software(std::string software) { file_software_ = std::move(software); }
    // The tristimulus method the file states for a staged measurement.
    void set_stated_method(const Measurement& staged, TristimulusMethod method);

    // Stages a colorant of a recipe: the one staged before under the same name (ignoring case),
    // else a copy of `tmpl`, which becomes the database's base at commit when `base` and the
    // database has none. The pointer stands for the database's colorant until commit; nullptr
    // when the file names more colorants than a database holds (logged).
    Colorant* stage_colorant(const Colorant& tmpl, bool base);

    // Whether the document gave nothing to hand over: no measurement and no colorant.
    bool empty() const { return staged_.empty() && colorants_.empty(); }
    // Hands everything staged to the collections in document order, colorants first: a standard
    // whose name a standard has already is that standard, kept as it is (logged). Afterwards
    // nothing is staged.
    void commit(Collections& collections);

    // Widens the open spectrum's span to take `wavelength` (the layouts that give each value its
    // wavelength); the measurement's grid takes the span when the spectrum is kept, so a dropped
    // spectrum leaves the grid of the others as it was.
    void widen_grid(int32_t wavelength);
    // Sets the open measurement's step for a spectrum of `values` values spread over its grid,
    // (last - first) / (values - 1); when values past kMaxPoints were dropped, the grid ends at the
    // last value kept. Nothing for fewer than two values.
    void step_from_range(int values);
    // Sets the open measurement's last wavelength for `values` values from its first by its step.
    void last_from_step(int values);

    // Starts a spectrum of the open measurement (zero-filled, owned by the scratch for its grid,
    // not yet among its spectra); nullptr without an open measurement or memory.
    SpectrumRecord* begin_spectrum();
    SpectrumRecord* spectrum() { return spectrum_.get(); }
    // Appends a value to the spectrum being read; past kMaxPoints values are counted, not kept.
    void add_value(double value);
    int values_seen() const { return values_seen_; }
    // Ends the spectrum being read: its point count is set and it joins the scratch's spectra.
    // False, with a log line, when it is dropped: fewer than two values, or 64 spectra already.
    bool end_spectrum();

    // Starts a recipe of the open measurement (not yet among its recipes); nullptr without an
    // open measurement or memory.
    Recipe* begin_recipe();
    Recipe* recipe() { return recipe_.get(); }
    // The recipe being read joins the scratch's recipes; false (logged) when 32 are there already.
    bool end_recipe();
    // The scratch spectrum named exactly `name`, first of them, or nullptr.
    SpectrumRecord* spectrum_named(std::u16string_view name);

    // Name of the open measurement for log lines.
    std::string measurement_name() const;

private:
    struct Staged {
        MeasurementPtr record;  // owns its spectra and recipes
        MeasurementKind kind;
        const Measurement* linked;  // a staged standard, or nullptr
    };
    struct StagedColorant {
        Colorant colorant;
        bool base;
    };

    MeasurementPtr scratch_;
    SpectrumPtr spectrum_;
    int values_seen_ = 0;
    int32_t span_first_ = INT32_MAX;  // wavelengths of the open spectrum's values
    int32_t span_last_ = INT32_MIN;
    RecipePtr recipe_;
    std::vector<Staged> staged_;
    std::string file_software_;
    std::unordered_map<const Measurement*, TristimulusMethod> stated_;
    std::deque<StagedColorant> colorants_;  // addresses stay put while it grows
};
