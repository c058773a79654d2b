// The connection against the simulated instrument: start-up and the panel model, connecting by
// hand and automatically, conditions, readings (synchronous, asynchronous, refused, failed), the
// reading timer, the calibration dialogue, instrument memory, a lost connection, driver changes
// and the exit order. The host, the dialogs and the readings are recording stand-ins.
#include "device_fixture.h"
#include "process_state.h"

#include "base/fixed_text.h"
#include "base/settings.h"
#include "base/text_catalogue.h"
#include "colour/colour_conditions.h"
#include "device/connection.h"
#include "device/driver_calls.h"
#include "measure/grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dev_ = fs::path(::testing::TempDir()) / ("dev-" + std::to_string(::getpid()));
        fs::remove_all(dev_);
        fs::create_directories(dev_);
        for (const char* name : {"ttyS10", "ttyS2", "ttyUSB0", "ttyACM1", "tty0", "ttyprintk", "ttyS"})
            write_bytes((dev_ / name).string(), "");
        copy_text(settings().device_name, "simulator.drv");
        copy_text(settings().device_port, (dev_ / "ttyUSB0").string());
        settings().device_force_cal = 0;
    }
    void TearDown() override
    {
        connection_.reset();
        fs::remove_all(dev_);
    }

    Connection& start(std::chrono::milliseconds retry = std::chrono::milliseconds(5))
    {
        ConnectionOptions o;
        o.driver_folder = TINTRACK_BIN_DIR;
        o.device_folder = dev_.string();
        o.retry_interval = retry;
        o.observer = &observer_;
        o.readings = &sink_;
        o.dialogs = &dialogs_;
        o.conditions = current_colour_conditions;
        connection_ = std::make_unique<Connection>(*host_, o);
        connection_->start();
        return *connection_;
    }
    Connection& connected()
    {
        Connection& c = start();
        c.connect_command();
        EXPECT_TRUE(c.connected());
        return c;
    }
    bool enabled(DeviceControl c) const { return connection_->control(c).enabled; }
    std::vector<std::string> texts(DeviceControl c) const
    {
        std::vector<std::string> out;
        for (const ListEntry& e : connection_->control(c).entries)
            out.push_back(e.text);
        return out;
    }
    std::string selected_text(DeviceControl c) const
    {
        const ControlState& s = connection_->control(c);
        return s.selected >= 0 ? s.entries[s.selected].text : std::string();
    }
    bool wait(const std::function<bool()>& done) { return wait_until(*host_, done); }
    // The simulator's entry in the driver list (other drivers lie beside it), or -1.
    int simulator_index() const
    {
        const auto& list = connection_->drivers();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].file == "simulator.drv")
                return static_cast<int>(i);
        return -1;
    }

    // Declared in this order so that the connection goes first and the settings last.
    ScopedSettings settings_;
    ScopedEnv env_;
    ScopedRecordingHost host_;
    LogCapture log_;
    RecordingObserver observer_;
    RecordingDialogs dialogs_;
    RecordingSink sink_;
    fs::path dev_;
    std::unique_ptr<Connection> connection_;
};

TEST_F(ConnectionTest, StartListsLoadsAndFillsThePanel)
{
    Connection& c = start();
    EXPECT_TRUE(log_.contains("hw: Loaded 'Tintrack SIM-1 simulator'\n")) << log_.text();
    ASSERT_NE(c.driver(), nullptr);
    // Every driver beside the program, in file-name order, the loaded one selected.
    EXPECT_EQ(texts(DeviceControl::Type), (std::vector<std::string>{"ArgyllCMS instrument", "Tintrack SIM-1 simulator"}));
    EXPECT_EQ(c.control(DeviceControl::Type).selected, 1);

    // Serial ports in natural order, the setting's port selected; baud rates with 9600 selected.
    const std::string d = dev_.string() + "/";
    EXPECT_EQ(texts(DeviceControl::Port),
              (std::vector<std::string>{d + "ttyACM1", d + "ttyS2", d + "ttyS10", d + "ttyUSB0"}));
    EXPECT_EQ(selected_text(DeviceControl::Port), d + "ttyUSB0");
    EXPECT_EQ(texts(DeviceControl::Rate).size(), 10u);
    EXPECT_EQ(selected_text(DeviceControl::Rate), "9600");
    EXPECT_TRUE(enabled(DeviceControl::Port));
    EXPECT_TRUE(enabled(DeviceControl::Rate));
    EXPECT_FALSE(enabled(DeviceControl::Address));
    EXPECT_EQ(c.control(DeviceControl::Address).text, "192.168.1.100:3240");

    // The instrument's conditions; settings it does not offer fall back to the first entry.
    EXPECT_EQ(texts(DeviceControl::Geometry), (std::vector<std::string>{"SPIN", "SPEX", "All"}));
    EXPECT_EQ(selected_text(DeviceControl::Geometry), "SPIN");
    EXPECT_EQ(settings().device_geometry, 0);
    EXPECT_EQ(texts(DeviceControl::Mode), std::vector<std::string>{"Reflectance"});
    EXPECT_FALSE(enabled(DeviceControl::Mode));
    EXPECT_EQ(texts(DeviceControl::Filter),
              (std::vector<std::string>{"UV No filter", "UV 400nm Excluded", "UV 420nm Excluded"}));
    EXPECT_TRUE(enabled(DeviceControl::Filter));
    EXPECT_FALSE(enabled(DeviceControl::FilterPosition));
    EXPECT_EQ(texts(DeviceControl::Aperture), (std::vector<std::string>{"4.0 mm", "8.0 mm", "15.0 mm"}));
    EXPECT_EQ(settings().device_aperture, 40);

    EXPECT_TRUE(enabled(DeviceControl::Connect));
    for (DeviceControl k : {DeviceControl::Disconnect, DeviceControl::Calibrate, DeviceControl::Measure})
        EXPECT_FALSE(enabled(k));
    EXPECT_GT(observer_.count(DeviceControl::Geometry), 0);
    EXPECT_FALSE(c.autoconnect_running());  // started only when asked
}

