// An instrument reached through ArgyllCMS: the driver runs ArgyllCMS's `spotread` (Debian package
// "argyll") with spectral output and turns its prompts and readings into the driver interface.
// ArgyllCMS speaks to the spectrophotometers of the common handheld families (X-Rite i1Pro and
// ColorMunki, DTP, Spectrolino, ...), so any of them measures reflectance into this program.
//
// One spotread process per connection, on a pseudo-terminal, rather than one run per reading
// with its one-shot option: opening an instrument takes seconds and most instruments ask for a
// white-reference calibration each time they are opened, which a run per reading would repeat
// for every reading; a long-running process keeps the instrument open and calibrated, a reading
// costs only the measurement, and its death or silence tells at once that the instrument is gone.
//
// The connection kind is "undefined": a port text that is a number names the instrument in
// ArgyllCMS's list of instruments (spotread -c); any other text ("undefined") takes the number
// from TINTRACK_ARGYLL_PORT, else 1. The program's settings do not reach a driver, so the rest is
// set in the environment of the program:
//   TINTRACK_SPOTREAD=path        the spotread to run (default: spotread found on PATH)
//   TINTRACK_ARGYLL_PORT=n        the instrument's number in ArgyllCMS's list (default 1)
//   TINTRACK_ARGYLL_TIMEOUT=s     seconds to wait for the instrument to answer (default 20)
#include "base/signal_stack.h"
#include "device/driver_api.h"
#include "spotread_output.h"
#include "spotread_process.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

