// The ArgyllCMS driver through the connection, against a stand-in spotread placed first on PATH
// (tests/fake_spotread): connecting, calibrating, readings and an average of three, the faults a
// user meets (no ArgyllCMS, no instrument, an instrument that hangs, dies, is unplugged or answers
// garbage), and that no spotread process outlives its connection. The real spotread, when
// installed, is tried without an instrument.
#include "device_fixture.h"
#include "process_state.h"

#include "base/fixed_text.h"
#include "base/settings.h"
#include "colour/colour_conditions.h"
#include "device/connection.h"
#include "measure/grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kFakeDir = std::string(TINTRACK_SOURCE_DIR) + "/tests/fake_spotread";

// Processes whose parent is this test process (zombies included: an unreaped child counts).
int child_processes()
{
    int n = 0;
    DIR* proc = opendir("/proc");
    if (!proc)
        return -1;
    while (dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid())
            ++n;
    }
    closedir(proc);
    return n;
}

// A process that runs (a zombie has ended: only its new parent has not reaped it yet).
bool running(pid_t pid)
{
    if (kill(pid, 0) != 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// PATH (or another variable) changed for a scope and put back after it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

class ArgyllDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        children_before_ = child_processes();
        log_file_ = ::testing::TempDir() + "fake_spotread_" + std::to_string(getpid()) + ".log";
        std::remove(log_file_.c_str());
        env_.set("FAKE_SPOTREAD_LOG", log_file_.c_str());
        env_.set("TINTRACK_ARGYLL_TIMEOUT", "10");
        copy_text(settings().device_name, "argyll.drv");
    }
    void TearDown() override
    {
        connection_.reset();
        // Every spotread the driver started has gone, and nothing it started lives on.
        EXPECT_EQ(child_processes(), children_before_);
        for (pid_t pid : fake_pids())
            EXPECT_FALSE(running(pid)) << "process " << pid << " is still there";
        std::remove(log_file_.c_str());
    }

    Connection& start()
    {
        ConnectionOptions o;
        o.driver_folder = TINTRACK_BIN_DIR;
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
        EXPECT_TRUE(c.connected()) << c.driver()->message << "\n" << log_.text();
        return c;
    }
    bool wait(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s)
    {
        return wait_until(*host_, done, limit);
    }
    std::vector<pid_t> fake_pids() const
    {
        std::vector<pid_t> out;
        std::ifstream in(log_file_);
        std::string word;
        pid_t pid = 0;
        while (in >> word)
            if (word == "pid" && in >> pid)
                out.push_back(pid);
        return out;
    }
    std::string fake_log() const { return read_bytes(log_file_); }
    std::string message() const { return connection_->driver()->message; }
    std::vector<std::string> box_texts() const
    {
        std::vector<std::string> out;
        for (const HostCall& b : host_.boxes())
            out.push_back(b.text);
        return out;
    }
    // Measures and waits for the reading's event; false when none came.
    bool measure_and_wait(size_t results, size_t boxes)
    {
        connection_->measure();
        return wait([&] { return sink_.results.size() >= results || host_.boxes().size() >= boxes; });
    }

    int children_before_ = 0;
    std::string log_file_;
    ScopedVariable path_{"PATH", kFakeDir + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
    ScopedSettings settings_;
    ScopedEnv env_;
    ScopedRecordingHost host_;
    LogCapture log_;
    RecordingDialogs dialogs_;
    RecordingSink sink_;
    std::unique_ptr<Connection> connection_;
};

TEST_F(ArgyllDriverTest, IsListedAndConnectsAsAnUndefinedPort)
{
    Connection& c = start();
    ASSERT_NE(c.driver(), nullptr) << log_.text();
    EXPECT_TRUE(log_.contains("hw: Loaded 'ArgyllCMS instrument'\n"));
    EXPECT_FALSE(c.control(DeviceControl::Port).enabled);
    EXPECT_FALSE(c.control(DeviceControl::Address).enabled);
    c.connect_command();
    ASSERT_TRUE(c.connected()) << message();
    // "undefined" names no instrument: the first of ArgyllCMS's list, with spectra.
    EXPECT_NE(fake_log().find("args -s -c 1\n"), std::string::npos) << fake_log();
    EXPECT_EQ(host_->status(0), "ArgyllCMS instrument 1 (" + kFakeDir + "/spotread)");
    EXPECT_TRUE(c.control(DeviceControl::Measure).enabled);
    EXPECT_TRUE(c.control(DeviceControl::Calibrate).enabled);
    c.disconnect();
    EXPECT_EQ(child_processes(), children_before_);

    env_.set("TINTRACK_ARGYLL_PORT", "2");
    c.connect_command();
    ASSERT_TRUE(c.connected()) << message();
    EXPECT_NE(fake_log().find("args -s -c 2\n"), std::string::npos) << fake_log();
}

TEST_F(ArgyllDriverTest, ReadingsArriveAsReflectanceAndAverage)
{
    Connection& c = connected();
    for (size_t n = 1; n <= 3; ++n) {
        // The reading runs on the driver's thread and arrives as an event.
        c.measure();
        ASSERT_TRUE(wait([&] { return sink_.results.size() == n; })) << box_texts().size() << log_.text();
    }
    EXPECT_TRUE(host_.boxes().empty()) << box_texts()[0];
    const Measurement& m = *sink_.results[0];
    EXPECT_EQ(grid_of(m), (WavelengthGrid{.first = 380, .last = 730, .step = 10}));
    ASSERT_EQ(m.spectrum_count(), 1);
    const SpectrumRecord& r = *m.spectra[0];
    EXPECT_EQ(r.point_count, 36);
    EXPECT_EQ(r.spectrum_type, TT_SPECTRUM_REFLECTANCE);
    EXPECT_EQ(r.geometry, TT_GEOMETRY_TEXT);
    EXPECT_STREQ(r.geometry_text.c_str(), "ArgyllCMS spot reading");
    EXPECT_EQ(r.filter, TT_FILTER_NONE);
    EXPECT_EQ(name_view(m.manufacturer), u"ArgyllCMS");
    EXPECT_EQ(name_view(m.model), u"spotread instrument 1");
    // spotread prints percent; the record holds fractions.
    EXPECT_DOUBLE_EQ(r.values[0], 0.05);
    EXPECT_DOUBLE_EQ(r.values[35], 0.925);

    // The average of the three readings (each 0.3 % brighter than the one before).
    for (int i : {0, 17, 35}) {
        double sum = 0.0;
        for (const MeasurementPtr& reading : sink_.results)
            sum += reading->spectra[0]->values[i];
        EXPECT_NEAR(sum / 3.0, (5.0 + 2.5 * i + 0.3) / 100.0, 1e-12) << i;
    }
    EXPECT_NE(name_view(sink_.results[0]->header.name), name_view(sink_.results[2]->header.name));
}

TEST_F(ArgyllDriverTest, CalibrationAskedForAtStartRunsThroughItsSteps)
{
    env_.set("FAKE_SPOTREAD_START", "calibrate");
    Connection& c = connected();
    EXPECT_EQ(host_->status(0), "ArgyllCMS instrument 1 (" + kFakeDir + "/spotread), calibrate before measuring");

    // Measuring first is refused with the reason.
    c.measure();
    ASSERT_TRUE(wait([&] { return host_.boxes().size() == 1; }));
    EXPECT_EQ(host_.boxes()[0].text, "Ошибка измерения -1\n\rThe instrument needs a calibration: calibrate it first");

    // The instruction (confirmed by the operator), spotread calibrating, then done.
    c.calibrate();
    ASSERT_TRUE(wait([&] { return host_.boxes().size() == 3; })) << log_.text();
    const auto boxes = host_.boxes();
    EXPECT_EQ(boxes[1].text, "Place the instrument on its reflective white reference S/N 12345");
    EXPECT_EQ(boxes[1].icon, MessageIcon::Information);
    ASSERT_EQ(dialogs_.events.size(), 2u);
    EXPECT_EQ(dialogs_.events[0],
              "open Place the instrument on its reflective white reference S/N 12345. Calibrating: keep the "
              "instrument in place | Tintrack");
    EXPECT_EQ(dialogs_.events[1], "close");
    EXPECT_EQ(boxes[2].text, "Калибровка завершена.");
    EXPECT_EQ(host_->status(0), "Калибровка завершена.");

    ASSERT_TRUE(measure_and_wait(1, 4));
    EXPECT_EQ(sink_.results.size(), 1u);
}

TEST_F(ArgyllDriverTest, CalibrationOnRequestAndItsFailure)
{
    Connection& c = connected();
    c.calibrate();
    ASSERT_TRUE(wait([&] { return host_.boxes().size() == 2; })) << log_.text();
    std::vector<std::string> expected_dialogs = {
        "open Calibrating the instrument: wait for its instructions | Tintrack", "close",
        "open Place the instrument on its reflective white reference S/N 12345. Calibrating: keep the instrument "
        "in place | Tintrack",
        "close"};
    // spotread may give its instruction before the program shows the first wait (a loaded
    // machine): the prompt then opens with the instruction at once.
    if (dialogs_.events.size() == 2)
        expected_dialogs.erase(expected_dialogs.begin(), expected_dialogs.begin() + 2);
    EXPECT_EQ(dialogs_.events, expected_dialogs);
    EXPECT_EQ(box_texts(), (std::vector<std::string>{"Place the instrument on its reflective white reference S/N 12345",
                                                     "Калибровка завершена."}));
    ASSERT_TRUE(measure_and_wait(1, 3));
    EXPECT_EQ(sink_.results.size(), 1u);

    env_.set("FAKE_SPOTREAD_CALIBRATION", "fail");
    c.disconnect();
    c.connect_command();
    ASSERT_TRUE(c.connected());
    c.calibrate();
    ASSERT_TRUE(wait([&] { return host_.boxes().size() == 4; })) << log_.text();
    EXPECT_EQ(host_.boxes()[3].text,
              "Ошибка калибровки\n\rCalibration failed with 'White calibration tile is too dark' (Instrument error)");
    EXPECT_EQ(host_->status(0), "Ошибка калибровки!");
    // Until a calibration succeeds the instrument does not measure.
    c.measure();
    ASSERT_TRUE(wait([&] { return host_.boxes().size() == 5; }));
    EXPECT_EQ(host_.boxes()[4].text, "Ошибка измерения -1\n\rThe instrument needs a calibration: calibrate it first");
}

// A reading that goes wrong: what the operator is told, and whether the connection survives.
TEST_F(ArgyllDriverTest, FaultsDuringAReading)
{
    const struct {
        const char* behaviour;
        int code;
        const char* message;  // part of the driver's message
        bool lost;
    } cases[] = {
        {"hang", -4, "The instrument did not answer within 1 s", true},
        {"die", -4, "spotread ended (signal 9)", true},
        {"unplug", -4, "Spot read failed due to communication problem.", true},
        {"garbage", -5, "The instrument's answer could not be read (the log holds it)", false},
        {"fail", -1, "Spot read failed due to misread (Strip read failed)", false},
        {"calibrate", -1, "The instrument needs a calibration", false},
    };
    env_.set("TINTRACK_ARGYLL_TIMEOUT", "1");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.behaviour);
        env_.set("FAKE_SPOTREAD_READINGS", (std::string("ok ") + k.behaviour + " ok").c_str());
        host_->run_posted();
        const size_t boxes = host_.boxes().size();
        sink_.results.clear();
        Connection& c = connected();
        ASSERT_TRUE(measure_and_wait(1, boxes + 1));
        ASSERT_EQ(sink_.results.size(), 1u);

        c.measure();
        ASSERT_TRUE(wait([&] { return host_.boxes().size() > boxes; })) << log_.text();
        const std::string text = host_.boxes()[boxes].text;
        EXPECT_EQ(text.rfind("Ошибка измерения " + std::to_string(k.code) + "\n\r", 0), 0u) << text;
        EXPECT_NE(text.find(k.message), std::string::npos) << text;
        if (k.lost) {
            ASSERT_TRUE(wait([&] { return !c.connected(); }));
            EXPECT_EQ(host_->status(0), "Прибор отключён");
            EXPECT_EQ(child_processes(), children_before_);
        } else {
            EXPECT_TRUE(c.connected());
        }
        if (std::string(k.behaviour) == "garbage") {
            // The whole answer is in the log.
            EXPECT_TRUE(log_.contains("argyll: Unreadable answer from spotread (5, 7.5, oops, 12.5)"));
            EXPECT_TRUE(log_.contains("##garbage##"));
            ASSERT_TRUE(measure_and_wait(2, boxes + 2));  // the next reading is fine again
            EXPECT_EQ(sink_.results.size(), 2u);
        }
        connection_.reset();
        EXPECT_EQ(child_processes(), children_before_);
    }
}

