/*
 * Runs a script's statements one at a time on the user-interface thread. run_statements loads the
 * queue and posts the first step through the host services. Each posted step calls advance, which
 * executes one statement, updates the progress and posts the next step unless that statement set a
 * wait. WaitForMeasurement and WLInput set a wait flag and a pending variable. measurement_arrived
 * queues the measurement in arrivals_ and posts a step, while wavelength_entered advances at once;
 * both bind the variable before the next statement runs. Posted tasks hold self_ weakly and carry
 * run_number_, so a task that outlives the script or its run does nothing.
 */
#include "script/script.h"

#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/host_services.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text_scan.h"
#include "collections/collections.h"
#include "collections/document.h"
#include "colour/strength.h"
#include "measure/grid.h"
#include "measure/interpolation.h"
#include "measure/measurement.h"
#include "script/script_host.h"
#include "script/script_scan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// script_error cuts its text to one less than this, so a report keeps at most 4095 bytes.
constexpr size_t kErrorReportCapacity = 4096;  // bytes of the report, with its terminator
// SetWavelength clamps every value it reads into 350..790 before storing it in the settings.
constexpr int kMinWavelength = 350;
constexpr int kMaxWavelength = 790;
constexpr double kMinStart = 1000.0;  // above any reflectance: no value below it sets no result
// A measurement whose comment becomes exactly this text gets strength_iso787_26 run on it by
// SetComment.
constexpr std::u16string_view kIso787Comment = u"ISO 787-26";
// When a measurement's comment equals this text, SetValue stores into its thickness instead of a
// custom value, and the index argument is not read.
constexpr std::u16string_view kThicknessComment = u"VUZ-smp";

// Script texts are code page 1251; the host and the operator speak UTF-8.
std::string to_utf8(std::string_view cp1251)
{
    return utf16_to_utf8(cp1251_to_utf16(cp1251));
}

std::string to_cp1251(std::string_view utf8)
{
    return utf16_to_cp1251(utf8_to_utf16(utf8));
}

// For example, not_found("measurement", "a", "SetComment") gives "measurement $a not found\r\nfor
// function SetComment"; the variable comes without its "$".
std::string not_found(std::string_view what, std::string_view variable, std::string_view function)
{
    return std::string(what) + " $" + std::string(variable) + " not found\r\nfor function " + std::string(function);
}

std::string syntax_error(std::string_view function)
{
    return "Syntax error in " + std::string(function);
}

// The next argument starts with "$" (a variable) rather than a literal.
bool next_is_variable(std::string_view args, size_t pos)
{
    // pos is a copy here, so only the caller's scan position is looked at and no argument is
    // consumed.
    skip_blanks(args, pos);
    return pos < args.size() && args[pos] == '$';
}

// Moves `pos` past the next word, a token that could not be read.
void skip_token(std::string_view args, size_t& pos)
{
    skip_blanks(args, pos);
    // Stops at the first blank or at the end, so a last word without a trailing blank leaves pos
    // at args.size().
    while (pos < args.size() && !is_blank(args[pos]))
        ++pos;
}

Result already_running(std::string_view name)
{
    return Result::failure(ResultCode::Refused, "A script is running already", {std::string(name), 0, {}});
}

} // namespace

// execute tries these in order and takes the first word that is a prefix of the statement, with no
// word boundary required; none of the listed words begins another.
const Script::Keyword Script::kKeywords[] = {
    {"MeasureMessage", &Script::measure_message},
    {"WaitForMeasurement", &Script::wait_for_measurement},
    {"DeleteMeasurement", &Script::delete_measurement},
    {"CreateMeasurement", &Script::create_measurement},
    {"CreateStandard", &Script::create_standard},
    {"LinkToStandard", &Script::link_to_standard},
    {"AddSpectrum", &Script::add_spectrum},
    {"SetComment", &Script::set_comment},
    {"SetValue", &Script::set_value},
    {"Input", &Script::input},
    {"WLInput", &Script::wavelength_input},
    {"SetWavelength", &Script::set_wavelength},
    {"MinReflWl", &Script::min_refl_wl},
};

