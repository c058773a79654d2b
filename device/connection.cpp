#include "device/connection.h"

#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/host_services.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/signal_stack.h"
#include "base/text_catalogue.h"
#include "device/colour_service.h"
#include "device/device_dialogs.h"
#include "device/driver_calls.h"
#include "device/driver_fault.h"
#include "device/driver_records.h"
#include "device/driver_result.h"
#include "device/reading_sink.h"
#include "device/serial_ports.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* kProductName = "Tintrack";
// The caption of the number the instrument asks for while it calibrates.
constexpr std::string_view kCalibrationCaption = "ConnectionCalibrationCaption";  // catalogue key
constexpr int kBaudRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Results of one wait of the automatic connection, as its log line gives them.
constexpr unsigned kWaitSignalled = 0x0;
constexpr unsigned kWaitTimeout = 0x102;

constexpr int kMaxAverage = 100;
constexpr int kMaxPeriod = 600;

// A driver's 8-bit text (code page 1251) as the UTF-8 the operator is shown.
std::string shown(std::string_view cp1251)
{
    return utf16_to_utf8(cp1251_to_utf16(cp1251));
}

std::string driver_text(const char* text, size_t capacity = TT_TEXT_CAPACITY)
{
    return text ? std::string(text, strnlen(text, capacity - 1)) : std::string();
}

std::string message_of(const Spectro* d)
{
    return d ? driver_text(d->message) : std::string();
}

std::string replace_first(std::string_view fmt, std::string_view text, std::string_view mark = "%s")
{
    std::string out(fmt);
    const size_t at = out.find(mark);
    if (at != std::string::npos)
        out.replace(at, mark.size(), text);
    return out;
}

// `fmt` with its "%d" replaced by `number` and then its "%s" by `text`. No printf: the pattern
// comes from a language file, and a stray conversion there must not read arguments that are not there.
std::string format_code_text(std::string_view fmt, int number, const std::string& text)
{
    return replace_first(replace_first(fmt, std::to_string(number), "%d"), text);
}

DeviceControl control_of(ConditionList list)
{
    switch (list) {
    case ConditionList::Geometry: return DeviceControl::Geometry;
    case ConditionList::Mode: return DeviceControl::Mode;
    case ConditionList::Filter: return DeviceControl::Filter;
    case ConditionList::Aperture: return DeviceControl::Aperture;
    }
    return DeviceControl::Geometry;
}

int32_t& setting_of(ConditionList list, Settings& s)
{
    switch (list) {
    case ConditionList::Geometry: return s.device_geometry;
    case ConditionList::Mode: return s.device_mode;
    case ConditionList::Filter: return s.device_filter;
    case ConditionList::Aperture: return s.device_aperture;
    }
    return s.device_geometry;
}

// A plain file name: the driver is looked up in the driver folder only.
bool plain_file_name(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

std::shared_ptr<Measurement> shared_copy(const driver::Measurement& result)
{
    return std::shared_ptr<Measurement>(driver_result_copy(result).release(), MeasurementDeleter{});
}

} // namespace

int32_t device_period_seconds(int32_t stored)
{
    return std::clamp<int32_t>(stored, 0, kMaxPeriod);
}

struct Connection::ConnectParameters {
    std::string port;
    int baud_rate = 0;
    int32_t mode = 0, geometry = 0, filter = 0, filter_position = 0, aperture = 0, force_calibration = 0;
};

// ---- construction, start-up, exit ------------------------------------------------------------

Connection::Connection(HostServices& host, ConnectionOptions options)
    : host_(host), options_(std::move(options)), ui_thread_(std::this_thread::get_id())
{
    if (options_.driver_folder.empty())
        options_.driver_folder = program_folder();
    for (DeviceControl c : {DeviceControl::Disconnect, DeviceControl::Calibrate, DeviceControl::Measure})
        controls_[static_cast<int>(c)].enabled = false;
}

Connection::~Connection()
{
    shutdown();
    unload_driver();
}