TEST_F(ConnectionTest, ConnectPushesConditionsAndEnablesTheCommands)
{
    settings().device_geometry = 4;
    settings().device_aperture = 150;
    settings().device_filter = 3;
    settings().device_force_cal = 1;
    Connection& c = connected();
    const Spectro& d = *c.driver();
    EXPECT_EQ(d.geometry, 4);
    EXPECT_EQ(d.aperture, 150);
    EXPECT_EQ(d.filter, 3);
    EXPECT_EQ(d.force_calibration, 1);
    EXPECT_TRUE(log_.contains("sim: Connecting on '" + (dev_ / "ttyUSB0").string() + "' at 9600 baud\n"));
    EXPECT_FALSE(enabled(DeviceControl::Connect));
    for (DeviceControl k : {DeviceControl::Disconnect, DeviceControl::Calibrate, DeviceControl::ForceCalibration,
                            DeviceControl::Measure})
        EXPECT_TRUE(enabled(k)) << device_control_key(k);
    EXPECT_EQ(host_->status(0), "Tintrack SIM-1, сферический спектрофотометр d/8 (имитация), S/N SIM-000042");
    EXPECT_TRUE(host_.boxes().empty());
}

// The program states its language to drivers in TINTRACK_LANGUAGE; the instrument describes
// itself in it, in Russian when nothing is stated.
TEST_F(ConnectionTest, TheInstrumentDescribesItselfInTheStatedLanguage)
{
    const struct {
        const char* language;  // nullptr: not stated
        const char* description;
    } cases[] = {
        {nullptr, "Tintrack SIM-1, сферический спектрофотометр d/8 (имитация), S/N SIM-000042"},
        {"ru", "Tintrack SIM-1, сферический спектрофотометр d/8 (имитация), S/N SIM-000042"},
        {"en", "Tintrack SIM-1, d/8 sphere spectrophotometer (simulated), S/N SIM-000042"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "not stated");
        connection_.reset();
        if (c.language)
            env_.set("TINTRACK_LANGUAGE", c.language);
        else
            unsetenv("TINTRACK_LANGUAGE");
        connected();
        EXPECT_EQ(host_->status(0), c.description);
    }
}

TEST_F(ConnectionTest, PortTextFollowsTheConnectionKind)
{
    {
        env_.set("TT_SIM_CONNECTION", "network");
        Connection& c = connected();
        EXPECT_FALSE(enabled(DeviceControl::Port));
        EXPECT_FALSE(enabled(DeviceControl::Rate));
        EXPECT_TRUE(enabled(DeviceControl::Address));
        c.set_address("10.0.0.7:3240");
        EXPECT_STREQ(settings().device_address, "10.0.0.7:3240");
        c.disconnect();
        c.connect_command();
        EXPECT_TRUE(log_.contains("sim: Connecting on '192.168.1.100:3240' at 9600 baud\n")) << log_.text();
        EXPECT_TRUE(log_.contains("sim: Connecting on '10.0.0.7:3240' at 9600 baud\n")) << log_.text();
    }
    connection_.reset();
    env_.set("TT_SIM_CONNECTION", "usb");
    connected();
    EXPECT_FALSE(enabled(DeviceControl::Port));
    EXPECT_FALSE(enabled(DeviceControl::Address));
    EXPECT_TRUE(log_.contains("sim: Connecting on 'undefined' at 9600 baud\n")) << log_.text();
}

TEST_F(ConnectionTest, FailedConnectShowsItsMessageOnlyWithoutAutomaticConnection)
{
    env_.set("TT_SIM_CONNECT_FAILURES", "3");
    Connection& c = start();
    c.connect_command();
    EXPECT_FALSE(c.connected());
    ASSERT_EQ(host_.boxes().size(), 1u);
    EXPECT_EQ(host_.boxes()[0].text, "Ошибка подключения к Tintrack SIM-1 simulator");
    EXPECT_EQ(host_.boxes()[0].caption, "Tintrack");
    EXPECT_EQ(host_.boxes()[0].icon, MessageIcon::Error);

    // Automatic: no message; retried until the instrument answers at the fourth try.
    c.set_auto(true);
    ASSERT_TRUE(wait([&] { return c.connected() && !c.autoconnect_running(); }));
    EXPECT_EQ(host_.boxes().size(), 1u);
    EXPECT_EQ(log_.count("sim: Connecting on"), 4);
    EXPECT_TRUE(log_.contains("main: Autoconnect thread 0x")) << log_.text();
    EXPECT_TRUE(log_.contains(" started\n"));
    EXPECT_TRUE(log_.contains(" finished, conn: 1, auto: 1, ret: 0x00000102\n")) << log_.text();
    ASSERT_TRUE(wait([&] { return !enabled(DeviceControl::Connect); }));  // the panel follows on this thread
    EXPECT_TRUE(enabled(DeviceControl::Measure));
    EXPECT_EQ(settings().device_auto, 1);
}