TT_DRIVER_SIGNATURE_SLOT;
extern "C" {
TT_DRIVER_EXPORT struct Spectro spectro;
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDefaultTimeoutSeconds = 20.0;
constexpr const char* kGeometryText = "ArgyllCMS spot reading";
constexpr size_t kAnswerLimit = 64 * 1024;  // of one answer kept for the log
// A calibration step the driver raises waits this long after `calibrate` returned its own step,
// so that the program receives the steps in order.
constexpr auto kStepGrace = std::chrono::milliseconds(100);

// Reading error codes (the reading event's value).
enum {
    kErrorNotConnected = -3,
    kErrorBusy = -2,
    kErrorReading = -1,
    kErrorLost = -4,
    kErrorUnreadable = -5,
};

enum class Phase {
    Stopped,      // no session
    Starting,     // spotread is looking for the instrument
    Ready,        // at the main prompt: a key takes a reading
    Reading,
    Instruction,  // a calibration instruction waits for the operator, then a key
    Calibrating,  // spotread calibrates (or is about to tell what to do)
    Ended,        // spotread has ended; the session thread is finishing
};

struct Session {
    std::mutex mutex;  // everything below, and the writes to the process
    std::condition_variable changed;
    Phase phase = Phase::Stopped;
    bool stop = false;
    std::thread thread;
    SpotreadProcess process;

    std::string program;
    std::vector<std::string> args;
    int instrument = 1;
    double timeout_seconds = kDefaultTimeoutSeconds;
    Clock::time_point deadline;
    Clock::time_point step_returned;  // when `calibrate` last returned a step of its own

    std::string instruction;           // the pending calibration instruction
    bool instruction_shown = false;    // the operator has seen it (and confirms with `calibrate`)
    bool calibration_reported = false; // the calibration's outcome has been raised
    std::string answer;                // output since the last key, for the log
    SpotreadEvent spectrum{SpotreadEvent::Kind::Spectrum, {}, 0.0, 0.0, {}};
    bool have_spectrum = false;
    std::string unreadable;            // what could not be read in the current answer
    int readings = 0;
    std::string end_message;           // why the session ended
    SpectrumRecord* record = nullptr;  // the result's spectrum

    ~Session();
};

Session& session()
{
    static Session s;
    return s;
}

// ---- small helpers ---------------------------------------------------------------------------

void log_text(const std::string& text)
{
    if (spectro.log)
        spectro.log("argyll: %s\n", text.c_str());
}

void raise(int code, int value)
{
    if (spectro.event)
        spectro.event(&spectro, code, value);
}

void set_message(std::string_view text)
{
    const size_t n = std::min(text.size(), sizeof spectro.message - 1);
    std::memcpy(spectro.message, text.data(), n);
    spectro.message[n] = 0;
}

// The program may still be reading an earlier prompt: each prompt is a new text in a ring.
void set_prompt(const std::string& text)
{
    static std::array<std::string, 8> ring;
    static size_t next = 0;
    std::string& slot = ring[next++ % ring.size()];
    slot = text.substr(0, TT_TEXT_CAPACITY - 1);
    __atomic_store_n(&spectro.prompt, slot.c_str(), __ATOMIC_RELEASE);
}

const char* env(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// A whole positive number, or 0.
int positive_number(const char* text)
{
    if (!text)
        return 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return end != text && *end == 0 && n > 0 && n < 1000 ? static_cast<int>(n) : 0;
}

bool executable_file(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// spotread from the environment's override, else from PATH; empty when there is none.
std::string find_spotread(std::string& why)
{
    if (const char* chosen = env("TINTRACK_SPOTREAD")) {
        if (executable_file(chosen))
            return chosen;
        why = std::string("TINTRACK_SPOTREAD names '") + chosen + "', which is not an executable program";
        return {};
    }
    const char* path = env("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty() || dir.front() != '/')
            continue;  // never the working directory
        const std::string candidate = std::string(dir) + "/spotread";
        if (executable_file(candidate))
            return candidate;
    }
    why = "ArgyllCMS is not installed (spotread was not found on PATH): install the Debian package argyll "
          "(sudo apt install argyll)";
    return {};
}

std::string seconds_text(double s)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

void copy_name(char16_t (&dst)[TT_NAME_CAPACITY], std::string_view ascii)
{
    size_t n = 0;
    for (; n < ascii.size() && n + 1 < TT_NAME_CAPACITY; ++n)
        dst[n] = static_cast<unsigned char>(ascii[n]) < 0x80 ? static_cast<char16_t>(ascii[n]) : u'?';
    dst[n] = 0;
}

// ---- the result ------------------------------------------------------------------------------

// Fills the result from a spectrum as spotread printed it (percent); false, with the message
// set, when it is not on a grid of whole nanometres.
bool fill_result(Session& s, const SpotreadEvent& sp)
{
    const int n = static_cast<int>(sp.values.size());
    const long first = std::lround(sp.first), last = std::lround(sp.last);
    const long step = n > 1 ? (last - first) / (n - 1) : 0;
    if (n < 2 || n > TT_MAX_POINTS || std::fabs(sp.first - first) > 0.01 || std::fabs(sp.last - last) > 0.01 ||
        step <= 0 || first + step * (n - 1) != last) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "The instrument's spectrum (%.3f to %.3f nm in %d steps) is not on a grid of whole nanometres",
                      sp.first, sp.last, n);
        set_message(buf);
        return false;
    }
    for (double v : sp.values) {
        if (!std::isfinite(v)) {
            set_message("The instrument's spectrum holds a value that is not a number");
            return false;
        }
    }
    if (!s.record)
        s.record = static_cast<SpectrumRecord*>(std::calloc(1, sizeof(SpectrumRecord)));
    if (!s.record) {
        set_message("Out of memory");
        return false;
    }
    Measurement& m = spectro.result;
    const auto now = static_cast<int32_t>(std::time(nullptr));
    m.header.kind = static_cast<decltype(m.header.kind)>(TT_KIND_SAMPLE);
    copy_name(m.header.name, "Reading " + std::to_string(s.readings + 1));
    m.header.created = now;
    copy_name(m.manufacturer, "ArgyllCMS");
    copy_name(m.model, "spotread instrument " + std::to_string(s.instrument));
    std::snprintf(m.serial_number, sizeof m.serial_number, "%s", "");
    m.first_wavelength = static_cast<int32_t>(first);
    m.last_wavelength = static_cast<int32_t>(last);
    m.step = static_cast<int32_t>(step);

    SpectrumRecord& r = *s.record;
    std::memset(&r, 0, sizeof r);
    r.header.kind = static_cast<decltype(r.header.kind)>(TT_KIND_SPECTRUM);
    copy_name(r.header.name, "Reflectance");
    r.header.owner = &m;
    r.header.created = now;
    r.point_count = n;
    r.spectrum_type = TT_SPECTRUM_REFLECTANCE;
    r.geometry = TT_GEOMETRY_TEXT;
    std::snprintf(r.geometry_text, sizeof r.geometry_text, "%s", kGeometryText);
    r.filter = spectro.filter;
    r.filter_position = spectro.filter_position;
    r.aperture = spectro.aperture;
    for (int i = 0; i < n; ++i)
        r.values[i] = sp.values[i] / 100.0;  // spotread prints reflectance in percent
    m.spectra[0] = s.record;
    m.spectrum_count = 1;
    return true;
}

// ---- the session thread ----------------------------------------------------------------------

bool deadline_applies(Phase p)
{
    return p == Phase::Starting || p == Phase::Reading || p == Phase::Calibrating;
}

// A calibration step from this thread, after the step `calibrate` returned has reached the program.
void raise_step(Session& s, std::unique_lock<std::mutex>& lock, int step)
{
    const auto ready = s.step_returned + kStepGrace;
    if (Clock::now() < ready) {
        lock.unlock();
        std::this_thread::sleep_until(ready);
        lock.lock();
    }
    raise(TT_EVENT_CALIBRATION, step);
}

void finish_reading(Session& s)
{
    s.phase = Phase::Ready;
    if (!s.unreadable.empty() || !s.have_spectrum) {
        log_text("Unreadable answer from spotread (" + (s.unreadable.empty() ? std::string("no spectrum") : s.unreadable) +
                 "), whole answer:\n" + s.answer);
        set_message("The instrument's answer could not be read (the log holds it)");
        raise(TT_EVENT_READING, kErrorUnreadable);
        return;
    }
    if (!fill_result(s, s.spectrum)) {
        log_text(std::string(spectro.message) + ", whole answer:\n" + s.answer);
        raise(TT_EVENT_READING, kErrorUnreadable);
        return;
    }
    ++s.readings;
    raise(TT_EVENT_READING, s.readings);
}

void handle(Session& s, std::unique_lock<std::mutex>& lock, const SpotreadEvent& e)
{
    using K = SpotreadEvent::Kind;
    switch (e.kind) {
    case K::ReadyForReading:
        if (s.phase == Phase::Starting) {
            s.phase = Phase::Ready;
            s.changed.notify_all();
        } else if (s.phase == Phase::Reading) {
            finish_reading(s);
        } else if (s.phase == Phase::Calibrating) {
            s.phase = Phase::Ready;
            if (!s.calibration_reported) {
                s.calibration_reported = true;
                set_prompt("");
                raise_step(s, lock, TT_CALIBRATION_DONE);
            }
        } else if (s.phase == Phase::Instruction) {
            s.phase = Phase::Ready;
        }
        break;
    case K::CalibrationPrompt:
        if (s.phase == Phase::Calibrating) {
            s.phase = Phase::Instruction;
            s.instruction = e.text;
            s.instruction_shown = true;
            set_prompt(e.text);
            raise_step(s, lock, TT_CALIBRATION_CONFIRM);
            break;
        }
        if (s.phase == Phase::Reading) {
            set_message("The instrument needs a calibration: calibrate it, then measure again");
            raise(TT_EVENT_READING, kErrorReading);
        }
        s.phase = Phase::Instruction;
        s.instruction = e.text;
        s.instruction_shown = false;
        s.changed.notify_all();
        break;
    case K::CalibrationComplete:
        // Reported with the main prompt that follows, when spotread takes readings again (a
        // calibration of several steps goes on with the next instruction instead).
        break;
    case K::CalibrationFailed:
        // spotread offers to retry: the next calibration starts there.
        s.instruction = "Calibration failed (" + e.text + "): place the instrument on its reference";
        s.instruction_shown = false;
        if (s.phase == Phase::Calibrating || s.phase == Phase::Instruction) {
            s.phase = Phase::Instruction;
            s.calibration_reported = true;
            set_message(e.text);
            raise_step(s, lock, TT_CALIBRATION_FAILED);
        }
        s.phase = Phase::Instruction;
        s.changed.notify_all();
        break;
    case K::ReadingFailed:
        if (s.phase == Phase::Reading) {
            s.phase = Phase::Ready;  // a key retries
            log_text("Reading failed: " + e.text);
            set_message(e.text);
            raise(TT_EVENT_READING, kErrorReading);
        } else if (s.phase == Phase::Starting) {
            s.end_message = "The instrument did not start: " + e.text;
            s.phase = Phase::Ended;
            s.changed.notify_all();
        }
        break;
    case K::Spectrum:
        if (s.phase == Phase::Reading) {
            s.spectrum = e;
            s.have_spectrum = true;
        }
        break;
    case K::Unparsable:
        if (s.phase == Phase::Reading && s.unreadable.empty())
            s.unreadable = e.text;
        break;
    }
}

// spotread has ended or fallen silent while connected: the reading or calibration in progress
// fails, and the connection is lost.
void lose(Session& s, std::unique_lock<std::mutex>& lock, const std::string& why)
{
    const Phase was = s.phase;
    s.phase = Phase::Ended;
    s.end_message = why;
    log_text(why);
    set_message(why);
    if (was == Phase::Reading) {
        if (!s.answer.empty())
            log_text("Answer so far:\n" + s.answer);
        raise(TT_EVENT_READING, kErrorLost);
    } else if (was == Phase::Calibrating && !s.calibration_reported) {
        s.calibration_reported = true;
        raise_step(s, lock, TT_CALIBRATION_FAILED);
    }
    set_message(why);
    raise(TT_EVENT_CONNECTION_LOST, 0);
}

std::string exit_text(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "unknown status";
}

void run_session(Session& s)
{
    SignalStack signal_stack;
    std::unique_lock lock(s.mutex);
    std::string error;
    if (!s.process.start(s.program, s.args, error)) {
        s.end_message = "spotread could not be started: " + error;
        s.phase = Phase::Ended;
        s.changed.notify_all();
        return;
    }
    std::string command = s.program;
    for (const std::string& a : s.args)
        command += " " + a;
    log_text("Started '" + command + "', process " + std::to_string(s.process.pid()));
    s.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.timeout_seconds));
    SpotreadOutput output;
    for (;;) {
        lock.unlock();
        std::string chunk;
        const int got = s.process.read(chunk, 50);
        lock.lock();
        if (s.stop)
            break;
        if (got > 0) {
            if (s.answer.size() < kAnswerLimit)
                s.answer += chunk;
            for (const SpotreadEvent& e : output.feed(chunk))
                handle(s, lock, e);
            if (s.phase == Phase::Ended || s.stop)
                break;
            continue;
        }
        int status = 0;
        if (got < 0 || s.process.ended(status)) {
            // A closed terminal: the process is ending, or of no use any more if it lives on.
            if (got < 0 && !s.process.ended_within(1000, status))
                s.process.stop();
            const std::string words = output.last_words();
            const std::string why = "spotread ended (" + exit_text(status) + ")" + (words.empty() ? "" : ": " + words);
            if (s.phase == Phase::Starting) {
                s.end_message = why;
                s.phase = Phase::Ended;
                s.changed.notify_all();
            } else {
                lose(s, lock, why);
            }
            break;
        }
        if (deadline_applies(s.phase) && Clock::now() > s.deadline) {
            const std::string secs = seconds_text(s.timeout_seconds);
            if (s.phase == Phase::Starting) {
                s.end_message = "No instrument answered within " + secs + " s (ArgyllCMS instrument " +
                                std::to_string(s.instrument) +
                                "): is it plugged in and switched on? The wait is set by TINTRACK_ARGYLL_TIMEOUT";
                s.phase = Phase::Ended;
                s.changed.notify_all();
            } else {
                lose(s, lock, "The instrument did not answer within " + secs + " s");
            }
            break;
        }
    }
    s.process.stop();
    if (s.phase != Phase::Ended)
        s.phase = Phase::Ended;
    s.changed.notify_all();
}