template <typename Change>
void Connection::update(DeviceControl c, Change change, bool always)
{
    ControlState next = controls_[static_cast<int>(c)];
    change(next);
    if (next == controls_[static_cast<int>(c)] && !always)
        return;
    controls_[static_cast<int>(c)] = std::move(next);
    if (options_.observer)
        options_.observer->on_control_changed(c, controls_[static_cast<int>(c)]);
}

template <typename Task>
void Connection::post(Task task)
{
    host_.post([alive = std::weak_ptr<int>(alive_), task = std::move(task)]() mutable {
        if (alive.lock())
            task();
    });
}

void Connection::start()
{
    Settings& s = settings();
    // Corrected where it is read, as the field corrects what is typed: readings multiply it.
    s.device_period = device_period_seconds(s.device_period);
    auto_.store(s.device_auto != 0);
    drivers_ = driver_list(options_.driver_folder);
    update(DeviceControl::Type, [&](ControlState& st) {
        st.entries.clear();
        for (size_t i = 0; i < drivers_.size(); ++i)
            st.entries.push_back({drivers_[i].display_name, static_cast<int32_t>(i)});
    });
    const std::string name = driver_text(s.device_name, sizeof s.device_name);
    if (plain_file_name(name))
        load_driver(name);
    refill_driver_controls();
    refresh_ports();
    update(DeviceControl::Rate, [&](ControlState& st) {
        st.entries.clear();
        st.selected = -1;
        for (int rate : kBaudRates) {
            if (rate == s.port_baudrate)
                st.selected = static_cast<int>(st.entries.size());
            st.entries.push_back({std::to_string(rate), rate});
        }
    });
    update(DeviceControl::Address, [&](ControlState& st) { st.text = shown(driver_text(s.device_address)); });
    update(DeviceControl::Auto, [&](ControlState& st) { st.value = s.device_auto != 0; });
    update(DeviceControl::ForceCalibration, [&](ControlState& st) { st.value = s.device_force_cal != 0; });
    update(DeviceControl::Average, [&](ControlState& st) {
        st.value = s.device_average;
        st.text = std::to_string(s.device_average);
    });
    update(DeviceControl::Period, [&](ControlState& st) {
        st.value = s.device_period;
        st.text = std::to_string(s.device_period);
    });
}

bool Connection::begin_shutdown()
{
    exiting_ = true;
    after_thread_.clear();
    return end_autoconnect();
}

void Connection::shutdown()
{
    host_.timer_kill(kReadingTimerId);
    // The exit alone waits for the thread: the driver is unloaded after this.
    if (!begin_shutdown())
        thread_.join();
    if (connected_.load())
        disconnect_now();
}

// ---- driver ----------------------------------------------------------------------------------

void Connection::load_driver(const std::string& file)
{
    loaded_ = driver_load(options_.driver_folder + "/" + file);
    descriptor_ = loaded_ ? loaded_->descriptor() : nullptr;
    if (descriptor_)
        driver_events_route(descriptor_, this, ui_thread_);
}

void Connection::unload_driver()
{
    if (descriptor_)
        driver_events_route(descriptor_, nullptr);
    descriptor_ = nullptr;
    loaded_.reset();
}

// The controls that follow the driver: its entry in the list, the port, rate and address fields
// by its connection kind, and the four condition lists.
void Connection::refill_driver_controls()
{
    const std::string file = loaded_ ? loaded_->path().substr(loaded_->path().rfind('/') + 1) : std::string();
    update(DeviceControl::Type, [&](ControlState& st) {
        st.selected = -1;
        for (size_t i = 0; i < drivers_.size(); ++i)
            if (descriptor_ && drivers_[i].file == file)
                st.selected = static_cast<int>(i);
    });
    const int kind = descriptor_ ? descriptor_->connection_kind : -1;
    update(DeviceControl::Port, [&](ControlState& st) { st.enabled = kind == TT_CONNECTION_SERIAL; });
    update(DeviceControl::Rate, [&](ControlState& st) { st.enabled = kind == TT_CONNECTION_SERIAL; });
    update(DeviceControl::Address, [&](ControlState& st) { st.enabled = kind == TT_CONNECTION_NETWORK; });
    for (ConditionList list : {ConditionList::Geometry, ConditionList::Mode, ConditionList::Filter, ConditionList::Aperture})
        refill_condition(list);
}