// The thread would wait an hour before its next try: only the stop event can end it.
TEST_F(ConnectionTest, TurningAutomaticConnectionOffEndsTheWaitingThread)
{
    env_.set("TT_SIM_CONNECT_FAILURES", "1000");
    Connection& c = start(std::chrono::hours(1));
    c.set_auto(true);
    ASSERT_TRUE(wait([&] { return log_.contains("sim: Connecting on"); }));
    c.set_auto(false);
    ASSERT_TRUE(wait([&] { return !c.autoconnect_running(); }));
    EXPECT_TRUE(log_.contains(" finished, conn: 0, auto: 1, ret: 0x00000000\n")) << log_.text();
    EXPECT_EQ(log_.count("sim: Connecting on"), 1);
    EXPECT_EQ(settings().device_auto, 0);
    EXPECT_TRUE(host_.boxes().empty());
}

TEST_F(ConnectionTest, DisconnectResetsThePanelAndRestartsAutomaticConnection)
{
    Connection& c = connected();
    c.disconnect_command();
    EXPECT_FALSE(c.connected());
    EXPECT_TRUE(enabled(DeviceControl::Connect));
    for (DeviceControl k : {DeviceControl::Disconnect, DeviceControl::Calibrate, DeviceControl::ForceCalibration,
                            DeviceControl::Measure})
        EXPECT_FALSE(enabled(k)) << device_control_key(k);
    EXPECT_EQ(host_->status(0), "Прибор отключён");
    EXPECT_FALSE(c.autoconnect_running());  // "Device auto" is off

    settings().device_auto = 1;
    c.set_auto(true);
    ASSERT_TRUE(wait([&] { return c.connected(); }));
    c.disconnect_command();
    ASSERT_TRUE(wait([&] { return c.connected() && !enabled(DeviceControl::Connect); }));
}

TEST_F(ConnectionTest, SynchronousReadingReachesTheSink)
{
    settings().device_geometry = 4;
    Connection& c = connected();
    c.measure();
    ASSERT_EQ(sink_.results.size(), 1u);
    const Measurement& m = *sink_.results[0];
    EXPECT_EQ((grid_of(m)), (WavelengthGrid{.first = 400, .last = 700, .step = 10}));
    ASSERT_EQ(m.spectrum_count(), 2);
    EXPECT_EQ(name_view(m.header.name), u"Red tile");
    EXPECT_EQ(name_view(m.spectra[0]->header.name), u"SPIN");
    EXPECT_EQ(m.spectra[0]->geometry, TT_GEOMETRY_SPIN);
    EXPECT_EQ(m.spectra[1]->geometry, TT_GEOMETRY_SPEX);
    EXPECT_EQ(m.spectra[0]->point_count, 31);
    EXPECT_EQ(m.spectra[0]->aperture, settings().device_aperture);
    // A red tile: dark in the blue, bright in the red; the specular component lifts SPIN over SPEX.
    EXPECT_LT(m.spectra[0]->values[5], 0.1);
    EXPECT_GT(m.spectra[0]->values[30], 0.75);
    EXPECT_NEAR(m.spectra[0]->values[30] - m.spectra[1]->values[30], 0.042, 1e-12);
    EXPECT_FALSE(host_->timer_running(kReadingTimerId));

    // Readings of one specimen differ by the noise only.
    c.measure();
    ASSERT_EQ(sink_.results.size(), 2u);
    const double a = m.spectra[0]->values[20], b = sink_.results[1]->spectra[0]->values[20];
    EXPECT_NE(a, b);
    EXPECT_NEAR(a, b, 0.01);
}

TEST_F(ConnectionTest, ConditionsChosenWhileConnectedReachTheInstrument)
{
    settings().device_geometry = 4;
    Connection& c = connected();
    c.choose_condition(ConditionList::Geometry, 1);  // SPEX
    EXPECT_EQ(settings().device_geometry, TT_GEOMETRY_SPEX);
    EXPECT_EQ(c.driver()->geometry, TT_GEOMETRY_SPEX);
    c.choose_condition(ConditionList::Aperture, 2);
    EXPECT_EQ(c.driver()->aperture, 150);
    c.choose_condition(ConditionList::Filter, 2);
    EXPECT_EQ(settings().device_filter, TT_FILTER_420_EXCLUDED);
    EXPECT_EQ(c.driver()->filter, TT_FILTER_420_EXCLUDED);
    EXPECT_FALSE(enabled(DeviceControl::FilterPosition));
    c.set_filter_position("7");
    EXPECT_EQ(settings().device_filter_pos, 7);
    EXPECT_EQ(c.driver()->filter_position, 7);
    c.choose_condition(ConditionList::Geometry, 5);  // no such entry: nothing changes
    EXPECT_EQ(settings().device_geometry, TT_GEOMETRY_SPEX);

    c.measure();
    ASSERT_EQ(sink_.results.size(), 1u);
    ASSERT_EQ(sink_.results[0]->spectrum_count(), 1);
    EXPECT_EQ(sink_.results[0]->spectra[0]->geometry, TT_GEOMETRY_SPEX);
    EXPECT_EQ(sink_.results[0]->spectra[0]->aperture, 150);
    EXPECT_EQ(sink_.results[0]->spectra[0]->filter, TT_FILTER_420_EXCLUDED);

    // Not connected: the setting changes, the instrument keeps what it has.
    c.disconnect();
    c.choose_condition(ConditionList::Aperture, 0);
    EXPECT_EQ(settings().device_aperture, 40);
    EXPECT_EQ(c.driver()->aperture, 150);
}