Result script_error(std::string_view script, int line, std::string_view message)
{
    std::string text = "At line number " + std::to_string(line) + ":\r\n";
    text += message;
    if (text.size() > kErrorReportCapacity - 1)
        text.resize(kErrorReportCapacity - 1);
    return Result::failure(ResultCode::Script, std::move(text), {std::string(script), line, {}}, "Script ERROR");
}

Script::Script(ScriptHost& host, HostServices& services, Collections& collections,
               std::function<ColourConditions()> conditions)
    : host_(host),
      services_(services),
      collections_(collections),
      conditions_(std::move(conditions)),
      self_(std::make_shared<Script*>(this))
{
}

Script::Script(ScriptHost& host, HostServices& services, Document& document)
    : Script(host, services, document.collections(), [&document] { return document.conditions(); })
{
}

Script::~Script() = default;

// ---- run, cancel, step -----------------------------------------------------------------------

Result Script::run()
{
    const Settings& s = settings();
    const std::string name(text_view(s.script_name, sizeof s.script_name));
    // The file is looked for in the program folder; the bare name titles the balloon and names the
    // script in its errors.
    return run_file(program_folder() + "/" + name, name);
}

Result Script::run_file(const std::string& path, std::string_view name)
{
    // Checked before the file is read, so a running script is never disturbed by the read.
    if (running_)
        return already_running(name);
    std::optional<ScriptStatements> statements = read_script_file(path);
    if (!statements) {
        // Of the failures, only the unreadable file is logged as well as returned.
        log_printf("main: Script '%s' cannot be read\n", path.c_str());
        return Result::failure(ResultCode::CannotOpen, "Script '" + path + "' cannot be read", {path, 0, {}});
    }
    return run_statements(std::move(*statements), name);
}

Result Script::run_text(std::string_view text, std::string_view name)
{
    if (running_)
        return already_running(name);
    return run_statements(read_script_text(text), name);
}

Result Script::run_statements(ScriptStatements statements, std::string_view name)
{
    if (running_)
        return already_running(name);
    // Flags, progress, title, variables and arrivals are reset before the empty check, so a
    // NothingRead failure still leaves no state from the previous run.
    waiting_measurement_ = waiting_wavelength_ = false;
    host_.progress(0, 0);
    host_.message_title(name);
    variables_.clear();
    arrivals_.clear();
    if (statements.empty())
        return Result::failure(ResultCode::NothingRead, "The script holds no statement", {std::string(name), 0, {}});
    name_ = name;
    statements_ = std::move(statements);
    done_ = 0;
    total_ = static_cast<int>(statements_.size());
    // A new run number makes any task still posted from an earlier run return without stepping.
    ++run_number_;
    host_.script_running(true);
    host_.progress(0, total_);
    running_ = true;
    // The first statement runs only when the posted task runs, after this call has returned
    // success.
    post_step(nullptr);
    return Result::success();
}

void Script::cancel()
{
    if (!running_)
        return;
    // With running_ false, any step still posted for this run reaches the running_ check in
    // advance and returns.
    running_ = waiting_measurement_ = waiting_wavelength_ = false;
    host_.hide_message();
    host_.measurement_name(std::nullopt);
    // Progress shows 0 of the loaded count, rather than the 0 of 0 that run_statements sets.
    host_.progress(0, total_);
    variables_.clear();
    arrivals_.clear();
    statements_.clear();
    services_.status_text(0, "Script cancelled");
    host_.script_running(false);
    host_.refresh_views();
}

void Script::step()
{
    advance(Awaited::Nothing, nullptr, {});
}

void Script::step(Measurement& measurement)
{
    advance(Awaited::Measurement, &measurement, {});
}

void Script::wavelength_entered(std::string_view text)
{
    advance(Awaited::Wavelength, nullptr, text);
}

void Script::measurement_arrived(Measurement& measurement)
{
    // Ignored unless a run waits for a measurement; the measurement is queued now and taken when
    // the posted step runs.
    if (running_ && waiting_measurement_)
        post_step(&measurement);
}

void Script::measurement_selected(Measurement& measurement)
{
    // While the collections report a run in progress, a selection is ignored.
    if (!collections_.in_progress())
        measurement_arrived(measurement);
}