void Connection::refill_condition(ConditionList list)
{
    ConditionListState state;
    {
        std::lock_guard lock(settings_mutex_);
        state = condition_list_fill(list, descriptor_, setting_of(list, settings()));
    }
    lists_[static_cast<int>(list)] = state;
    update(control_of(list), [&](ControlState& st) {
        st.entries = state.entries;
        st.selected = state.selected;
        st.enabled = state.enabled;
    });
    if (list == ConditionList::Filter) {
        const int32_t position = settings().device_filter_pos;
        update(DeviceControl::FilterPosition, [&](ControlState& st) {
            st.enabled = filter_position_enabled(state);
            st.value = position;
            st.text = std::to_string(position);
        });
    }
}

void Connection::select_driver(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= drivers_.size())
        return;
    select_driver_file(drivers_[index].file);
}

bool Connection::select_driver_file(const std::string& file)
{
    return after_autoconnect([this, file] { select_driver_now(file); }) && descriptor_ != nullptr;
}

void Connection::select_driver_now(const std::string& file)
{
    if (connected_.load())
        disconnect_now();
    unload_driver();
    if (plain_file_name(file))
        load_driver(file);
    if (descriptor_) {
        std::lock_guard lock(settings_mutex_);
        copy_text(settings().device_name, file);
    }
    // Without a driver the lists empty too: nothing of the old driver stays selectable.
    refill_driver_controls();
    start_autoconnect();
}

// ---- faults and conditions -------------------------------------------------------------------

void Connection::report(Result fault)
{
    if (options_.report)
        options_.report(fault);
    else
        host_.message_box(fault.message(), fault.caption().empty() ? kProductName : fault.caption(),
                          MessageIcon::Error, MessageButtons::Ok);
}

std::string Connection::driver_file() const
{
    return loaded_ ? loaded_->path() : std::string();
}

void Connection::publish_conditions()
{
    if (options_.conditions)
        colour_service_publish(options_.conditions());
}

// ---- connecting ------------------------------------------------------------------------------

Connection::ConnectParameters Connection::connect_parameters() const
{
    std::lock_guard lock(settings_mutex_);
    const Settings& s = settings();
    ConnectParameters p;
    switch (descriptor_->connection_kind) {
    case TT_CONNECTION_SERIAL: p.port = driver_text(s.device_port, sizeof s.device_port); break;
    case TT_CONNECTION_NETWORK: p.port = driver_text(s.device_address, sizeof s.device_address); break;
    default: p.port = "undefined"; break;
    }
    p.baud_rate = s.port_baudrate;
    p.mode = s.device_mode;
    p.geometry = s.device_geometry;
    p.filter = s.device_filter;
    p.filter_position = s.device_filter_pos;
    p.aperture = s.device_aperture;
    p.force_calibration = s.device_force_cal;
    return p;
}

bool Connection::try_connect(bool on_thread)
{
    Spectro* d = descriptor_;
    if (!d || !d->connect)
        return false;
    const ConnectParameters p = connect_parameters();
    if (driver_connect(d, p.port.c_str(), p.baud_rate) < 0) {
        if (!on_thread && !auto_.load())
            report(driver_fault(replace_first(text("ConnectionCannotConnect"), shown(driver_text(d->display_name))),
                                driver_file(), "connect"));
        return false;
    }
    driver_set_mode(d, p.mode);
    driver_set_geometry(d, p.geometry);
    driver_set_filter(d, p.filter, p.filter_position);
    driver_set_aperture(d, p.aperture);
    {
        std::lock_guard lock(settings_mutex_);
        d->force_calibration = p.force_calibration;
    }
    const uint64_t generation = connect_generation_.fetch_add(1) + 1;
    connected_.store(true);
    if (on_thread)
        post([this, generation] { show_connected(generation); });
    else
        show_connected(generation);
    return true;
}