TEST_F(ArgyllDriverTest, NoInstrumentTimesOutAndSaysSo)
{
    env_.set("FAKE_SPOTREAD_START", "hang");
    env_.set("TINTRACK_ARGYLL_TIMEOUT", "1");
    Connection& c = start();
    c.connect_command();
    EXPECT_FALSE(c.connected());
    const std::string why = "No instrument answered within 1 s (ArgyllCMS instrument 1): is it plugged in and "
                            "switched on? The wait is set by TINTRACK_ARGYLL_TIMEOUT";
    // The reason as a notice, then the program's own message.
    EXPECT_EQ(box_texts(), (std::vector<std::string>{why, "Ошибка подключения к ArgyllCMS instrument"}));
    EXPECT_EQ(host_.boxes()[0].icon, MessageIcon::Information);
    EXPECT_EQ(message(), why);
    EXPECT_TRUE(log_.contains("argyll: No instrument answered within 1 s")) << log_.text();
    EXPECT_EQ(fake_pids().size(), 2u);  // spotread and what it started: both gone (TearDown)

    // An instrument that is not there, said at once.
    env_.set("FAKE_SPOTREAD_START", "missing");
    c.connect_command();
    EXPECT_FALSE(c.connected());
    EXPECT_EQ(message(),
              "spotread ended (exit status 1): spotread: Error - Unknown, inappropriate or no instrument detected");
}