void Script::post_step(Measurement* measurement)
{
    // The measurement waits here rather than in the posted task: it may be released before the
    // step runs, and a new one may take its address.
    if (measurement)
        arrivals_.push_back(measurement);
    std::weak_ptr<Script*> self = self_;
    // arrival tells whether this post queued a measurement; each such task takes one entry from
    // the front, so tasks and queued entries pair up in posting order.
    services_.post([self, run = run_number_, arrival = measurement != nullptr] {
        const std::shared_ptr<Script*> script = self.lock();
        if (!script || (*script)->run_number_ != run)
            return;
        if (arrival)
            (*script)->take_arrival();
        else
            (*script)->step();
    });
}

void Script::take_arrival()
{
    // cancel clears the queue without changing the run number, so an arrival task posted before it
    // finds the queue empty.
    if (arrivals_.empty())
        return;
    Measurement* m = arrivals_.front();
    arrivals_.pop_front();
    // An entry whose measurement was deleted after posting is empty and is dropped without a step.
    if (m)
        step(*m);
}

void Script::advance(Awaited event, Measurement* measurement, std::string_view text)
{
    // The wait ends and its value is bound to pending_variable_ first; the same call then runs the
    // next statement.
    if (waiting_measurement_) {
        // Only a measurement of the collections ends the wait (one deleted since does not).
        if (event != Awaited::Measurement || !collections_.holds(measurement))
            return;
        // With no pending name the wait ends without binding anything.
        if (!pending_variable_.empty())
            variables_.set(pending_variable_, measurement);
        waiting_measurement_ = false;
        host_.hide_message();
        host_.measurement_name(std::nullopt);
    } else if (waiting_wavelength_) {
        if (event != Awaited::Wavelength)
            return;
        if (!pending_variable_.empty())
            variables_.set(pending_variable_, to_cp1251(text));
        waiting_wavelength_ = false;
    } else if (event != Awaited::Nothing) {
        return;  // nothing waits for it: the posted chain of steps runs the script
    }
    // After cancel or finish, events and stray steps stop here.
    if (!running_)
        return;
    if (statements_.empty()) {
        finish();
        return;
    }
    // The statement leaves the queue before it runs, so done_ counts it even when it fails or
    // starts a wait.
    const ScriptStatement statement = std::move(statements_.front());
    statements_.pop_front();
    execute(statement);
    ++done_;
    host_.progress(done_, total_);
    // A statement that started a wait ends the posted chain here; the awaited event's advance
    // resumes it. If the last statement waits, finish comes only after the event.
    if (!waiting_measurement_ && !waiting_wavelength_) {
        if (statements_.empty())
            finish();
        else
            post_step(nullptr);
    }
}

void Script::finish()
{
    // Reached only with the queue empty; the progress stays at done of total.
    running_ = waiting_measurement_ = waiting_wavelength_ = false;
    host_.measurement_name(std::nullopt);
    variables_.clear();
    services_.status_text(0, "Script finished");
    host_.script_running(false);
    host_.refresh_views();
}

void Script::execute(const ScriptStatement& statement)
{
    const std::string_view text = statement.text;
    for (const Keyword& k : kKeywords)
        if (text.substr(0, k.word.size()) == k.word) {
            (this->*k.run)(statement.line, text.substr(k.word.size()));
            return;
        }
    // Any other text, blank or an unknown keyword included, is tried as an assignment, which
    // ignores what it cannot read without a report.
    assignment(text);
}

void Script::report(int line, std::string_view message) const
{
    host_.report_error(script_error(name_, line, message));
}

Measurement* Script::held(std::string_view variable) const
{
    // Null unless the variable holds a measurement the collections still hold.
    Measurement* m = variables_.measurement(variable);
    return collections_.holds(m) ? m : nullptr;
}

// ---- statements ------------------------------------------------------------------------------

void Script::measure_message(int line, std::string_view args)
{
    size_t pos = 0;
    const std::optional<std::string> text = scan_string(args, pos);
    if (!text) {
        report(line, syntax_error("MeasureMessage"));
        return;
    }
    host_.show_message(line, to_utf8(*text));
}