// The panel and status bar of a connection; skipped when that connection has already ended.
void Connection::show_connected(uint64_t generation)
{
    if (!connected_.load() || connect_generation_.load() != generation || !descriptor_)
        return;
    const Spectro& d = *descriptor_;
    update(DeviceControl::Connect, [](ControlState& st) { st.enabled = false; });
    update(DeviceControl::Disconnect, [](ControlState& st) { st.enabled = true; });
    update(DeviceControl::Calibrate, [&](ControlState& st) { st.enabled = d.calibrate != nullptr; });
    update(DeviceControl::ForceCalibration, [&](ControlState& st) { st.enabled = d.calibrate != nullptr; });
    update(DeviceControl::Measure, [&](ControlState& st) { st.enabled = d.measure != nullptr; });
    host_.status_text(0, shown(driver_text(d.description)));
}

bool Connection::connect_now()
{
    if (connected_.load()) {
        show_connected(connect_generation_.load());
        return true;
    }
    // Never beside the thread's own try.
    if (!end_autoconnect())
        return false;
    if (loaded_)
        loaded_->connect_stop(false);
    publish_conditions();
    return try_connect(false);
}

void Connection::connect_command()
{
    // The thread may be inside `connect`: it ends first, so that the two never overlap.
    after_autoconnect([this] {
        if (!connect_now())
            start_autoconnect();
    });
}

void Connection::disconnect()
{
    after_autoconnect([this] { disconnect_now(); });
}

void Connection::disconnect_now()
{
    driver_disconnect(descriptor_);
    connected_.store(false);
    update(DeviceControl::Connect, [](ControlState& st) { st.enabled = true; });
    for (DeviceControl c : {DeviceControl::Disconnect, DeviceControl::ForceCalibration, DeviceControl::Calibrate,
                            DeviceControl::Measure})
        update(c, [](ControlState& st) { st.enabled = false; });
    host_.status_text(0, text("ConnectionDisconnected"));
}

void Connection::disconnect_command()
{
    after_autoconnect([this] {
        disconnect_now();
        start_autoconnect();
    });
}

// ---- automatic connection --------------------------------------------------------------------

void Connection::start_autoconnect()
{
    if (!after_thread_.empty() && !running_after_thread_) {
        after_thread_.push_back([this] { start_autoconnect(); });  // after what waits already
        return;
    }
    if (!auto_.load() || thread_running_.load() || exiting_)
        return;
    if (thread_.joinable())
        thread_.join();  // it has finished
    publish_conditions();
    stop_.reset();
    {
        std::lock_guard lock(thread_mutex_);
        stop_asked_ = false;
        in_driver_ = false;
    }
    if (loaded_)
        loaded_->connect_stop(false);
    thread_running_.store(true);
    const uint64_t generation = ++thread_generation_;
    thread_ = std::thread([this, generation] { autoconnect_loop(generation); });
}

bool Connection::end_autoconnect()
{
    if (!thread_.joinable())
        return true;
    bool in_driver = false;
    {
        std::lock_guard lock(thread_mutex_);
        stop_asked_ = true;
        in_driver = in_driver_;
    }
    stop_.set();
    if (in_driver) {
        // `connect` may wait long for an instrument: the driver is asked to give up instead.
        if (loaded_)
            loaded_->connect_stop(true);
        return false;
    }
    // Outside the driver the thread sees the request at once and ends.
    thread_.join();
    return true;
}

bool Connection::after_autoconnect(std::function<void()> task)
{
    if ((after_thread_.empty() || running_after_thread_) && end_autoconnect()) {
        task();
        return true;
    }
    after_thread_.push_back(std::move(task));
    return false;
}

void Connection::autoconnect_ended(uint64_t generation)
{
    if (generation != thread_generation_ || !thread_.joinable() || thread_running_.load())
        return;  // joined already (a later thread may be running)
    thread_.join();
    run_after_autoconnect();
}

void Connection::run_after_autoconnect()
{
    if (running_after_thread_)
        return;
    running_after_thread_ = true;
    // A command that starts the thread again makes the next one wait for its end in turn.
    while (!after_thread_.empty() && end_autoconnect()) {
        std::function<void()> task = std::move(after_thread_.front());
        after_thread_.pop_front();
        task();
    }
    running_after_thread_ = false;
}