void end_session(Session& s)
{
    {
        std::lock_guard lock(s.mutex);
        s.stop = true;
    }
    if (s.thread.joinable())
        s.thread.join();
    std::lock_guard lock(s.mutex);
    s.process.stop();
    s.phase = Phase::Stopped;
    s.stop = false;
}

Session::~Session()
{
    end_session(*this);
    std::free(record);
}

// Sends keys to spotread; with the session locked.
bool send(Session& s, std::string_view keys)
{
    s.answer.clear();
    s.unreadable.clear();
    s.have_spectrum = false;
    s.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.timeout_seconds));
    return s.process.write(keys);
}

// ---- entry points ----------------------------------------------------------------------------

// The program's stop request (connect_stop): a `connect` waiting for the instrument gives up.
std::atomic<bool> g_connect_stop{false};

void request_connect_stop(bool stop)
{
    g_connect_stop.store(stop);
    if (!stop)
        return;
    Session& s = session();
    {
        // A `connect` between its look at the request and its wait holds the lock: it either saw
        // the request or is waiting by now, and the notification reaches it.
        std::lock_guard lock(s.mutex);
    }
    s.changed.notify_all();
}

// Asked for by the program, so no notice: the operator knows.
int connect_stopped()
{
    log_text("Connecting stopped: the program asked for it");
    set_message("Connecting was stopped");
    return -1;
}