void Script::wait_for_measurement(int line, std::string_view args)
{
    size_t pos = 0;
    const std::optional<std::string> name = scan_string(args, pos);
    // Each argument is scanned only if the one before it was read, so any missing part gives the
    // same single syntax error.
    const std::optional<std::string> variable = name ? scan_variable(args, pos) : std::nullopt;
    if (!variable) {
        report(line, syntax_error("WaitForMeasurement"));
        return;
    }
    std::u16string unicode = cp1251_to_utf16(*name);
    // Cut to kNameCapacity - 1 UTF-16 units, leaving room for a terminator.
    unicode.resize(std::min<size_t>(unicode.size(), kNameCapacity - 1));
    pending_variable_ = *variable;
    waiting_measurement_ = true;
    host_.measurement_name(std::move(unicode));
}

void Script::delete_measurement(int, std::string_view args)
{
    size_t pos = 0;
    // Reads variables until one fails to scan; unknown or emptied variables are skipped without a
    // report.
    while (const std::optional<std::string> variable = scan_variable(args, pos))
        if (Measurement* m = held(*variable))
            collections_.delete_node(&m->header);  // the variables hear of it and forget it
}

void Script::create_measurement(int line, std::string_view args)
{
    create(line, args, false);
}

void Script::create_standard(int line, std::string_view args)
{
    create(line, args, true);
}

void Script::create(int line, std::string_view args, bool standard)
{
    size_t pos = 0;
    const std::optional<std::string> name = scan_string(args, pos);
    const std::optional<std::string> variable = name ? scan_variable(args, pos) : std::nullopt;
    if (!variable) {
        report(line, syntax_error(standard ? "CreateStandard" : "CreateMeasurement"));
        return;
    }
    const MeasurementKind kind = standard ? MeasurementKind::Standard : MeasurementKind::Sample;
    MeasurementPtr tmpl = measurement_new(kind);
    if (!tmpl) {
        // Lack of memory is only logged; the operator gets no report and the variable is
        // unchanged.
        log_printf("main: out of memory, script measurement not created\n");
        return;
    }
    set_name(tmpl->header.name, cp1251_to_utf16(*name));
    Measurement* m = collections_.create_measurement(tmpl.get(), kind, nullptr);
    // If the collections create nothing, the statement ends silently and the variable keeps its
    // old value.
    if (!m)
        return;
    variables_.set(*variable, m);
    collections_.mark_modified();
}

void Script::link_to_standard(int line, std::string_view args)
{
    size_t pos = 0;
    // A missing variable reads as an empty name, so its report reads "$ not found".
    const std::string sample_name = scan_variable(args, pos).value_or("");
    const std::string standard_name = scan_variable(args, pos).value_or("");
    Measurement* sample = held(sample_name);
    if (!sample) {
        report(line, not_found("measurement", sample_name, "LinkToStandard"));
        return;
    }
    Measurement* standard = held(standard_name);
    if (!standard) {
        report(line, not_found("standard", standard_name, "LinkToStandard"));
        return;
    }
    // A refused link is only logged; the script goes on without a report.
    if (!collections_.link_sample(sample, standard))
        log_printf("main: Script line %d: $%s is not a sample or $%s not a standard, not linked\n", line,
                   sample_name.c_str(), standard_name.c_str());
}

void Script::add_spectrum(int line, std::string_view args)
{
    size_t pos = 0;
    const std::optional<std::string> source_name = scan_variable(args, pos);
    if (!source_name) {
        report(line, syntax_error("AddSpectrum"));
        return;
    }
    const std::optional<int> n = scan_integer(args, pos);
    if (!n) {
        report(line, syntax_error("AddSpectrum"));
        return;
    }
    const std::string target_name = scan_variable(args, pos).value_or("");
    const std::optional<std::string> copy_name = scan_string(args, pos);
    Measurement* source = held(*source_name);
    if (!source) {
        report(line, not_found("measurement", *source_name, "AddSpectrum"));
        return;
    }
    Measurement* target = held(target_name);
    if (!target) {
        report(line, not_found("measurement", target_name, "AddSpectrum"));
        return;
    }
    // n counts from 1: "AddSpectrum $a 2 $b" copies spectra[1]. A value of 0, a negative value, a
    // value past the count or an empty slot is reported.
    if (*n < 1 || *n > source->spectrum_count() || !source->spectra[*n - 1]) {
        report(line, "Spectrum " + std::to_string(*n) + " not found in $" + *source_name +
                         "\r\nfor function AddSpectrum");
        return;
    }
    if (target->spectrum_count() == 0) {
        // An empty measurement takes the source's grid and instrument.
        set_grid(*target, grid_of(*source));
        target->manufacturer = source->manufacturer;
        target->model = source->model;
        target->serial_number = source->serial_number;
        target->reference_serial_number = source->reference_serial_number;
        target->software_version = source->software_version;
        target->comment = source->comment;
    }
    SpectrumRecord* copy = collections_.add_spectrum(*target, -1, source->spectra[*n - 1]);
    if (!copy)
        return;  // full or out of memory: logged by the collections
    // With no name argument the copy is named after the source and index, e.g. "Panel (2)"; a name
    // read as empty leaves the name add_spectrum gave it.
    if (!copy_name) {
        collections_.rename(&copy->header,
                            std::u16string(name_view(source->header.name)) + u" (" +
                                utf8_to_utf16(std::to_string(*n)) + u")");
    } else if (!copy_name->empty()) {
        collections_.rename(&copy->header, cp1251_to_utf16(*copy_name));
    }
    collections_.make_visible(copy->header);
    collections_.mark_modified();
}