TEST_F(ConnectionTest, AverageAndPeriodFieldsCorrectWhatIsEntered)
{
    Connection& c = start();
    const struct {
        const char* text;
        int average;
    } averages[] = {{"250", 100}, {"0", 1}, {"-3", 1}, {"7", 7}, {"x", 1}};
    for (const auto& a : averages) {
        c.set_average(a.text);
        EXPECT_EQ(settings().device_average, a.average) << a.text;
        EXPECT_EQ(c.control(DeviceControl::Average).text, std::to_string(a.average)) << a.text;
    }
    // The corrected value is written back even when it is the one already shown.
    const int shown = observer_.count(DeviceControl::Average);
    c.set_average("0");
    EXPECT_EQ(observer_.count(DeviceControl::Average), shown + 1);
    const struct {
        const char* text;
        int period;
    } periods[] = {{"700", 600}, {"5", 5}, {"-2", 5}, {"0", 0}};
    for (const auto& p : periods) {
        c.set_period(p.text);
        EXPECT_EQ(settings().device_period, p.period) << p.text;
        EXPECT_EQ(c.control(DeviceControl::Period).value, p.period) << p.text;
    }
    c.set_force_calibration(true);
    EXPECT_EQ(settings().device_force_cal, 1);
    EXPECT_EQ(c.driver()->force_calibration, 1);
    EXPECT_EQ(c.control(DeviceControl::ForceCalibration).value, 1);
}

// An averaging run asks for the next reading after "Device period"; the timer fires it.
TEST_F(ConnectionTest, ReadingTimerTriggersTheNextReadingOfARun)
{
    settings().device_period = 2;
    Connection& c = connected();
    sink_.follow_ups = {NextReading::AfterPeriod, NextReading::AfterPeriod, NextReading::None};
    c.measure();
    ASSERT_TRUE(host_->timer_running(kReadingTimerId));
    const auto starts = host_->calls(HostCall::Kind::TimerStart);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].milliseconds, 2000);
    EXPECT_TRUE(host_->fire_timer(kReadingTimerId));
    EXPECT_TRUE(host_->fire_timer(kReadingTimerId));
    EXPECT_FALSE(host_->timer_running(kReadingTimerId));
    EXPECT_EQ(sink_.results.size(), 3u);
    EXPECT_EQ(host_->calls(HostCall::Kind::TimerKill).size(), 2u);  // each firing kills its timer

    // With period 0 the operator triggers each reading: no timer.
    settings().device_period = 0;
    sink_.follow_ups = {NextReading::AfterPeriod};
    c.measure();
    EXPECT_FALSE(host_->timer_running(kReadingTimerId));
}

// "Device period" as the settings store holds it may be any number: it is taken into 0..600 s
// where it is read, as the field takes what is typed, before the reading timer multiplies it.
TEST_F(ConnectionTest, StoredPeriodOutsideItsRangeIsTakenIntoIt)
{
    const struct {
        int32_t stored;
        int period;
    } cases[] = {{INT32_MAX, 600}, {601, 600}, {-5, 0}, {INT32_MIN, 0}, {30, 30}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored);
        connection_.reset();
        settings().device_period = k.stored;
        Connection& c = connected();
        EXPECT_EQ(settings().device_period, k.period);
        EXPECT_EQ(c.control(DeviceControl::Period).value, k.period);
        EXPECT_EQ(c.control(DeviceControl::Period).text, std::to_string(k.period));

        // The setting as a finished reading of a run finds it.
        settings().device_period = k.stored;
        const size_t starts = host_->calls(HostCall::Kind::TimerStart).size();
        sink_.follow_ups = {NextReading::AfterPeriod};
        c.measure();
        const auto now = host_->calls(HostCall::Kind::TimerStart);
        if (k.period == 0) {
            EXPECT_EQ(now.size(), starts);
        } else {
            ASSERT_EQ(now.size(), starts + 1);
            EXPECT_EQ(now.back().milliseconds, k.period * 1000);
        }
        host_->timer_kill(kReadingTimerId);
    }
}

TEST_F(ConnectionTest, FailedReadingShowsItsCodeAndMessageAndAddsNothing)
{
    Connection& c = connected();
    {
        ScopedEnv fail{{"TT_SIM_READING_ERROR", "-5:Lamp failure"}};
        c.measure();
    }
    EXPECT_TRUE(sink_.results.empty());
    ASSERT_EQ(host_.boxes().size(), 1u);
    EXPECT_EQ(host_.boxes()[0].text, "Ошибка измерения -5\n\rLamp failure");
    EXPECT_EQ(host_.boxes()[0].icon, MessageIcon::Error);
    EXPECT_EQ(host_->status(0), "Ошибка измерения");
    c.measure();  // the instrument works again
    EXPECT_EQ(sink_.results.size(), 1u);
}

