// The path of a reading into the collections: each result the instrument reports is filtered by
// geometry, filed as a new sample or standard (or as the next reading of an averaging run), linked
// to a standard (also by automatic search), and the samples are backed up. Also the commands that
// use the same ideas: search the standard for a spectrum, and the virtual standard. One object for
// the run, fed by the connection through ReadingSink; user-interface thread only.
#pragma once

#include "base/result.h"
#include "collections/collections.h"
#include "colour/colour_conditions.h"
#include "device/reading_sink.h"
#include "readings/samples_backup.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Document;
class HostServices;

struct ReadingsOptions {
    SamplesWriter backup_writer = nullptr;  // nullptr: the build's CxF version 2 writer
    std::string data_folder;             // where "backup/" goes; empty: the data folder
    BackupClock clock;                   // the time backups are named after; empty: the system clock
    std::function<void()> refresh_views;  // after every reading: the views recompute and redraw
    // The panel's "measure as" choice: true files a new reading as a standard even while the
    // samples root is active; empty or false, the active root decides alone.
    std::function<bool()> as_standard;
    // An averaging run was closed on this measurement (a script waiting for it may go on).
    std::function<void(Measurement&)> run_closed;
    // What the operator is to be told of (a search that found no standard, also after a reading);
    // the window shows it in a message box. Empty: nobody is told.
    std::function<void(const Result&)> report;
};

class Readings final : public ReadingSink {
public:
    // The readings go into `collections`; their colours are computed under what `conditions`
    // gives at each reading (the document's conditions then). `host` shows the status text, beeps
    // and runs posted tasks; it outlives the object.
    Readings(Collections& collections, std::function<ColourConditions()> conditions, HostServices& host,
             ReadingsOptions options = {});
    // The same for a document and its conditions.
    Readings(Document& document, HostServices& host, ReadingsOptions options = {});

    // Add measured result: the reading goes into the measurement in progress (a new one when no
    // run is open); with "Device average" above 1 it is averaged, and the run closes after that
    // many readings (or earlier, when another reading and the averages would not fit in 64
    // spectra). Asks for the reading timer while the run wants more readings and "Device period"
    // is set.
    NextReading on_result(const Measurement& result) override;
    // A record from instrument memory: a new measurement of its own kind.
    void on_memory_record(const Measurement& record) override;

    // "Найти эталон" for a sample spectrum: selects the closest standard spectrum by "Search
    // type" (and its first recipe: appended to the recipe selection with `ctrl`, else the only
    // one) and returns it; nothing found: nullptr, and "Эталон не найден\r\nПроверьте геометрию
    // эталонов и образца" goes to the options' `report`. Only for a spectrum of a sample.
    const SpectrumRecord* search_standard(SpectrumRecord* sample, bool ctrl = false);

    // "Создать виртуальный эталон": a standard "Virtual %d" with, per condition of the selected
    // spectra (at most 10), the mean of that condition's spectra; selected. nullptr when the
    // selection is empty or memory is exhausted.
    Measurement* create_virtual_standard();

    // Backs up the samples when the document is modified; `final` (exit, before "New") keeps the
    // file for good. False when nothing was written.
    bool backup_samples(bool final) { return backup_.run(final); }
    const SamplesBackup& backup() const { return backup_; }
    // "New" (Clear all): the final backup of the samples, then every measurement goes.
    void clear_all();
    // At exit, after the instrument is disconnected: the final backup of the samples.
    void at_exit() { backup_.run(true); }

    // While a script waits for a measurement, the results take the name it gives; empty: none.
    void set_script_name(std::optional<std::u16string> name) { script_name_ = std::move(name); }

private:
    NextReading add_reading(const Measurement& result, const std::vector<const SpectrumRecord*>& spectra);
    void close_run(Measurement& m);

    Collections& collections_;
    std::function<ColourConditions()> conditions_;
    HostServices& host_;
    ReadingsOptions options_;
    SamplesBackup backup_;
    std::optional<std::u16string> script_name_;
    int run_first_ = 0;  // position of the run's first reading in the measurement in progress
};