void Script::set_comment(int line, std::string_view args)
{
    size_t pos = 0;
    const std::string variable = scan_variable(args, pos).value_or("");
    Measurement* m = held(variable);
    if (!m) {
        report(line, not_found("measurement", variable, "SetComment"));
        return;
    }
    // The comment is scanned after the lookup, so an unknown measurement is reported before a
    // malformed comment.
    const std::optional<std::string> comment = scan_string(args, pos);
    if (!comment) {
        report(line, syntax_error("SetComment"));
        return;
    }
    copy_text(m->comment, std::u16string_view(cp1251_to_utf16(*comment)));
    if (text_view(m->comment) == kIso787Comment)
        strength_iso787_26(m, conditions_());
    collections_.mark_modified();
}

void Script::set_value(int line, std::string_view args)
{
    size_t pos = 0;
    const std::string variable = scan_variable(args, pos).value_or("");
    Measurement* m = held(variable);
    if (!m) {
        report(line, not_found("measurement", variable, "SetValue"));
        return;
    }
    double value = 0.0;  // a value that cannot be read
    if (next_is_variable(args, pos)) {
        const std::optional<std::string> source = scan_variable(args, pos);
        if (!source)
            skip_token(args, pos);
        const ScriptValue* v = source ? variables_.find(*source) : nullptr;
        const std::string* text = source ? variables_.text(*source) : nullptr;
        // NaN for an unknown variable, empty text, or a measurement variable whose handle is
        // empty; a variable still holding a measurement leaves 0.
        if (!v || (text && text->empty()) || (!text && !std::get<Handle<Measurement>>(*v).get()))
            value = std::numeric_limits<double>::quiet_NaN();  // missing or empty
        else if (text)
            value = number_from_text(*text).value_or(0.0);
    } else if (const std::optional<double> number = scan_number(args, pos)) {
        value = *number;
    } else {
        skip_token(args, pos);  // unreadable: 0 goes where the index that follows says
    }
    if (text_view(m->comment) == kThicknessComment) {
        m->thickness = value;
    } else {
        const std::optional<int> index = scan_integer(args, pos);
        // The unsigned cast turns a negative index into a large one, so any index outside
        // 0..kMaxCustomValues-1, or none at all, writes slot 0; e.g. -1 writes slot 0.
        const int i = index && static_cast<unsigned>(*index) < static_cast<unsigned>(kMaxCustomValues) ? *index : 0;
        m->custom_values[i] = value;
        // The count only grows: writing slot 3 with a count of 1 makes it 4, leaving slots 1 and 2
        // as they were.
        m->custom_value_count = std::max(m->custom_value_count, i + 1);
    }
    collections_.mark_modified();
}

void Script::input(int line, std::string_view args)
{
    size_t pos = 0;
    const std::optional<std::string> prompt = scan_string(args, pos);
    const std::optional<std::string> variable = prompt ? scan_variable(args, pos) : std::nullopt;
    if (!variable) {
        report(line, syntax_error("Input"));
        return;
    }
    // The field starts with the previous Input's answer, kept in code page 1251 and converted for
    // the dialog.
    std::string text = to_utf8(last_input_);
    if (host_.input_text(to_utf8(*prompt), text)) {
        last_input_ = to_cp1251(text);
        if (last_input_.size() > kScriptLineCapacity - 1)
            last_input_.resize(kScriptLineCapacity - 1);  // the field holds 255 bytes
    }
    // On Cancel the variable still receives last_input_, the previous answer.
    variables_.set(*variable, last_input_);
}