// The automatic connection inside `connect`, spotread waiting for an instrument that never
// answers: a command that needs the thread gone asks it to stop rather than waiting out the
// wait. The driver ends its spotread on that request, the thread ends on its own, and the
// command is carried out then.
TEST_F(ArgyllDriverTest, CommandsDuringAWaitingConnectDoNotWaitForTheInstrument)
{
    enum class Command { AutoOff, DriverChange, ConnectByHand, Exit };
    const std::string timed_out = "argyll: No instrument answered within";
    env_.set("TINTRACK_ARGYLL_TIMEOUT", "20");
    for (Command command : {Command::AutoOff, Command::DriverChange, Command::ConnectByHand, Command::Exit}) {
        SCOPED_TRACE(static_cast<int>(command));
        env_.set("FAKE_SPOTREAD_START", "hang");
        const size_t logged = log_.text().size();
        auto log = [&] { return log_.text().substr(logged); };
        auto logs = [&](const std::string& part) { return log().find(part) != std::string::npos; };
        Connection& c = start();
        const size_t pids = fake_pids().size();
        c.set_auto(true);
        // spotread and the process it waits on have started: the thread waits inside `connect`.
        ASSERT_TRUE(wait([&] { return fake_pids().size() >= pids + 2; })) << log();
        switch (command) {
        case Command::AutoOff:
            c.set_auto(false);
            break;
        case Command::DriverChange: {
            const auto& list = c.drivers();
            const auto sim = std::find_if(list.begin(), list.end(), [](const DriverEntry& e) { return e.file == "simulator.drv"; });
            ASSERT_NE(sim, list.end());
            c.select_driver(static_cast<int>(sim - list.begin()));
            break;
        }
        case Command::ConnectByHand:
            env_.set("FAKE_SPOTREAD_START", "ok");  // the instrument is there for the try by hand
            c.connect_command();
            break;
        case Command::Exit:
            c.shutdown();  // the exit alone waits, for the thread, not for the instrument
            break;
        }
        EXPECT_FALSE(logs(timed_out)) << log();
        ASSERT_TRUE(wait([&] { return !c.autoconnect_running(); })) << log();
        EXPECT_TRUE(logs("argyll: Connecting stopped")) << log();
        EXPECT_TRUE(logs(" finished, conn: 0, auto: 1, ret: 0x00000000\n")) << log();
        switch (command) {
        case Command::AutoOff:
            host_->run_posted();
            EXPECT_EQ(settings().device_auto, 0);
            EXPECT_FALSE(c.autoconnect_running());
            EXPECT_FALSE(c.connected());
            break;
        case Command::DriverChange:
            ASSERT_TRUE(wait([&] { return c.connected(); })) << log();
            EXPECT_STREQ(c.driver()->display_name, "Tintrack SIM-1 simulator");
            EXPECT_STREQ(settings().device_name, "simulator.drv");
            break;
        case Command::ConnectByHand:
            ASSERT_TRUE(wait([&] { return c.connected(); })) << message() << log();
            EXPECT_EQ(host_->status(0), "ArgyllCMS instrument 1 (" + kFakeDir + "/spotread)");
            break;
        case Command::Exit:
            EXPECT_FALSE(c.connected());
            break;
        }
        EXPECT_FALSE(logs(timed_out)) << log();
        EXPECT_TRUE(host_.boxes().empty()) << box_texts()[0];  // a stop is no failure to report
        connection_.reset();
        EXPECT_EQ(child_processes(), children_before_);
        copy_text(settings().device_name, "argyll.drv");
        settings().device_auto = 0;
    }
}

