// The connection to the instrument: choosing and loading the driver, connecting by hand or by the
// automatic-connection thread, pushing the measuring conditions, the calibration dialogue,
// readings and the reading timer, the instrument-memory commands, the driver's events, and the
// exit order. It keeps the device group of the panel as a model (device_panel.h) and talks to
// the operator through the host services it is given and the device dialogs; the faults of the
// instrument and its driver go to its `report` as Results.
//
// Threads: every method is called on the user-interface thread (the one that made the object).
// The automatic-connection thread calls the driver's `connect` and condition setters only while
// the driver is not connected, and every command that calls the driver otherwise first ends
// that thread or requires the connection; so no two driver calls ever overlap. The user-interface
// thread never waits for the instrument: a command that needs the thread gone while it is inside
// `connect` asks it to stop (the stop event, and the driver's stop request, which makes a long
// `connect` give up) and is carried out when the thread has ended, in the order given. Only the
// exit (shutdown) waits. Events a driver raises on its own threads are copied and handed to the
// user-interface thread.
#pragma once

#include "base/result.h"
#include "colour/colour_conditions.h"
#include "device/auto_reset_event.h"
#include "device/condition_lists.h"
#include "device/device_panel.h"
#include "device/driver_events.h"
#include "device/driver_library.h"

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class DeviceDialogs;
class HostServices;
class ReadingSink;
struct Measurement;

// The one-shot timer between the readings of an averaging run.
inline constexpr int kReadingTimerId = 1253;

// "Device period" as the connection takes it: seconds between the readings of a run, 0..600. The
// settings store may hold any number; a negative one counts as 0, a larger one as 600.
int32_t device_period_seconds(int32_t stored);

struct ConnectionOptions {
    std::string driver_folder;              // where the "*.drv" files are; empty: the program folder
    std::string device_folder = "/dev";     // where the serial ports are listed
    std::chrono::milliseconds retry_interval{1000};  // between two tries of the automatic connection
    DevicePanelObserver* observer = nullptr;
    ReadingSink* readings = nullptr;
    DeviceDialogs* dialogs = nullptr;
    // The conditions the driver's colour service computes under (the document's), published
    // before connecting, measuring and calibrating. Empty: nothing is published.
    std::function<ColourConditions()> conditions;
    // The faults of the instrument and its driver (code Device: the driver file and the
    // operation): a failed connection by hand, reading, memory record or calibration. Empty:
    // shown in an error box through the host services.
    std::function<void(const Result&)> report;
};

class Connection final : private DriverEventHandler {
public:
    // `host` shows the status text, runs the timers and posted tasks and asks the calibration's
    // questions; it outlives the object.
    explicit Connection(HostServices& host, ConnectionOptions options = {});
    // The exit order (shutdown), then the driver is unloaded.
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // ---- start-up and exit
    // Lists the drivers, loads the one "Device name" names, fills the port, rate, address and
    // condition controls; takes "Device period" into its range. The automatic connection is
    // started separately (start_autoconnect).
    void start();
    // The exit's first step for a window that stays live meanwhile: drops the commands waiting
    // for the automatic-connection thread, starts no thread any more and asks the running one to
    // end. True when none is left; else wait until autoconnect_running() is false.
    bool begin_shutdown();
    // Kills the reading timer, ends the automatic connection (waiting for its thread, unlike any
    // other command), disconnects when connected.
    void shutdown();

    // ---- state
    const ControlState& control(DeviceControl c) const { return controls_[static_cast<int>(c)]; }
    // The entries of the driver list (@DevType shows their display names, in this order).
    const std::vector<DriverEntry>& drivers() const { return drivers_; }
    // The loaded driver's descriptor, or null.
    Spectro* driver() const { return descriptor_; }
    bool connected() const { return connected_.load(); }
    // The automatic-connection thread has not finished yet (it may be inside `connect`).
    bool autoconnect_running() const { return thread_running_.load(); }

    // ---- panel commands
    void select_driver(int index);            // @DevType: an entry of drivers()
    // The same by file name; false when not loaded, or not yet: while the thread is inside
    // `connect` the change waits for its end.
    bool select_driver_file(const std::string& file);
    void connect_command();                   // @DevConn
    void disconnect_command();                // @DevDisc: disconnect, then the automatic connection
    void set_auto(bool on);                   // @DevAuto
    void set_force_calibration(bool on);      // @DevCalF
    void refresh_ports();                     // @DevPort dropped down
    void choose_port(int index);              // @DevPort
    void choose_rate(int index);              // @DevRate
    void set_address(std::string_view text);  // @DevAddr
    void choose_condition(ConditionList list, int index);  // @DevGeom, @DevMode, @DevFltr, @DevAprt
    void set_filter_position(std::string_view text);      // leaving @DevFPos
    void set_average(std::string_view text);  // @DevAvg: 1..100
    void set_period(std::string_view text);   // @DevOnlP: 0..600 seconds, a negative entry ignored
    void calibrate();                         // @DevCal
    void measure();                           // @DevMeas and the reading timer