// The program shows only that connecting failed; the reason goes to the operator as a notice,
// once until it changes or a connection succeeds (automatic connection retries every second).
std::string& last_noticed()
{
    static std::string text;
    return text;
}

int connect_failed(const std::string& why)
{
    log_text(why);
    set_message(why);
    if (why != last_noticed()) {
        last_noticed() = why;
        raise(TT_EVENT_NOTICE, 0);
    }
    return -1;
}

int TT_CDECL argyll_connect(const char* port, int)
{
    Session& s = session();
    end_session(s);
    if (g_connect_stop.load())
        return connect_stopped();
    std::string why;
    const std::string program = find_spotread(why);
    if (program.empty())
        return connect_failed(why);
    int instrument = positive_number(port);
    if (!instrument)
        instrument = positive_number(env("TINTRACK_ARGYLL_PORT"));
    if (!instrument)
        instrument = 1;
    double timeout = kDefaultTimeoutSeconds;
    if (const char* t = env("TINTRACK_ARGYLL_TIMEOUT")) {
        const double v = std::strtod(t, nullptr);
        if (v > 0.0 && v <= 3600.0)
            timeout = v;
    }

    std::unique_lock lock(s.mutex);
    s.program = program;
    s.args = {"-s", "-c", std::to_string(instrument)};
    s.instrument = instrument;
    s.timeout_seconds = timeout;
    s.phase = Phase::Starting;
    s.end_message.clear();
    s.instruction.clear();
    s.instruction_shown = false;
    s.readings = 0;
    s.answer.clear();
    s.thread = std::thread(run_session, std::ref(s));
    // The session thread ends the wait itself at the timeout; the margin only guards against a
    // process that will not die.
    const auto limit = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(timeout + 10.0));
    s.changed.wait_until(lock, limit, [&] { return s.phase != Phase::Starting || g_connect_stop.load(); });
    const Phase reached = s.phase;
    const std::string message = s.end_message.empty() ? std::string("No answer from spotread") : s.end_message;
    lock.unlock();
    if (reached == Phase::Starting && g_connect_stop.load()) {
        end_session(s);  // spotread goes with the session
        return connect_stopped();
    }
    if (reached != Phase::Ready && reached != Phase::Instruction) {
        end_session(s);
        return connect_failed(message);
    }
    last_noticed().clear();
    std::snprintf(spectro.description, sizeof spectro.description, "ArgyllCMS instrument %d (%s)%s", instrument,
                  program.c_str(), reached == Phase::Instruction ? ", calibrate before measuring" : "");
    return 0;
}