TEST_F(ArgyllDriverTest, WithoutArgyllConnectingNamesThePackage)
{
    const fs::path empty = fs::path(::testing::TempDir()) / ("no-argyll-" + std::to_string(getpid()));
    fs::create_directories(empty);
    {
        ScopedVariable path("PATH", empty.string());
        Connection& c = start();
        c.connect_command();
        EXPECT_FALSE(c.connected());
        const std::string why = "ArgyllCMS is not installed (spotread was not found on PATH): install the Debian "
                                "package argyll (sudo apt install argyll)";
        EXPECT_EQ(message(), why);
        EXPECT_EQ(box_texts(), (std::vector<std::string>{why, "Ошибка подключения к ArgyllCMS instrument"}));
        // Told once: automatic connection retries every second.
        c.connect_command();
        EXPECT_EQ(host_.boxes().size(), 3u);
        EXPECT_EQ(host_.boxes()[2].text, "Ошибка подключения к ArgyllCMS instrument");
    }
    fs::remove_all(empty);

    // The override wins over PATH, and a wrong one is named.
    env_.set("TINTRACK_SPOTREAD", (empty / "spotread").c_str());
    connection_->connect_command();
    EXPECT_FALSE(connection_->connected());
    EXPECT_EQ(message(), "TINTRACK_SPOTREAD names '" + (empty / "spotread").string() +
                             "', which is not an executable program");
    env_.set("TINTRACK_SPOTREAD", (kFakeDir + "/spotread").c_str());
    {
        ScopedVariable path("PATH", "/nonexistent");
        connection_->connect_command();
        EXPECT_TRUE(connection_->connected()) << message();
    }
}

// The real spotread, with no instrument on this machine: the connection fails within the wait
// with the message, and no process is left.
TEST_F(ArgyllDriverTest, RealSpotreadWithoutAnInstrument)
{
    std::string real;
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (access((std::string(dir) + "/spotread").c_str(), X_OK) == 0) {
            real = std::string(dir) + "/spotread";
            break;
        }
    if (real.empty())
        GTEST_SKIP() << "ArgyllCMS is not installed";
    env_.set("TINTRACK_SPOTREAD", real.c_str());
    env_.set("TINTRACK_ARGYLL_TIMEOUT", "3");
    Connection& c = start();
    c.connect_command();
    if (c.connected())
        GTEST_SKIP() << "an instrument is attached";
    const std::string m = message();
    EXPECT_TRUE(m.rfind("No instrument answered within 3 s", 0) == 0 || m.rfind("spotread ended", 0) == 0) << m;
    EXPECT_EQ(box_texts(), (std::vector<std::string>{m, "Ошибка подключения к ArgyllCMS instrument"}));
    EXPECT_EQ(child_processes(), children_before_);
}

} // namespace