// The message of a failed reading in the interface language; a translated pattern is filled by
// substitution, so a stray conversion in it stays text instead of reading absent arguments.
TEST_F(ConnectionTest, FailedReadingMessageFollowsTheTranslation)
{
    Connection& c = connected();
    const struct {
        const char* line;
        const char* box;
        const char* status;
    } cases[] = {
        {"&ConnectionMeasureErrorCode Measurement error %d\\n%s\n&ConnectionMeasureError Measurement error\n",
         "Measurement error -5\nLamp failure", "Measurement error"},
        {"&ConnectionMeasureErrorCode %s %s %n %d\n", "Lamp failure %s %n -5", "Ошибка измерения"},  // status untranslated
    };
    struct Restore {
        ~Restore()
        {
            text_language_set(Language::Russian);
            text_catalogue_clear();
        }
    } restore;
    text_language_set(Language::English);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        text_catalogue_load(k.line);
        const size_t boxes = host_.boxes().size();
        {
            ScopedEnv fail{{"TT_SIM_READING_ERROR", "-5:Lamp failure"}};
            c.measure();
        }
        ASSERT_EQ(host_.boxes().size(), boxes + 1);
        EXPECT_EQ(host_.boxes().back().text, k.box);
        EXPECT_EQ(host_->status(0), k.status);
    }
}

TEST_F(ConnectionTest, AsynchronousReadingArrivesOnTheUserInterfaceThread)
{
    env_.set("TT_SIM_ASYNC", "1");
    env_.set("TT_SIM_DELAY_MS", "5");
    Connection& c = connected();
    c.measure();
    EXPECT_TRUE(sink_.results.empty());  // reported later, from the instrument's thread
    ASSERT_TRUE(wait([&] { return sink_.results.size() == 1; }));
    EXPECT_EQ(sink_.results[0]->spectrum_count(), 1);  // geometry SPIN from the settings
    // An error reported asynchronously keeps its message although the driver's text changes later.
    ScopedEnv fail{{"TT_SIM_READING_ERROR", "-9:Shutter stuck"}};
    c.measure();
    ASSERT_TRUE(wait([&] { return !host_.boxes().empty(); }));
    EXPECT_EQ(host_.boxes()[0].text, "Ошибка измерения -9\n\rShutter stuck");
}

// A reading the instrument cannot start is reported although the driver reports by itself.
TEST_F(ConnectionTest, AsynchronousReadingThatCannotStartIsReported)
{
    env_.set("TT_SIM_ASYNC", "1");
    env_.set("TT_SIM_DELAY_MS", "200");
    Connection& c = connected();
    c.measure();
    c.measure();  // the first is still under way
    ASSERT_EQ(host_.boxes().size(), 1u);
    EXPECT_EQ(host_.boxes()[0].text, "Ошибка измерения -2\n\rПрибор занят");
    ASSERT_TRUE(wait([&] { return sink_.results.size() == 1; }));
}