void Connection::autoconnect_loop(uint64_t generation)
{
    SignalStack signal_stack;
    const unsigned id = static_cast<unsigned>(gettid());
    log_printf("main: Autoconnect thread 0x%08X started\n", id);
    unsigned wait_result = kWaitSignalled;
    for (;;) {
        if (!auto_.load() || connected_.load())
            break;
        {
            // Checked with the mark set in one step: a stop asked before it keeps the thread
            // out of the driver, one asked after it reaches the driver's stop request.
            std::lock_guard lock(thread_mutex_);
            if (stop_asked_) {
                wait_result = kWaitSignalled;
                break;
            }
            in_driver_ = true;
        }
        const bool done = try_connect(true);
        {
            std::lock_guard lock(thread_mutex_);
            in_driver_ = false;
        }
        if (done)
            break;
        if (stop_.wait_for(options_.retry_interval)) {
            wait_result = kWaitSignalled;
            break;
        }
        wait_result = kWaitTimeout;
    }
    log_printf("main: Autoconnect thread 0x%08X finished, conn: %d, auto: %d, ret: 0x%08X\n", id,
               connected_.load() ? 1 : 0, auto_.load() ? 1 : 0, wait_result);
    thread_running_.store(false);
    post([this, generation] { autoconnect_ended(generation); });
}

void Connection::set_auto(bool on)
{
    {
        std::lock_guard lock(settings_mutex_);
        settings().device_auto = on ? 1 : 0;
    }
    update(DeviceControl::Auto, [&](ControlState& st) { st.value = on; });
    if (on) {
        auto turn_on = [this] {
            auto_.store(true);
            start_autoconnect();
        };
        if (after_thread_.empty() || running_after_thread_)
            turn_on();
        else
            after_thread_.push_back(turn_on);  // after the thread asked to stop has ended
    } else {
        // Stopped first, then the flag: the thread's "finished" line shows the stop event.
        after_autoconnect([this] { auto_.store(false); });
    }
}

// ---- settings fields -------------------------------------------------------------------------

void Connection::set_force_calibration(bool on)
{
    {
        std::lock_guard lock(settings_mutex_);
        settings().device_force_cal = on ? 1 : 0;
        if (descriptor_)
            descriptor_->force_calibration = on ? 1 : 0;
    }
    update(DeviceControl::ForceCalibration, [&](ControlState& st) { st.value = on; });
}

void Connection::refresh_ports()
{
    ports_ = serial_ports(options_.device_folder);
    const std::string current = driver_text(settings().device_port, kSettingTextCapacity);
    update(DeviceControl::Port, [&](ControlState& st) {
        st.entries.clear();
        st.selected = -1;
        for (size_t i = 0; i < ports_.size(); ++i) {
            if (ports_[i] == current)
                st.selected = static_cast<int>(i);
            st.entries.push_back({shown(ports_[i]), static_cast<int32_t>(i)});
        }
    });
}

void Connection::choose_port(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= ports_.size())
        return;
    {
        std::lock_guard lock(settings_mutex_);
        copy_text(settings().device_port, ports_[index]);
    }
    update(DeviceControl::Port, [&](ControlState& st) { st.selected = index; });
}

void Connection::choose_rate(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= std::size(kBaudRates))
        return;
    {
        std::lock_guard lock(settings_mutex_);
        settings().port_baudrate = kBaudRates[index];
    }
    update(DeviceControl::Rate, [&](ControlState& st) { st.selected = index; });
}

void Connection::set_address(std::string_view text)
{
    const std::string cp1251 = utf16_to_cp1251(utf8_to_utf16(text));
    {
        std::lock_guard lock(settings_mutex_);
        copy_text(settings().device_address, cp1251);
    }
    update(DeviceControl::Address, [&](ControlState& st) { st.text = shown(driver_text(settings().device_address)); },
           true);
}

void Connection::set_condition_setting(ConditionList list, int32_t code)
{
    std::lock_guard lock(settings_mutex_);
    setting_of(list, settings()) = code;
}

