// Runs a script text to its end without an instrument, for the fuzz target and its seeds: each
// wait for a measurement is given a new sample of two spectra, each wait for a wavelength a
// text, each Input an answer. The script must end (every pass runs a statement) with its
// variables emptied; the caller owns the collections the readings go to and the process state (settings, host).
#pragma once

#include "base/recording_host.h"
#include "collections/collections.h"
#include "colour/colour_conditions.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "script/script.h"
#include "script/script_host.h"

#include <string>
#include <string_view>
#include <vector>

class ScriptHarnessHost : public ScriptHost {
public:
    void message_title(std::string_view) override {}
    void show_message(int, std::string_view) override {}
    void hide_message() override {}
    bool input_text(std::string_view, std::string& text) override
    {
        if (++inputs_ % 3 == 0)
            return false;  // Cancel now and then
        text = inputs_ % 2 ? "1,5" : "x";
        return true;
    }
    void open_wavelength_input(std::string_view, int) override {}
    void measurement_name(std::optional<std::u16string>) override {}
    void script_running(bool) override {}
    void progress(int, int) override {}
    void refresh_views() override {}
    void report_error(const Result& error) override { errors.push_back(error); }

    std::vector<Result> errors;

private:
    int inputs_ = 0;
};

// A new sample in the collections: two spectra on 400..700 nm by 10 nm.
inline Measurement* script_harness_reading(Collections& into, int serial)
{
    MeasurementPtr tmpl = measurement_new(MeasurementKind::Sample);
    set_grid(*tmpl, {.first = 400, .last = 700, .step = 10});
    for (int k = 0; k < 2; ++k) {
        SpectrumRecord* s = spectrum_add(*tmpl, -1, nullptr);
        for (int i = 0; i < 31; ++i)
            s->values[i] = 0.2 + 0.01 * ((i * (serial + 3) + 7 * k) % 50);
        s->point_count = 31;
    }
    return into.create_measurement(tmpl.get(), MeasurementKind::Sample, nullptr);
}

// False when the script did not end as it must.
inline bool run_script_harness(std::string_view text, RecordingHost& host, Collections& into)
{
    ScriptHarnessHost ui;
    Script script(ui, host, into, current_colour_conditions);
    static_cast<void>(script.run_text(text, "fuzz.scr"));
    for (int pass = 0; script.running(); ++pass) {
        if (pass > 200000)
            return false;
        host.run_posted();
        if (script.waiting_for_measurement()) {
            if (Measurement* m = script_harness_reading(into, pass))
                script.step(*m);
        } else if (script.waiting_for_wavelength()) {
            script.wavelength_entered(pass % 2 ? "550" : "abc");
        }
    }
    return script.variables().size() == 0 && !script.waiting_for_measurement() && !script.waiting_for_wavelength();
}