// Results a driver must not give are refused or cut to the record's capacity, with log lines.
TEST_F(ConnectionTest, BrokenResultsAreRefusedOrCut)
{
    settings().device_geometry = 4;
    Connection& c = connected();
    const struct {
        const char* variable;
        const char* value;
        int spectra;  // reaching the sink; 0: nothing
        const char* log;
    } cases[] = {
        {"TT_SIM_SPECTRA", "70", 64, "hw: Result holds 70 spectra; the first 64 are taken\n"},
        {"TT_SIM_GRID", "400:700:0", 0, "hw: Result refused: grid 400..700 nm by 0\n"},
        {"TT_SIM_GRID", "400:1500:1", 0, "hw: Result refused: grid 400..1500 nm by 1\n"},
        {"TT_SIM_GRID", "400:800:10", 0, "hw: Result spectrum 1 refused: 31 values on a grid of 41\n"},
        {"TT_SIM_BAD_VALUE", "nan", 1, "hw: Result spectrum 1 refused: values that are not finite numbers\n"},
        {"TT_SIM_BAD_VALUE", "inf", 1, "hw: Result spectrum 1 refused: values that are not finite numbers\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.variable) + "=" + k.value);
        sink_.results.clear();
        ScopedEnv fault{{k.variable, k.value}};
        LogCapture log;
        c.measure();
        EXPECT_TRUE(log.contains(k.log)) << log.text();
        if (k.spectra == 0) {
            EXPECT_TRUE(sink_.results.empty());
            EXPECT_EQ(host_->status(0), "Ошибка измерения");
        } else {
            ASSERT_EQ(sink_.results.size(), 1u);
            EXPECT_EQ(sink_.results[0]->spectrum_count(), k.spectra);
        }
    }
}

// Readings taken before the instrument went away stay; the connection comes back by itself.
TEST_F(ConnectionTest, LostConnectionDisconnectsAndReconnects)
{
    env_.set("TT_SIM_LOSE_AFTER", "2");
    settings().device_auto = 1;
    settings().device_period = 1;
    Connection& c = connected();
    sink_.follow_ups = {NextReading::AfterPeriod, NextReading::AfterPeriod};
    c.measure();
    ASSERT_TRUE(host_->fire_timer(kReadingTimerId));
    EXPECT_EQ(sink_.results.size(), 2u);
    host_->run_posted();
    const std::vector<std::string> statuses = host_.statuses(0);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Прибор отключён"), statuses.end());
    ASSERT_TRUE(wait([&] { return c.connected(); }));
    EXPECT_EQ(sink_.results.size(), 2u);
    EXPECT_EQ(log_.count("sim: Connecting on"), 2);
    // The run's timer is still set; its reading is taken on the new connection.
    ASSERT_TRUE(host_->fire_timer(kReadingTimerId));
    EXPECT_EQ(sink_.results.size(), 3u);
}

// Each reference is asked for, and measured only after the operator has confirmed it; the
// information window shows while the instrument measures, until the next step.
TEST_F(ConnectionTest, CalibrationAsksForEachReferenceBeforeMeasuringIt)
{
    // A reference takes the instrument 100 ms: the host reads the prompt of the step that
    // calibrate returns before the instrument's own thread moves on to the next one.
    env_.set("TT_SIM_DELAY_MS", "100");
    Connection& c = connected();
    const size_t before = host_->calls().size();
    c.calibrate();
    ASSERT_TRUE(wait([&] { return host_.boxes().size() >= 3; }));
    // What the operator saw, in order: boxes and status texts.
    std::vector<std::string> seen;
    const auto calls = host_->calls();
    for (size_t i = before; i < calls.size(); ++i) {
        if (calls[i].kind == HostCall::Kind::MessageBox)
            seen.push_back("box " + calls[i].text);
        else if (calls[i].kind == HostCall::Kind::StatusText)
            seen.push_back("status " + std::to_string(calls[i].part) + " " + calls[i].text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "box Установите белую плитку на измерительное отверстие",
                        "status 0 Измерение белой плитки",
                        "status 1 50",
                        "box Белая плитка измерена. Установите чёрную ловушку",
                        "status 0 Измерение чёрной ловушки",
                        "status 1 100",
                        "status 0 Калибровка завершена.",
                        "box Калибровка завершена.",
                    }));
    // The information window while each reference is measured, closed by the step after it.
    EXPECT_EQ(dialogs_.events, (std::vector<std::string>{"open Измерение белой плитки | Tintrack", "close",
                                                         "open Измерение чёрной ловушки | Tintrack", "close"}));
    for (size_t i : {size_t{0}, size_t{1}, size_t{2}})
        EXPECT_EQ(host_.boxes()[i].icon, MessageIcon::Information);
}

// An operator who does not confirm (a terminal that closed) stops the calibration: the
// instrument is not told to measure a reference nobody placed.
TEST_F(ConnectionTest, AnUnconfirmedReferenceIsNotMeasured)
{
    env_.set("TT_SIM_DELAY_MS", "100");
    Connection& c = connected();
    host_->push_answer(MessageAnswer::Cancel);
    const size_t before = host_->calls().size();
    c.calibrate();
    // The answer to a step is given where the step is shown, so the next step would follow at once.
    ASSERT_TRUE(wait([&] { return host_.boxes().size() >= 1; }));
    host_->run_posted();
    const auto calls = host_->calls();
    for (size_t i = before; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].text.find("Измерение"), std::string::npos) << calls[i].text;
    EXPECT_EQ(host_.boxes().size(), 1u);
    EXPECT_TRUE(dialogs_.events.empty());
}

TEST_F(ConnectionTest, CalibrationAsksForANumberAndReportsFailures)
{
    // A reference takes the instrument 100 ms: the host reads the prompt of the step that
    // calibrate returns before the instrument's own thread moves on to the next one.
    env_.set("TT_SIM_DELAY_MS", "100");
    env_.set("TT_SIM_CALIBRATION", "ask");
    Connection& c = connected();

    dialogs_.answers = {"20"};  // out of range: the instrument refuses
    c.calibrate();
    host_->run_posted();
    ASSERT_GE(dialogs_.events.size(), 1u);
    EXPECT_EQ(dialogs_.events[0], "input Калибровка | Коэффициент отражения белой плитки на 560 нм, %");
    ASSERT_EQ(host_.boxes().size(), 1u);
    EXPECT_EQ(host_.boxes()[0].text, "Ошибка калибровки\n\rЗначение белой плитки должно быть от 50 до 100 %");
    EXPECT_EQ(host_.boxes()[0].icon, MessageIcon::Error);
    EXPECT_EQ(host_->status(0), "Ошибка калибровки!");

    dialogs_.events.clear();
    c.calibrate();  // cancelled: nothing more is asked of the instrument
    host_->run_posted();
    EXPECT_EQ(dialogs_.events.size(), 1u);
    EXPECT_EQ(host_.boxes().size(), 1u);

    // The dialogue starts over; the tile, then the trap fails.
    connection_.reset();
    env_.set("TT_SIM_CALIBRATION", "fail");
    Connection& again = connected();
    again.calibrate();
    ASSERT_TRUE(wait([&] { return host_.boxes().size() >= 4; }));
    EXPECT_EQ(host_.boxes()[3].text, "Ошибка калибровки\n\rСлишком большой отсчёт чёрной ловушки: ловушка на месте?");
    EXPECT_EQ(host_->status(0), "Ошибка калибровки!");
}