void Connection::choose_condition(ConditionList list, int index)
{
    ConditionListState& state = lists_[static_cast<int>(list)];
    if (index < 0 || static_cast<size_t>(index) >= state.entries.size())
        return;
    const int32_t code = state.entries[index].code;
    state.selected = index;
    set_condition_setting(list, code);
    update(control_of(list), [&](ControlState& st) { st.selected = index; });
    if (list == ConditionList::Filter)
        update(DeviceControl::FilterPosition, [&](ControlState& st) { st.enabled = filter_position_enabled(state); });
    if (!connected_.load())
        return;
    switch (list) {
    case ConditionList::Geometry: driver_set_geometry(descriptor_, code); break;
    case ConditionList::Mode: driver_set_mode(descriptor_, code); break;
    case ConditionList::Filter: driver_set_filter(descriptor_, code, settings().device_filter_pos); break;
    case ConditionList::Aperture: driver_set_aperture(descriptor_, code); break;
    }
}

void Connection::set_filter_position(std::string_view text)
{
    const int32_t position = leading_int(text);
    {
        std::lock_guard lock(settings_mutex_);
        settings().device_filter_pos = position;
    }
    update(DeviceControl::FilterPosition, [&](ControlState& st) {
        st.value = position;
        st.text = std::to_string(position);
    }, true);
    if (connected_.load())
        driver_set_filter(descriptor_, settings().device_filter, position);
}

void Connection::set_average(std::string_view text)
{
    const int32_t n = std::clamp(leading_int(text), 1, kMaxAverage);
    settings().device_average = n;
    update(DeviceControl::Average, [&](ControlState& st) {
        st.value = n;
        st.text = std::to_string(n);
    }, true);
}

void Connection::set_period(std::string_view text)
{
    const int32_t entered = leading_int(text);
    if (entered >= 0)
        settings().device_period = std::min(entered, kMaxPeriod);
    const int32_t period = settings().device_period;
    update(DeviceControl::Period, [&](ControlState& st) {
        st.value = period;
        st.text = std::to_string(period);
    }, true);
}

// ---- readings and calibration ----------------------------------------------------------------

void Connection::measure()
{
    if (!connected_.load())
        return;
    publish_conditions();
    driver_measure(descriptor_);
}

void Connection::calibrate()
{
    if (!connected_.load())
        return;
    publish_conditions();
    driver_calibrate(descriptor_, 0.0);
}

void Connection::reading_finished(int value, const std::string& message, const std::shared_ptr<Measurement>& copy)
{
    if (value < 0) {
        report(driver_fault(format_code_text(text("ConnectionMeasureErrorCode"), value, shown(message)), driver_file(),
                            "measure"));
        host_.status_text(0, text("ConnectionMeasureError"));
        return;
    }
    if (!copy) {
        // Refused: the log says why; the reading counts as failed.
        host_.status_text(0, text("ConnectionMeasureError"));
        return;
    }
    if (!options_.readings)
        return;
    if (options_.readings->on_result(*copy) != NextReading::AfterPeriod)
        return;
    const int period = device_period_seconds(settings().device_period);
    if (period <= 0)
        return;
    host_.timer_start(kReadingTimerId, period * 1000,
                       [alive = std::weak_ptr<int>(alive_), this] {
                           if (!alive.lock())
                               return;
                           host_.timer_kill(kReadingTimerId);
                           measure();
                       });
}

void Connection::memory_record_read(int value, const std::string& message, const std::shared_ptr<Measurement>& copy)
{
    if (value < 0) {
        report(driver_fault(replace_first(text("ConnectionReadError"), shown(message)), driver_file(), "read"));
        host_.status_text(0, replace_first(text("ConnectionReadErrorStatus"), shown(message)));
        return;
    }
    if (copy && options_.readings)
        options_.readings->on_memory_record(*copy);
}