void TT_CDECL argyll_disconnect()
{
    end_session(session());
}

int TT_CDECL argyll_measure()
{
    Session& s = session();
    std::lock_guard lock(s.mutex);
    switch (s.phase) {
    case Phase::Ready:
        if (!send(s, " ")) {
            set_message("spotread does not take keys any more");
            return kErrorLost;
        }
        s.phase = Phase::Reading;
        return 0;
    case Phase::Instruction:
        set_message("The instrument needs a calibration: calibrate it first");
        return kErrorReading;
    case Phase::Reading:
    case Phase::Calibrating:
        set_message("The instrument is busy");
        return kErrorBusy;
    default:
        set_message("Instrument not connected");
        return kErrorNotConnected;
    }
}

int TT_CDECL argyll_calibrate(double)
{
    Session& s = session();
    std::lock_guard lock(s.mutex);
    switch (s.phase) {
    case Phase::Instruction:
        if (!s.instruction_shown) {
            // First the operator reads what to do; confirming calls again.
            s.instruction_shown = true;
            set_prompt(s.instruction);
            return TT_CALIBRATION_CONFIRM;
        }
        if (!send(s, " "))
            break;
        s.phase = Phase::Calibrating;
        s.calibration_reported = false;
        set_prompt(s.instruction + ". Calibrating: keep the instrument in place");
        s.step_returned = Clock::now();
        return TT_CALIBRATION_WAIT;
    case Phase::Ready:
        if (!send(s, "k"))
            break;
        s.phase = Phase::Calibrating;
        s.calibration_reported = false;
        set_prompt("Calibrating the instrument: wait for its instructions");
        s.step_returned = Clock::now();
        return TT_CALIBRATION_WAIT;
    case Phase::Reading:
    case Phase::Calibrating:
        set_message("The instrument is busy");
        return TT_CALIBRATION_FAILED;
    default:
        set_message("Instrument not connected");
        return TT_CALIBRATION_FAILED;
    }
    set_message("spotread does not take keys any more");
    return TT_CALIBRATION_FAILED;
}