    // ---- instrument memory (only while connected)
    // Uploads each distinct measurement, as a copy resampled onto the instrument's grid, stopping
    // at the first failure. True when all went in.
    bool upload_measurements(std::span<const Measurement* const> measurements);
    void clear_standards();
    void clear_samples();
    int aux_op_1();
    int aux_op_2();

    // ---- the operations behind the commands
    // Starts the automatic-connection thread when "Device auto" is on and none is running (after
    // the one asked to stop has ended).
    void start_autoconnect();
    // One try to connect with the current settings; true when connected. False at once while
    // the thread is inside `connect`.
    bool connect_now();
    // Calls the driver's `disconnect` and marks the device disconnected (once the thread has
    // ended).
    void disconnect();

private:
    struct ConnectParameters;
    // The instrument's current conditions as a settings event reports them.
    struct InstrumentSettings {
        int32_t aperture = 0, geometry = 0, filter = 0, filter_position = 0, mode = 0;
    };

    void on_driver_event(int code, int value) override;
    void on_driver_event_elsewhere(int code, int value) override;

    void autoconnect_loop(uint64_t generation);
    // Asks the thread to end and joins it when it is outside the driver; true when no thread is left.
    bool end_autoconnect();
    // Runs `task` now when no thread is left and nothing waits for one (true), else once it has
    // ended (false).
    bool after_autoconnect(std::function<void()> task);
    // The thread of `generation` has ended: joins it and runs what waited for it.
    void autoconnect_ended(uint64_t generation);
    void run_after_autoconnect();
    void disconnect_now();
    void select_driver_now(const std::string& file);
    bool try_connect(bool on_thread);
    ConnectParameters connect_parameters() const;
    void show_connected(uint64_t generation);
    void load_driver(const std::string& file);
    void unload_driver();
    void refill_driver_controls();
    void refill_condition(ConditionList list);
    void set_condition_setting(ConditionList list, int32_t code);

    void reading_finished(int value, const std::string& message, const std::shared_ptr<Measurement>& copy);
    void memory_record_read(int value, const std::string& message, const std::shared_ptr<Measurement>& copy);
    void calibration_step(Spectro* descriptor, int step, const std::string& prompt, const std::string& message);
    void instrument_settings_changed(Spectro* descriptor, const InstrumentSettings& reported);
    void connection_lost(Spectro* descriptor);
    void progress(const std::string& text, int value);
    void notice(const std::string& text);
    // Runs `task` on the user-interface thread while this object lives.
    template <typename Task>
    void post(Task task);

    // Applies a change to a control's state and announces it when it changed (or always, for an
    // edit field whose text the operator has just typed over).
    template <typename Change>
    void update(DeviceControl c, Change change, bool always = false);

    void report(Result fault);
    std::string driver_file() const;
    void publish_conditions();

    HostServices& host_;
    ConnectionOptions options_;
    std::thread::id ui_thread_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // posted tasks hold it weakly

    std::vector<DriverEntry> drivers_;
    std::vector<std::string> ports_;
    std::unique_ptr<LoadedDriver> loaded_;
    Spectro* descriptor_ = nullptr;
    std::array<ControlState, kDeviceControlCount> controls_;
    std::array<ConditionListState, 4> lists_;
    bool info_box_open_ = false;

    std::atomic<bool> connected_{false};
    std::atomic<bool> auto_{false};              // "Device auto", as the thread reads it
    std::atomic<uint64_t> connect_generation_{0};
    mutable std::mutex settings_mutex_;          // the device settings the thread reads

    std::thread thread_;
    std::atomic<bool> thread_running_{false};
    AutoResetEvent stop_;
    std::mutex thread_mutex_;  // the two flags below
    bool stop_asked_ = false;  // the thread is to end
    bool in_driver_ = false;   // the thread is calling the driver
    uint64_t thread_generation_ = 0;
    std::deque<std::function<void()>> after_thread_;  // commands waiting for the thread's end
    bool running_after_thread_ = false;
    bool exiting_ = false;  // no thread is started any more
};