void Connection::calibration_step(Spectro* descriptor, int step, const std::string& prompt,
                                  const std::string& message)
{
    if (descriptor != descriptor_)
        return;  // from a driver that has since been unloaded
    if (info_box_open_ && options_.dialogs)
        options_.dialogs->info_box_close();
    info_box_open_ = false;
    switch (step) {
    case TT_CALIBRATION_ASK_NUMBER: {
        std::string entered;
        if (!options_.dialogs || !options_.dialogs->input_text(text(kCalibrationCaption), shown(prompt), entered))
            return;  // cancelled: the calibration stops here
        double value = leading_double(entered);
        if (!std::isfinite(value))
            value = 0.0;
        if (connected_.load())
            driver_calibrate(descriptor_, value);
        break;
    }
    case TT_CALIBRATION_WAIT:
        if (options_.dialogs) {
            options_.dialogs->info_box_open(shown(prompt), kProductName);
            info_box_open_ = true;
        }
        break;
    case TT_CALIBRATION_CONFIRM:
        // A host whose operator cannot answer (a closed terminal) does not confirm: the instrument
        // must not go on measuring a reference nobody has placed.
        if (!prompt.empty() &&
            host_.message_box(shown(prompt), kProductName, MessageIcon::Information, MessageButtons::Ok) !=
                MessageAnswer::Ok)
            return;  // not confirmed: the calibration stops here
        if (connected_.load())
            driver_calibrate(descriptor_, 0.0);
        break;
    case TT_CALIBRATION_FAILED:
        host_.status_text(0, text("ConnectionCalibrationFailedStatus"));
        report(driver_fault(replace_first(text("ConnectionCalibrationFailed"), shown(message)), driver_file(),
                            "calibrate"));
        break;
    case TT_CALIBRATION_DONE:
        host_.status_text(0, text("ConnectionCalibrationDone"));
        host_.message_box(text("ConnectionCalibrationDone"), kProductName, MessageIcon::Information, MessageButtons::Ok);
        break;
    default:
        break;
    }
}

// The instrument's own values win: each that differs from its setting is stored and shown.
void Connection::instrument_settings_changed(Spectro* descriptor, const InstrumentSettings& reported)
{
    if (descriptor != descriptor_ || !descriptor_)
        return;
    struct Reported {
        ConditionList list;
        int32_t value;
    };
    const Reported lists[] = {{ConditionList::Aperture, reported.aperture},
                              {ConditionList::Geometry, reported.geometry},
                              {ConditionList::Filter, reported.filter}};
    for (const Reported& r : lists) {
        if (setting_of(r.list, settings()) == r.value)
            continue;
        set_condition_setting(r.list, r.value);
        ConditionListState& state = lists_[static_cast<int>(r.list)];
        state.selected = condition_list_find(state, r.value);
        update(control_of(r.list), [&](ControlState& st) { st.selected = state.selected; });
        if (r.list == ConditionList::Filter)
            update(DeviceControl::FilterPosition, [&](ControlState& st) { st.enabled = filter_position_enabled(state); });
    }
    if (settings().device_filter_pos != reported.filter_position) {
        {
            std::lock_guard lock(settings_mutex_);
            settings().device_filter_pos = reported.filter_position;
        }
        update(DeviceControl::FilterPosition, [&](ControlState& st) {
            st.value = reported.filter_position;
            st.text = std::to_string(reported.filter_position);
        });
    }
    if (settings().device_mode != reported.mode) {
        set_condition_setting(ConditionList::Mode, reported.mode);
        ConditionListState& state = lists_[static_cast<int>(ConditionList::Mode)];
        state.selected = condition_list_find(state, reported.mode);
        update(DeviceControl::Mode, [&](ControlState& st) { st.selected = state.selected; });
    }
}

void Connection::connection_lost(Spectro* descriptor)
{
    if (descriptor != descriptor_)
        return;
    if (connected_.load())
        disconnect();
    start_autoconnect();
}

void Connection::progress(const std::string& text, int value)
{
    host_.status_text(0, shown(text));
    host_.status_text(1, std::to_string(value));
}

void Connection::notice(const std::string& text)
{
    host_.message_box(shown(text), kProductName, MessageIcon::Information, MessageButtons::Ok);
}

// ---- driver events ---------------------------------------------------------------------------

