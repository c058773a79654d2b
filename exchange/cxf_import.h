// Internal to the CxF reader: the scratch measurement the element handlers fill, with its
// temporary spectra and recipes, and its hand-over to the collections. The capacities of the
// records are kept here for every layout: what does not fit is dropped and logged ("CxF: ").
#pragma once

#include "measure/measurement.h"

#include <cstdint>
#include <string>

class Collections;

class CxfImport {
public:
    explicit CxfImport(Collections& collections) : collections_(collections) {}

    Collections& collections() { return collections_; }

    // Starts a measurement: a cleared scratch whose grid is first 1000, last 0, so that the
    // smallest and largest wavelength seen replace them. Drops any measurement still open.
    void begin();
    // The scratch while a measurement is open, else nullptr.
    Measurement* scratch() { return scratch_.get(); }
    // Drops the open measurement with everything read for it.
    void discard();
    // Hands the open measurement to the collections when it holds a spectrum: a new standard, or
    // a sample linked to `linked`; a standard of the same name already there is returned as it is.
    // nullptr when it held no spectrum or could not be created. The scratch is freed either way.
    Measurement* finish(MeasurementKind kind, Measurement* linked);
    // After finish: the collections' copy of scratch spectrum i, or nullptr (not copied, or the
    // measurement was one the collections had already).
    SpectrumRecord* copy_of(int i) const;

    // Widens the open measurement's grid to take `wavelength` (the layouts that give each value
    // its wavelength).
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
    Collections& collections_;
    MeasurementPtr scratch_;
    SpectrumPtr spectrum_;
    int values_seen_ = 0;
    RecipePtr recipe_;
    SpectrumRecord* copies_[kMaxSpectra] = {};
};