TEST_F(ConnectionTest, CalibrationNumberIsPassedOn)
{
    env_.set("TT_SIM_DELAY_MS", "100");
    env_.set("TT_SIM_CALIBRATION", "ask");
    Connection& c = connected();
    dialogs_.answers = {"  93.5"};
    c.calibrate();
    ASSERT_TRUE(wait([&] { return host_->status(0) == "Калибровка завершена."; }));
    EXPECT_EQ(dialogs_.events.front(), "input Калибровка | Коэффициент отражения белой плитки на 560 нм, %");
    ASSERT_FALSE(host_.boxes().empty());
    EXPECT_EQ(host_.boxes()[0].text, "Установите белую плитку на измерительное отверстие");
}

TEST_F(ConnectionTest, InstrumentMemoryCommands)
{
    Connection& c = connected();
    EXPECT_EQ(c.aux_op_2(), 3);
    ASSERT_EQ(sink_.records.size(), 3u);
    EXPECT_EQ(name_view(sink_.records[0]->header.name), u"Std red RAL 3020");
    EXPECT_EQ(sink_.records[0]->header.kind, MeasurementKind::Standard);
    EXPECT_EQ(sink_.records[1]->header.kind, MeasurementKind::Standard);
    EXPECT_EQ(sink_.records[2]->header.kind, MeasurementKind::Sample);
    EXPECT_EQ(sink_.records[2]->spectrum_count(), 2);

    // Uploading: a measurement on another grid arrives resampled onto the instrument's.
    MeasurementPtr m = measurement_new(MeasurementKind::Sample);
    set_name(m->header.name, u"Lab sample");
    set_grid(*m, {.first = 380, .last = 730, .step = 5});
    for (int geometry : {TT_GEOMETRY_SPIN, TT_GEOMETRY_SPEX}) {
        SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
        s->geometry = geometry;
        s->point_count = 71;
        for (int i = 0; i < 71; ++i)
            s->values[i] = 0.2 + 0.001 * i - 0.05 * geometry;
    }
    const Measurement* list[] = {m.get(), m.get()};  // the same measurement twice goes once
    EXPECT_TRUE(c.upload_measurements(list));
    EXPECT_EQ(host_->status(0), "Измерение загружено в прибор.");
    sink_.records.clear();
    EXPECT_EQ(c.aux_op_2(), 4);
    ASSERT_EQ(sink_.records.size(), 4u);
    EXPECT_EQ(name_view(sink_.records[3]->header.name), u"Lab sample");
    EXPECT_NEAR(sink_.records[3]->spectra[0]->values[0], 0.2 + 0.001 * 4, 1e-12);    // 400 nm
    EXPECT_NEAR(sink_.records[3]->spectra[1]->values[30], 0.15 + 0.001 * 64, 1e-12);  // 700 nm, SPEX

    c.clear_standards();
    EXPECT_EQ(host_->status(0), "Эталоны в приборе удалены.");
    sink_.records.clear();
    EXPECT_EQ(c.aux_op_2(), 2);
    c.clear_samples();
    EXPECT_EQ(host_->status(0), "Образцы в приборе удалены.");
    EXPECT_EQ(c.aux_op_2(), 0);

    // A full memory refuses: the upload stops at the first failure and claims no success.
    std::vector<const Measurement*> many;
    std::vector<MeasurementPtr> copies;
    for (int i = 0; i < 11; ++i) {
        copies.push_back(RecordingSink::copy(*m));
        many.push_back(copies.back().get());
    }
    host_->status_text(0, "");
    EXPECT_FALSE(c.upload_measurements(many));
    EXPECT_EQ(host_->status(0), "");
    EXPECT_TRUE(log_.contains("hw: Upload of a measurement failed, -1\n"));
    EXPECT_EQ(c.aux_op_2(), 10);

    // The operator places the next specimen.
    EXPECT_EQ(c.aux_op_1(), 2);
    c.measure();
    EXPECT_EQ(name_view(sink_.results.back()->header.name), u"Green tile");
}

TEST_F(ConnectionTest, MemoryReadErrorIsShown)
{
    env_.set("TT_SIM_MEMORY_ERROR", "1");
    Connection& c = connected();
    c.aux_op_2();
    EXPECT_TRUE(sink_.records.empty());
    ASSERT_EQ(host_.boxes().size(), 1u);
    EXPECT_EQ(host_.boxes()[0].text, "Ошибка чтения\n\rОшибка чтения памяти прибора");
    EXPECT_EQ(host_->status(0), "Ошибка чтения: Ошибка чтения памяти прибора");
}

TEST_F(ConnectionTest, InstrumentSettingsChangedOnTheInstrumentAreTakenOver)
{
    Connection& c = connected();
    EXPECT_EQ(settings().device_aperture, 40);
    ScopedEnv swap{{"TT_SIM_SWITCH_APERTURE", "150"}};
    c.measure();
    host_->run_posted();
    EXPECT_EQ(settings().device_aperture, 150);
    EXPECT_EQ(selected_text(DeviceControl::Aperture), "15.0 mm");
    ASSERT_EQ(sink_.results.size(), 1u);
    EXPECT_EQ(sink_.results[0]->spectra[0]->aperture, 150);
}