void Connection::on_driver_event(int code, int value)
{
    Spectro* d = descriptor_;
    switch (code) {
    case TT_EVENT_READING:
        reading_finished(value, value < 0 ? message_of(d) : std::string(),
                         value >= 0 && d ? shared_copy(d->result) : nullptr);
        break;
    case TT_EVENT_MEMORY_RECORD:
        memory_record_read(value, value < 0 ? message_of(d) : std::string(),
                           value >= 0 && d ? shared_copy(d->result) : nullptr);
        break;
    case TT_EVENT_PROGRESS:
        progress(message_of(d), value);
        break;
    case TT_EVENT_NOTICE:
        notice(message_of(d));
        break;
    default:
        // Steps, settings and a lost connection are handled after the entry point has returned.
        on_driver_event_elsewhere(code, value);
        break;
    }
}

void Connection::on_driver_event_elsewhere(int code, int value)
{
    // Only the fields an event uses are read: the driver's threads may be changing the others.
    Spectro* d = descriptor_;
    switch (code) {
    case TT_EVENT_READING: {
        const std::string message = value < 0 ? message_of(d) : std::string();
        auto copy = value >= 0 && d ? shared_copy(d->result) : nullptr;
        post([this, value, message, copy] { reading_finished(value, message, copy); });
        break;
    }
    case TT_EVENT_SETTINGS: {
        // The values as the event reports them, not as they are when the event is handled.
        InstrumentSettings reported;
        if (d)
            reported = {d->aperture, d->geometry, d->filter, d->filter_position, d->mode};
        post([this, d, reported] { instrument_settings_changed(d, reported); });
        break;
    }
    case TT_EVENT_CALIBRATION: {
        const std::string prompt = d ? driver_text(__atomic_load_n(&d->prompt, __ATOMIC_ACQUIRE)) : std::string();
        const std::string message = value == TT_CALIBRATION_FAILED ? message_of(d) : std::string();
        post([this, d, value, prompt, message] { calibration_step(d, value, prompt, message); });
        break;
    }
    case TT_EVENT_MEMORY_RECORD: {
        const std::string message = value < 0 ? message_of(d) : std::string();
        auto copy = value >= 0 && d ? shared_copy(d->result) : nullptr;
        post([this, value, message, copy] { memory_record_read(value, message, copy); });
        break;
    }
    case TT_EVENT_PROGRESS: {
        const std::string message = message_of(d);
        post([this, message, value] { progress(message, value); });
        break;
    }
    case TT_EVENT_CONNECTION_LOST:
        post([this, d] { connection_lost(d); });
        break;
    case TT_EVENT_NOTICE: {
        const std::string message = message_of(d);
        post([this, message] { notice(message); });
        break;
    }
    default:
        log_printf("hw: Unknown event %d (%d)\n", code, value);
        break;
    }
}

// ---- instrument memory -----------------------------------------------------------------------

bool Connection::upload_measurements(std::span<const Measurement* const> measurements)
{
    if (!connected_.load())
        return false;
    const WavelengthGrid instrument = driver_grid(descriptor_->result);
    std::vector<const Measurement*> done;
    for (const Measurement* m : measurements) {
        if (!m || std::find(done.begin(), done.end(), m) != done.end())
            continue;
        done.push_back(m);
        // A copy without the original's owned records; its spectra are resampled onto the
        // instrument's grid.
        MeasurementPtr copy = measurement_copy(*m);
        if (instrument.valid())
            set_grid(*copy, instrument);
        for (int i = 0; i < m->spectrum_count(); ++i)
            spectrum_add(*copy, -1, m->spectra[i]);
        DriverMeasurement record(*copy);
        const int result = driver_upload_measurement(descriptor_, record.get());
        if (result < 0) {
            log_printf("hw: Upload of a measurement failed, %d\n", result);
            return false;
        }
    }
    host_.status_text(0, text("ConnectionMeasurementLoaded"));
    return true;
}

void Connection::clear_standards()
{
    if (connected_.load() && driver_clear_standards(descriptor_) >= 0)
        host_.status_text(0, text("ConnectionStandardsCleared"));
}

void Connection::clear_samples()
{
    if (connected_.load() && driver_clear_samples(descriptor_) >= 0)
        host_.status_text(0, text("ConnectionSamplesCleared"));
}

int Connection::aux_op_1()
{
    return connected_.load() ? driver_aux_op_1(descriptor_) : -1;
}

int Connection::aux_op_2()
{
    return connected_.load() ? driver_aux_op_2(descriptor_) : -1;
}