// The instrument measures as spotread sets it up; other conditions are answered with its own.
void TT_CDECL argyll_set_mode(int spectrum_type)
{
    if (spectrum_type != spectro.mode)
        raise(TT_EVENT_SETTINGS, 0);
}

void TT_CDECL argyll_set_geometry(int geometry)
{
    if (geometry != spectro.geometry)
        raise(TT_EVENT_SETTINGS, 0);
}

void TT_CDECL argyll_set_filter(int filter, int)
{
    if (filter != spectro.filter)
        raise(TT_EVENT_SETTINGS, 0);
}

__attribute__((constructor)) void argyll_load()
{
    spectro.connection_kind = 7;  // neither serial nor network: the program passes "undefined"
    spectro.display_name = "ArgyllCMS instrument";
    std::snprintf(spectro.description, sizeof spectro.description, "ArgyllCMS instrument");
    spectro.async_report = 1;
    spectro.connect = argyll_connect;
    spectro.disconnect = argyll_disconnect;
    spectro.measure = argyll_measure;
    spectro.calibrate = argyll_calibrate;
    spectro.set_mode = argyll_set_mode;
    spectro.set_geometry = argyll_set_geometry;
    spectro.set_filter = argyll_set_filter;
    set_prompt("");
    spectro.modes[TT_SPECTRUM_REFLECTANCE] = 1;
    spectro.mode = TT_SPECTRUM_REFLECTANCE;
    spectro.geometries[TT_GEOMETRY_TEXT] = 1;
    spectro.geometry = TT_GEOMETRY_TEXT;
    spectro.geometry_text = kGeometryText;
    spectro.filters[TT_FILTER_NONE] = 1;
    spectro.filter = TT_FILTER_NONE;
    spectro.aperture_count = 0;
}

} // namespace

extern "C" TT_DRIVER_EXPORT void TT_CDECL connect_stop(int stop)
{
    request_connect_stop(stop != 0);
}