TEST_F(ConnectionTest, NoticeFromTheInstrumentIsShown)
{
    env_.set("TT_SIM_NOTICE", "Lamp hours: 1200, replace soon");
    connected();
    ASSERT_EQ(host_.boxes().size(), 1u);
    EXPECT_EQ(host_.boxes()[0].text, "Lamp hours: 1200, replace soon");
    EXPECT_EQ(host_.boxes()[0].icon, MessageIcon::Information);
}

// A driver without a calibration entry: the calibration controls stay disabled.
TEST_F(ConnectionTest, EmptyEntryPointsDisableTheirControls)
{
    Connection& c = start();
    c.driver()->calibrate = nullptr;
    c.connect_command();
    EXPECT_FALSE(enabled(DeviceControl::Calibrate));
    EXPECT_FALSE(enabled(DeviceControl::ForceCalibration));
    EXPECT_TRUE(enabled(DeviceControl::Measure));
    EXPECT_EQ(driver_calibrate(c.driver(), 0.0), 0);
}

TEST_F(ConnectionTest, DriverChangeDisconnectsUnloadsAndRefills)
{
    Connection& c = connected();
    const Spectro* first = c.driver();
    EXPECT_FALSE(c.select_driver_file("missing.drv"));
    EXPECT_EQ(c.driver(), nullptr);
    EXPECT_FALSE(c.connected());
    EXPECT_EQ(host_->status(0), "Прибор отключён");
    EXPECT_STREQ(settings().device_name, "simulator.drv");
    EXPECT_EQ(c.control(DeviceControl::Type).selected, -1);
    for (DeviceControl k : {DeviceControl::Geometry, DeviceControl::Mode, DeviceControl::Filter, DeviceControl::Aperture}) {
        EXPECT_TRUE(c.control(k).entries.empty()) << device_control_key(k);
        EXPECT_FALSE(enabled(k)) << device_control_key(k);
    }
    EXPECT_FALSE(enabled(DeviceControl::Port));
    EXPECT_TRUE(log_.contains("hw: Can't load '" + std::string(TINTRACK_BIN_DIR) + "/missing.drv', error 0x00000002\n"));
    c.measure();  // nothing to measure with
    c.connect_command();
    EXPECT_FALSE(c.connected());

    const int simulator = simulator_index();
    ASSERT_GE(simulator, 0);
    c.select_driver(simulator);
    ASSERT_NE(c.driver(), nullptr);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(c.control(DeviceControl::Type).selected, simulator);
    EXPECT_EQ(texts(DeviceControl::Geometry).size(), 3u);
    c.connect_command();
    EXPECT_TRUE(c.connected());
}

// Exit: the reading timer first, then the thread, then the instrument.
TEST_F(ConnectionTest, ShutdownKillsTheTimerStopsTheThreadAndDisconnects)
{
    settings().device_period = 5;
    Connection& c = connected();
    sink_.follow_ups = {NextReading::AfterPeriod};
    c.measure();
    ASSERT_TRUE(host_->timer_running(kReadingTimerId));
    c.shutdown();
    EXPECT_FALSE(host_->timer_running(kReadingTimerId));
    EXPECT_FALSE(c.connected());
    const auto calls = host_->calls();
    const auto kill = std::find_if(calls.begin(), calls.end(), [](const HostCall& h) {
        return h.kind == HostCall::Kind::TimerKill && h.timer_id == kReadingTimerId;
    });
    const auto gone = std::find_if(calls.begin(), calls.end(), [](const HostCall& h) {
        return h.kind == HostCall::Kind::StatusText && h.text == "Прибор отключён";
    });
    ASSERT_NE(kill, calls.end());
    ASSERT_NE(gone, calls.end());
    EXPECT_LT(kill - calls.begin(), gone - calls.begin());
    connection_.reset();  // unloads; posted work of the dead connection does nothing
    host_->run_posted();
}

// Automatic connection, disconnection and driver changes in quick succession, for the thread
// sanitizer (make tsan): connect and disconnect never overlap, and the state ends consistent.
TEST_F(ConnectionTest, StressAutomaticConnectionDisconnectAndDriverChanges)
{
    env_.set("TT_SIM_CONNECT_FAILURES", "2");
    env_.set("TT_SIM_CONNECT_DELAY_MS", "1");
    Connection& c = start(std::chrono::milliseconds(1));
    const int simulator = simulator_index();
    ASSERT_GE(simulator, 0);
    c.set_auto(true);
    for (int i = 0; i < 40; ++i) {
        switch (i % 4) {
        case 0: c.disconnect_command(); break;
        case 1: c.select_driver(simulator); break;
        case 2: c.choose_condition(ConditionList::Aperture, i % 3); break;
        case 3: c.connect_command(); break;
        }
        host_->run_posted();
        if (c.connected())
            c.measure();
        if (i % 10 == 9) {
            c.set_auto(false);
            c.set_auto(true);
        }
    }
    ASSERT_TRUE(wait([&] { return c.connected() && !c.autoconnect_running(); }));
    EXPECT_FALSE(enabled(DeviceControl::Connect));
    EXPECT_TRUE(enabled(DeviceControl::Measure));
    c.measure();
    EXPECT_FALSE(sink_.results.empty());
    EXPECT_EQ(log_.count(" started\n"), log_.count(" finished, conn: "));
}

} // namespace