void Script::wavelength_input(int line, std::string_view args)
{
    size_t pos = 0;
    const std::optional<std::string> prompt = scan_string(args, pos);
    const std::optional<std::string> variable = prompt ? scan_variable(args, pos) : std::nullopt;
    if (!variable) {
        report(line, syntax_error("WLInput"));
        return;
    }
    // No further statement runs until wavelength_entered; the field starts at the settings'
    // wavelength.
    pending_variable_ = *variable;
    waiting_wavelength_ = true;
    host_.open_wavelength_input(to_utf8(*prompt), settings().wavelength);
}

void Script::set_wavelength(int line, std::string_view args)
{
    size_t pos = 0;
    std::optional<double> value;
    if (next_is_variable(args, pos)) {
        const std::string variable = scan_variable(args, pos).value_or("");
        const std::string* text = variables_.text(variable);
        // A variable holding a measurement, or none at all, has no text and is reported as not
        // found.
        if (!text) {
            report(line, "variable $" + variable + " not found\r\nfor function SetWavelength");
            return;
        }
        value = number_from_text(*text);
    } else if (const std::optional<int> n = scan_integer(args, pos)) {
        // A literal must read as an integer; a text variable may hold any number.
        value = *n;
    }
    if (!value || std::isnan(*value)) {
        report(line, syntax_error("SetWavelength"));
        return;
    }
    // Clamped, then truncated: 512.7 gives 512 and 900 gives 790.
    const int wavelength =
        static_cast<int>(std::clamp(*value, static_cast<double>(kMinWavelength), static_cast<double>(kMaxWavelength)));
    settings().wavelength = wavelength;
    std::string status = std::to_string(wavelength) + " nm";
    if (const SpectrumRecord* sample = collections_.current_sample())
        status += " : " + format_fixed(100.0 * record_value_at(sample, wavelength), 2);
    services_.status_text(2, status);
    host_.refresh_views();
}

void Script::min_refl_wl(int line, std::string_view args)
{
    size_t pos = 0;
    const std::optional<std::string> variable = scan_variable(args, pos);
    const std::optional<int> n = variable ? scan_integer(args, pos) : std::nullopt;
    const std::optional<std::string> result = n ? scan_variable(args, pos) : std::nullopt;
    if (!result) {
        report(line, syntax_error("MinReflWl"));
        return;
    }
    const Measurement* m = held(*variable);
    if (!m) {
        report(line, not_found("measurement", *variable, "MinReflWl"));
        return;
    }
    if (*n < 1 || *n > m->spectrum_count() || !m->spectra[*n - 1]) {
        report(line, "Spectrum " + std::to_string(*n) + " not found in $" + *variable + "\r\nfor function MinReflWl");
        return;
    }
    const SpectrumRecord& s = *m->spectra[*n - 1];
    const WavelengthGrid grid = grid_of(*m);
    // Stops at the grid's valid points and never goes past kMaxPoints.
    const int points = std::min(grid.valid_points(), kMaxPoints);
    double minimum = kMinStart;
    std::optional<int> at;
    for (int i = 0; i < points; ++i)
        if (s.values[i] < minimum) {  // strictly smaller: the first of equal minima wins
            minimum = s.values[i];
            // The grid's integer wavelength of the lowest point found so far.
            at = grid.wavelength_int(i);
        }
    // If no value lies under kMinStart, the result variable keeps its old value.
    if (at)
        variables_.set(*result, std::to_string(*at));
}

void Script::assignment(std::string_view text)
{
    size_t pos = 0;
    const std::optional<std::string> variable = scan_variable(text, pos);
    if (!variable)
        return;
    skip_blanks(text, pos);
    // Only the form "$name = integer" assigns; anything else is ignored without a report.
    if (pos >= text.size() || text[pos] != '=')
        return;
    ++pos;
    if (const std::optional<int> value = scan_integer(text, pos))
        variables_.set(*variable, std::to_string(*value));
}
