// The script interpreter: runs a script's statements one per pass of the user-interface loop
// (each statement posts the next through the host services), stops at the statements that wait
// for a measurement or a wavelength and goes on when that event arrives; nothing blocks while it
// waits. An error in a statement goes to the script host as a Result ("Script ERROR", the script's
// name and the line) and the script goes on with the next line. One script at a time;
// user-interface thread only.
#pragma once

#include "base/result.h"
#include "colour/colour_conditions.h"
#include "measure/record_handle.h"
#include "script/script_reader.h"
#include "script/script_variables.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

class Collections;
class Document;
class HostServices;
class ScriptHost;
struct Measurement;

class Script {
public:
    // A script on `collections`, whose colours are computed under what `conditions` gives when
    // a statement needs them. `host` is the operator's side, `services` takes the status text
    // and the posted steps; both must outlive the script.
    Script(ScriptHost& host, HostServices& services, Collections& collections,
           std::function<ColourConditions()> conditions);
    // The same on a document and its conditions.
    Script(ScriptHost& host, HostServices& services, Document& document);
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Run script (@ScrRun): the file named by "Script name" in the program folder.
    Result run();
    // Loads the statements of a file (or a text) and starts them; `name` titles the operator
    // balloon and names the script in its errors. A failure, and nothing starts, while a script
    // runs (Refused), when the file cannot be read (CannotOpen, also logged) or when it holds no
    // statement (NothingRead).
    Result run_file(const std::string& path, std::string_view name);
    Result run_text(std::string_view text, std::string_view name);
    Result run_statements(ScriptStatements statements, std::string_view name);
    // Cancel script (@ScrCnl): the remaining statements are dropped ("Script cancelled").
    void cancel();

    // Step: runs the next statement. A wait for a measurement ends only with a measurement and a
    // wait for a wavelength only with the confirmed text (UTF-8); a step without the awaited
    // event leaves the wait as it is.
    void step();
    void step(Measurement& measurement);
    void wavelength_entered(std::string_view text);
    // A measurement the script may take (an averaging run closed on it, or the operator selected
    // it while no run is open): while the script waits for a measurement, a step with it is
    // posted to the user-interface thread.
    void measurement_arrived(Measurement& measurement);
    // The operator selected a measurement (or one of its spectra) in the tree: handed to a script
    // that waits for a measurement unless an averaging run is open.
    void measurement_selected(Measurement& measurement);

    bool running() const { return running_; }
    bool waiting_for_measurement() const { return waiting_measurement_; }
    bool waiting_for_wavelength() const { return waiting_wavelength_; }
    // For @ScrPrg: statements run and statements loaded.
    int statements_done() const { return done_; }
    int statements_total() const { return total_; }
    // The variables while the script runs (emptied when it starts, ends or is cancelled). A
    // measurement released meanwhile, by whoever, leaves the variables that held it empty.
    const ScriptVariables& variables() const { return variables_; }

private:
    enum class Awaited { Nothing, Measurement, Wavelength };

    void advance(Awaited event, Measurement* measurement, std::string_view text);
    void post_step(Measurement* measurement);
    void take_arrival();
    void finish();
    void execute(const ScriptStatement& statement);
    void report(int line, std::string_view message) const;
    Measurement* held(std::string_view variable) const;

    // The statements; each takes the statement's line and the text after its keyword.
    void measure_message(int line, std::string_view args);
    void wait_for_measurement(int line, std::string_view args);
    void delete_measurement(int line, std::string_view args);
    void create_measurement(int line, std::string_view args);
    void create_standard(int line, std::string_view args);
    void link_to_standard(int line, std::string_view args);
    void add_spectrum(int line, std::string_view args);
    void set_comment(int line, std::string_view args);
    void set_value(int line, std::string_view args);
    void input(int line, std::string_view args);
    void wavelength_input(int line, std::string_view args);
    void set_wavelength(int line, std::string_view args);
    void min_refl_wl(int line, std::string_view args);
    void assignment(std::string_view text);
    void create(int line, std::string_view args, bool standard);

    struct Keyword {
        std::string_view word;
        void (Script::*run)(int line, std::string_view args);
    };
    static const Keyword kKeywords[];

    ScriptHost& host_;
    HostServices& services_;
    Collections& collections_;
    std::function<ColourConditions()> conditions_;
    std::string name_;              // of the script running, for its errors
    ScriptStatements statements_;
    ScriptVariables variables_;
    bool running_ = false;
    bool waiting_measurement_ = false;
    bool waiting_wavelength_ = false;
    std::string pending_variable_;  // bound when the wait ends
    std::string last_input_;        // the text of the previous Input (code page 1251)
    int done_ = 0;
    int total_ = 0;
    unsigned run_number_ = 0;       // a step posted for an earlier run does nothing
    // Measurements handed over for posted steps, in posting order; empty once deleted.
    std::deque<Handle<Measurement>> arrivals_;
    // Posted steps hold it weakly: a step posted before the script went does nothing.
    std::shared_ptr<Script*> self_;
};

// A statement's error as the operator reads it: code Script, caption "Script ERROR", the text
// "At line number %d:\r\n" and the message (at most 4095 bytes in all), where: the script's name
// and the line.
Result script_error(std::string_view script, int line, std::string_view message);
