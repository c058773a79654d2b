// The simulated instrument: a d/8 sphere spectrophotometer that measures with the specular
// component included and excluded at once (SPIN and SPEX, geometry "All") from 400 to 700 nm by
// 10 nm, with UV filters (none, 400 nm and 420 nm cut-off), three apertures, a calibration on a
// white tile and a black trap, instrument memory, and readings of built-in specimens with small
// measurement noise from a seeded generator. It lets the whole measuring path run on any machine.
// Its calibration asks for each reference and measures it only once the operator has confirmed
// that it is in place. Its texts are in the program's language: Russian, or English when the
// program states "en" in TINTRACK_LANGUAGE (the description at load, the rest when shown).
//
// Environment (read when the driver loads, connects or measures) for the paths a real
// instrument takes only when something goes wrong:
//   TT_SIM_CONNECTION=serial|network|other  connection kind (at load; default serial)
//   TT_SIM_ASYNC=1                report readings from the instrument's own thread (at connect)
//   TT_SIM_DELAY_MS=n             time an asynchronous reading or calibration step takes (default 20)
//   TT_SIM_CONNECT_FAILURES=n     the first n tries to connect after loading fail
//   TT_SIM_CONNECT_DELAY_MS=n     each try to connect takes n ms
//   TT_SIM_CONNECT_HOLD=file      each try to connect lasts while that file exists (at most 60 s):
//                                 an instrument that takes as long as a test wants
//   TT_SIM_NOTICE=text            a notice for the operator after connecting
//   TT_SIM_SEED=n                 seed of the measurement noise (at connect; default 1)
//   TT_SIM_SPECIMEN=n             specimen under the port (at connect; 0..5, default 1, the red tile)
//   TT_SIM_READING_ERROR=code:text  every reading fails with that code and message
//   TT_SIM_LOSE_AFTER=n           the connection is lost after the n-th reading since connecting
//   TT_SIM_SWITCH_APERTURE=n      the operator has fitted the aperture n (tenths of a mm) before a reading
//   TT_SIM_SPECTRA=n              a result with n spectra (more than fit a record, for the host's checks)
//   TT_SIM_GRID=first:last:step   a result on that grid (step 0, more than 1024 points ...)
//   TT_SIM_BAD_VALUE=nan|inf      a result with such a value
//   TT_SIM_CALIBRATION=ask|fail   begin with a number input (ask), or fail at the black trap (fail)
//   TT_SIM_MEMORY_ERROR=1         reading the instrument memory fails
#include "base/signal_stack.h"
#include "device/driver_api.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <unistd.h>

TT_DRIVER_SIGNATURE_SLOT;
extern "C" {
TT_DRIVER_EXPORT struct Spectro spectro;
}

namespace {

constexpr int kFirst = 400, kLast = 700, kStep = 10;
constexpr int kPoints = (kLast - kFirst) / kStep + 1;
constexpr int kMemoryCapacity = 10;
constexpr const char* kGeometryText = "d/8";

// ---- texts -----------------------------------------------------------------------------------

// A text for the operator: written here in UTF-8, held in code page 1251 as the driver interface
// carries it. Only ASCII and Cyrillic letters convert; anything else fails the build.
template <size_t N>
struct OperatorText {
    char text[N] = {};
    consteval OperatorText(const char8_t (&utf8)[N])
    {
        size_t out = 0;
        for (size_t i = 0; i + 1 < N;) {
            const unsigned lead = utf8[i];
            if (lead < 0x80) {
                text[out++] = static_cast<char>(lead);
                ++i;
                continue;
            }
            if ((lead & 0xE0) != 0xC0 || i + 2 >= N)
                throw "not a Cyrillic letter";
            const unsigned code = ((lead & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            if (code >= 0x410 && code <= 0x44F)
                text[out++] = static_cast<char>(0xC0 + (code - 0x410));
            else if (code == 0x401)
                text[out++] = static_cast<char>(0xA8);  // Ё
            else if (code == 0x451)
                text[out++] = static_cast<char>(0xB8);  // ё
            else
                throw "not a Cyrillic letter";
            i += 2;
        }
    }
};

// Whether the program speaks English (TT_LANGUAGE_VARIABLE "en"); else the texts are Russian.
bool english()
{
    const char* v = std::getenv(TT_LANGUAGE_VARIABLE);
    return v && std::strcmp(v, "en") == 0;
}

// A text for the operator in Russian and English, picked by the program's language.
template <size_t R, size_t E>
struct Phrase {
    OperatorText<R> ru;
    OperatorText<E> en;
    consteval Phrase(const char8_t (&russian)[R], const char8_t (&english)[E]) : ru(russian), en(english) {}
    const char* text() const { return english() ? en.text : ru.text; }
};

constexpr Phrase kDescription{u8"Tintrack SIM-1, сферический спектрофотометр d/8 (имитация), S/N SIM-000042",
                              u8"Tintrack SIM-1, d/8 sphere spectrophotometer (simulated), S/N SIM-000042"};
constexpr Phrase kBusy{u8"Прибор занят", u8"The instrument is busy"};
constexpr Phrase kNotConnected{u8"Прибор не подключён", u8"The instrument is not connected"};
constexpr Phrase kNoAnswer{u8"Прибор не отвечает", u8"The instrument does not answer"};
constexpr Phrase kReadingFailed{u8"Измерение не удалось", u8"The measurement failed"};
constexpr Phrase kAskTileValue{u8"Коэффициент отражения белой плитки на 560 нм, %",
                               u8"Reflectance of the white tile at 560 nm, %"};
constexpr Phrase kTileValueRange{u8"Значение белой плитки должно быть от 50 до 100 %",
                                 u8"The white tile value must be from 50 to 100 %"};
constexpr Phrase kPlaceTile{u8"Установите белую плитку на измерительное отверстие",
                            u8"Place the white tile on the measuring port"};
constexpr Phrase kMeasuringTile{u8"Измерение белой плитки", u8"Measuring the white tile"};
constexpr Phrase kPlaceTrap{u8"Белая плитка измерена. Установите чёрную ловушку",
                            u8"The white tile is measured. Place the black trap"};
constexpr Phrase kMeasuringTrap{u8"Измерение чёрной ловушки", u8"Measuring the black trap"};
constexpr Phrase kTrapTooHigh{u8"Слишком большой отсчёт чёрной ловушки: ловушка на месте?",
                              u8"The black trap reads too high: is the trap in place?"};
constexpr Phrase kMemoryReadError{u8"Ошибка чтения памяти прибора", u8"The instrument memory cannot be read"};
constexpr Phrase kMemoryFull{u8"Память прибора заполнена", u8"The instrument memory is full"};
constexpr Phrase kNotOnGrid{u8"Измерение не на сетке длин волн прибора",
                            u8"The measurement is not on the instrument's wavelength grid"};
constexpr Phrase kWithoutSpectra{u8"Измерение без спектров", u8"The measurement has no spectra"};

// ---- specimens -------------------------------------------------------------------------------

struct Specimen {
    const char16_t* name;
    double gloss;                  // specular reflectance of the surface, removed in SPEX
    double (*reflectance)(double lambda, int filter);
};

double logistic(double x)
{
    return 1.0 / (1.0 + std::exp(-x));
}

double gauss(double lambda, double centre, double width)
{
    const double t = (lambda - centre) / width;
    return std::exp(-t * t);
}

// Part of the UV excitation a filter lets through: none of it with the 420 nm cut-off.
double uv_share(int filter)
{
    switch (filter) {
    case TT_FILTER_400_EXCLUDED: return 0.15;
    case TT_FILTER_420_EXCLUDED: return 0.0;
    default: return 1.0;
    }
}

constexpr Specimen kSpecimens[] = {
    {u"White tile", 0.040, [](double l, int) { return 0.80 + 0.08 * (1.0 - std::exp(-(l - 400.0) / 30.0)); }},
    {u"Red tile", 0.042, [](double l, int) { return 0.05 + 0.78 * logistic((l - 600.0) / 12.0); }},
    {u"Green tile", 0.041, [](double l, int) { return 0.06 + 0.42 * gauss(l, 525.0, 40.0) + 0.04 * logistic((l - 680.0) / 10.0); }},
    {u"Blue tile", 0.043, [](double l, int) { return 0.05 + 0.52 * gauss(l, 455.0, 35.0) + 0.06 * logistic((l - 690.0) / 8.0); }},
    {u"Grey tile", 0.039, [](double l, int) { return 0.31 - 0.00008 * (l - 550.0); }},
    {u"Brightened paper", 0.012,
     [](double l, int filter) {
         const double base = 0.90 - 0.16 * std::exp(-(l - 400.0) / 25.0);
         return base + 0.24 * uv_share(filter) * gauss(l, 440.0, 22.0);
     }},
};
constexpr int kSpecimenCount = static_cast<int>(std::size(kSpecimens));

// ---- state -----------------------------------------------------------------------------------

struct MemoryRecord {
    int32_t kind;
    char16_t name[TT_NAME_CAPACITY];
    double spin[kPoints];
    double spex[kPoints];
};

// The calibration: each reference is asked for (the program confirms), then measured on the
// instrument's own time.
enum class Calibration { Idle, AskedNumber, TileAsked, MeasuringTile, TrapAsked, MeasuringTrap };

struct State {
    std::mutex mutex;                 // the state below, shared with the instrument's thread
    bool connected = false;
    bool lost = false;
    int connect_tries = 0;
    int readings = 0;                 // since connecting
    int specimen = 1;
    uint64_t noise = 1;               // generator state
    Calibration calibration = Calibration::Idle;
    double tile_value = 0.0;
    MemoryRecord memory[kMemoryCapacity];
    int memory_count = 0;
    SpectrumRecord* spectra[TT_MAX_SPECTRA] = {};  // the result's records, made as needed
    std::thread worker;               // an asynchronous reading or calibration step
    std::atomic<bool> worker_busy{false};

    // Unloading: the program has disconnected, but a step may still be on its way.
    ~State()
    {
        if (worker.joinable())
            worker.join();
        for (SpectrumRecord* r : spectra)
            std::free(r);
    }
};

State& state()
{
    static State s;
    return s;
}

const char* env(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

int env_int(const char* name, int fallback)
{
    const char* v = env(name);
    return v ? std::atoi(v) : fallback;
}

void log_line(const char* format, const char* text = "", int number = 0)
{
    if (spectro.log)
        spectro.log(format, text, number);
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

// The program may still be reading the previous prompt: a new text, never a changed one.
void set_prompt(const char* text)
{
    __atomic_store_n(&spectro.prompt, text, __ATOMIC_RELEASE);
}

void copy_name(char16_t (&dst)[TT_NAME_CAPACITY], const char16_t* src)
{
    size_t n = 0;
    while (src[n] && n + 1 < TT_NAME_CAPACITY) {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = 0;
}

// splitmix64, then Box-Muller: normally distributed noise that repeats for a seed.
double next_uniform(State& s)
{
    uint64_t z = (s.noise += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;
}

double next_normal(State& s)
{
    const double u = next_uniform(s), v = next_uniform(s);
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

// Whether the worker is still measuring, asked under the state's lock: a worker that has raised
// its last event clears the flag before it lets go of the lock, so the program's prompt answer to
// that event (a confirmation, the next reading) never finds the instrument busy.
bool worker_still_busy(State& s)
{
    std::lock_guard lock(s.mutex);
    return s.worker_busy;
}

void join_worker(State& s)
{
    if (s.worker.joinable())
        s.worker.join();
    s.worker_busy = false;
}

// ---- the result ------------------------------------------------------------------------------

SpectrumRecord* result_record(State& s, int i)
{
    if (!s.spectra[i])
        s.spectra[i] = static_cast<SpectrumRecord*>(std::calloc(1, sizeof(SpectrumRecord)));
    return s.spectra[i];
}

void fill_record(SpectrumRecord& r, const char16_t* name, int geometry, const double* values)
{
    std::memset(&r, 0, sizeof r);
    r.header.kind = static_cast<decltype(r.header.kind)>(TT_KIND_SPECTRUM);
    copy_name(r.header.name, name);
    r.header.owner = &spectro.result;
    r.header.created = static_cast<int32_t>(std::time(nullptr));
    r.point_count = kPoints;
    r.spectrum_type = TT_SPECTRUM_REFLECTANCE;
    r.geometry = geometry;
    std::snprintf(r.geometry_text, sizeof r.geometry_text, "%s", kGeometryText);
    r.filter = spectro.filter;
    r.filter_position = spectro.filter_position;
    r.aperture = spectro.aperture;
    r.temperature = 23.0;
    r.humidity = 45.0;
    std::copy(values, values + kPoints, r.values);
}

void fill_result_header(const char16_t* name, int32_t kind)
{
    Measurement& m = spectro.result;
    m.header.kind = static_cast<decltype(m.header.kind)>(kind);
    copy_name(m.header.name, name);
    m.header.created = static_cast<int32_t>(std::time(nullptr));
    copy_name(m.manufacturer, u"Tintrack");
    copy_name(m.model, u"SIM-1 sphere simulator");
    std::snprintf(m.serial_number, sizeof m.serial_number, "SIM-000042");
    std::snprintf(m.reference_serial_number, sizeof m.reference_serial_number, "WT-7731");
    std::snprintf(m.software_version, sizeof m.software_version, "1.0");
    m.first_wavelength = kFirst;
    m.last_wavelength = kLast;
    m.step = kStep;
}

// Applies the fault variables to a filled result.
void apply_result_faults(State& s)
{
    Measurement& m = spectro.result;
    if (const char* grid = env("TT_SIM_GRID")) {
        int first = 0, last = 0, step = 0;
        if (std::sscanf(grid, "%d:%d:%d", &first, &last, &step) == 3) {
            m.first_wavelength = first;
            m.last_wavelength = last;
            m.step = step;
        }
    }
    if (const char* bad = env("TT_SIM_BAD_VALUE"))
        m.spectra[0]->values[3] = std::strcmp(bad, "inf") == 0 ? HUGE_VAL : std::nan("");
    const int wanted = env_int("TT_SIM_SPECTRA", 0);
    if (wanted > m.spectrum_count) {
        // The record has room for 64; the count may claim more, as a broken driver's would.
        for (int i = m.spectrum_count; i < std::min(wanted, int{TT_MAX_SPECTRA}); ++i) {
            SpectrumRecord* r = result_record(s, i);
            std::memcpy(r, m.spectra[i % 2], sizeof *r);
            m.spectra[i] = r;
        }
        m.spectrum_count = wanted;
    }
}

// One reading of the specimen under the port into the result.
void take_reading(State& s)
{
    const Specimen& sp = kSpecimens[s.specimen];
    const double sigma = 0.0008 * std::sqrt(80.0 / std::max(spectro.aperture, 10));
    const double offset = 0.3 * sigma * next_normal(s);  // the whole reading drifts a little
    double spin[kPoints], spex[kPoints];
    for (int i = 0; i < kPoints; ++i) {
        const double lambda = kFirst + i * kStep;
        const double v = sp.reflectance(lambda, spectro.filter) + offset + sigma * next_normal(s);
        spin[i] = std::max(v, 0.0);
        spex[i] = std::max(v - sp.gloss, 0.0);
    }
    fill_result_header(sp.name, TT_KIND_SAMPLE);
    Measurement& m = spectro.result;
    m.spectrum_count = 0;
    if (spectro.geometry != TT_GEOMETRY_SPEX) {
        fill_record(*result_record(s, m.spectrum_count), u"SPIN", TT_GEOMETRY_SPIN, spin);
        m.spectra[m.spectrum_count] = s.spectra[m.spectrum_count];
        ++m.spectrum_count;
    }
    if (spectro.geometry != TT_GEOMETRY_SPIN) {
        fill_record(*result_record(s, m.spectrum_count), u"SPEX", TT_GEOMETRY_SPEX, spex);
        m.spectra[m.spectrum_count] = s.spectra[m.spectrum_count];
        ++m.spectrum_count;
    }
    apply_result_faults(s);
}

// The reading itself; returns the reading event's value. With the state locked.
int read_once(State& s)
{
    if (!s.connected || s.lost) {
        set_message(kNotConnected.text());
        return -3;
    }
    if (const int aperture = env_int("TT_SIM_SWITCH_APERTURE", 0);
        aperture > 0 && aperture != spectro.aperture) {
        spectro.aperture = aperture;  // the operator fitted another aperture plate
        raise(TT_EVENT_SETTINGS, 0);
    }
    if (const char* error = env("TT_SIM_READING_ERROR")) {
        const char* colon = std::strchr(error, ':');
        set_message(colon ? colon + 1 : kReadingFailed.text());
        const int code = std::atoi(error);
        return code < 0 ? code : -1;
    }
    take_reading(s);
    ++s.readings;
    return 0;
}

// After a reading: the cable comes loose when the environment says so.
void maybe_lose_connection(State& s)
{
    const int lose_after = env_int("TT_SIM_LOSE_AFTER", 0);
    if (lose_after > 0 && s.readings == lose_after && !s.lost) {
        s.lost = true;
        set_message(kNoAnswer.text());
        raise(TT_EVENT_CONNECTION_LOST, 0);
    }
}

void sleep_ms(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- entry points ----------------------------------------------------------------------------

int TT_CDECL sim_connect(const char* port, int baud_rate)
{
    State& s = state();
    log_line("sim: Connecting on '%s' at %d baud\n", port ? port : "", baud_rate);
    sleep_ms(env_int("TT_SIM_CONNECT_DELAY_MS", 0));
    if (const char* hold = env("TT_SIM_CONNECT_HOLD"))
        for (int waited = 0; waited < 60000 && access(hold, F_OK) == 0; waited += 10)
            sleep_ms(10);
    std::lock_guard lock(s.mutex);
    if (++s.connect_tries <= env_int("TT_SIM_CONNECT_FAILURES", 0)) {
        set_message(kNoAnswer.text());
        return -1;
    }
    s.connected = true;
    s.lost = false;
    s.readings = 0;
    s.noise = static_cast<uint64_t>(env_int("TT_SIM_SEED", 1));
    s.specimen = std::clamp(env_int("TT_SIM_SPECIMEN", 1), 0, kSpecimenCount - 1);
    spectro.async_report = env_int("TT_SIM_ASYNC", 0) != 0;
    if (const char* notice = env("TT_SIM_NOTICE")) {
        set_message(notice);
        raise(TT_EVENT_NOTICE, 0);
    }
    return 0;
}

void TT_CDECL sim_disconnect()
{
    State& s = state();
    join_worker(s);
    std::lock_guard lock(s.mutex);
    s.connected = false;
    s.calibration = Calibration::Idle;
}

int TT_CDECL sim_measure()
{
    State& s = state();
    if (!spectro.async_report) {
        std::lock_guard lock(s.mutex);
        const int result = read_once(s);
        if (result >= 0)
            maybe_lose_connection(s);
        return result;
    }
    if (worker_still_busy(s)) {
        set_message(kBusy.text());
        return -2;
    }
    join_worker(s);
    s.worker_busy = true;
    s.worker = std::thread([&s] {
        SignalStack signal_stack;
        sleep_ms(env_int("TT_SIM_DELAY_MS", 20));
        std::lock_guard lock(s.mutex);
        const int result = read_once(s);
        raise(TT_EVENT_READING, result);
        if (result >= 0)
            maybe_lose_connection(s);
        s.worker_busy = false;
    });
    return 0;
}

// A reference measured on the instrument's own time, once the operator has confirmed it is in
// place: the white tile, then the black trap is asked for; the black trap, then the calibration
// is done (or fails, with TT_SIM_CALIBRATION=fail).
void reference_measured(State& s)
{
    SignalStack signal_stack;
    sleep_ms(env_int("TT_SIM_DELAY_MS", 20));
    std::lock_guard lock(s.mutex);
    if (s.calibration == Calibration::MeasuringTile) {
        set_message(kMeasuringTile.text());
        raise(TT_EVENT_PROGRESS, 50);
        s.calibration = Calibration::TrapAsked;
        set_prompt(kPlaceTrap.text());
        raise(TT_EVENT_CALIBRATION, TT_CALIBRATION_CONFIRM);
    } else if (s.calibration == Calibration::MeasuringTrap) {
        set_message(kMeasuringTrap.text());
        raise(TT_EVENT_PROGRESS, 100);
        s.calibration = Calibration::Idle;
        set_prompt("");
        const char* mode = env("TT_SIM_CALIBRATION");
        if (mode && std::strcmp(mode, "fail") == 0) {
            set_message(kTrapTooHigh.text());
            raise(TT_EVENT_CALIBRATION, TT_CALIBRATION_FAILED);
        } else {
            raise(TT_EVENT_CALIBRATION, TT_CALIBRATION_DONE);
        }
    }
    s.worker_busy = false;  // also when disconnected meanwhile
}

// With the state locked: the operator has confirmed the reference; it is measured now.
int start_measuring(State& s, Calibration measuring, const char* prompt)
{
    s.calibration = measuring;
    set_prompt(prompt);
    s.worker_busy = true;
    s.worker = std::thread(reference_measured, std::ref(s));
    return TT_CALIBRATION_WAIT;
}

int TT_CDECL sim_calibrate(double value)
{
    State& s = state();
    if (worker_still_busy(s)) {
        set_message(kBusy.text());
        return TT_CALIBRATION_FAILED;
    }
    join_worker(s);
    std::lock_guard lock(s.mutex);
    const char* mode = env("TT_SIM_CALIBRATION");
    switch (s.calibration) {
    case Calibration::Idle:
        if (mode && std::strcmp(mode, "ask") == 0) {
            s.calibration = Calibration::AskedNumber;
            set_prompt(kAskTileValue.text());
            return TT_CALIBRATION_ASK_NUMBER;
        }
        s.calibration = Calibration::TileAsked;
        set_prompt(kPlaceTile.text());
        return TT_CALIBRATION_CONFIRM;
    case Calibration::AskedNumber:
        if (!(value >= 50.0 && value <= 100.0)) {
            s.calibration = Calibration::Idle;
            set_message(kTileValueRange.text());
            return TT_CALIBRATION_FAILED;
        }
        s.tile_value = value;
        s.calibration = Calibration::TileAsked;
        set_prompt(kPlaceTile.text());
        return TT_CALIBRATION_CONFIRM;
    case Calibration::TileAsked:
        return start_measuring(s, Calibration::MeasuringTile, kMeasuringTile.text());
    case Calibration::TrapAsked:
        return start_measuring(s, Calibration::MeasuringTrap, kMeasuringTrap.text());
    case Calibration::MeasuringTile:
    case Calibration::MeasuringTrap:
        return TT_CALIBRATION_WAIT;
    }
    return TT_CALIBRATION_FAILED;
}

// Settings the instrument cannot take are answered with the ones it keeps.
void TT_CDECL sim_set_mode(int spectrum_type)
{
    if (spectrum_type != TT_SPECTRUM_REFLECTANCE)
        raise(TT_EVENT_SETTINGS, 0);
}

void TT_CDECL sim_set_geometry(int geometry)
{
    if (geometry >= 0 && geometry < 5 && spectro.geometries[geometry])
        spectro.geometry = geometry;
    else
        raise(TT_EVENT_SETTINGS, 0);
}

void TT_CDECL sim_set_aperture(int aperture)
{
    int32_t* const end = spectro.apertures + spectro.aperture_count;
    if (std::find(std::begin(spectro.apertures), end, aperture) != end)
        spectro.aperture = aperture;
    else
        raise(TT_EVENT_SETTINGS, 0);
}

void TT_CDECL sim_set_filter(int filter, int filter_position)
{
    if (filter >= 0 && filter < 15 && spectro.filters[filter]) {
        spectro.filter = filter;
        spectro.filter_position = filter_position;
    } else {
        raise(TT_EVENT_SETTINGS, 0);
    }
}

// The operator places the next specimen; returns its number.
int TT_CDECL sim_next_specimen()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.specimen = (s.specimen + 1) % kSpecimenCount;
    return s.specimen;
}

// Sends every record of the instrument memory; returns how many.
int TT_CDECL sim_read_memory()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (env("TT_SIM_MEMORY_ERROR")) {
        set_message(kMemoryReadError.text());
        raise(TT_EVENT_MEMORY_RECORD, -1);
        return -1;
    }
    for (int i = 0; i < s.memory_count; ++i) {
        const MemoryRecord& r = s.memory[i];
        fill_result_header(r.name, r.kind);
        Measurement& m = spectro.result;
        fill_record(*result_record(s, 0), u"SPIN", TT_GEOMETRY_SPIN, r.spin);
        fill_record(*result_record(s, 1), u"SPEX", TT_GEOMETRY_SPEX, r.spex);
        m.spectra[0] = s.spectra[0];
        m.spectra[1] = s.spectra[1];
        m.spectrum_count = 2;
        raise(TT_EVENT_MEMORY_RECORD, i);
    }
    return s.memory_count;
}

// Values of a spectrum of `m` with the geometry, or of its first spectrum.
const SpectrumRecord* spectrum_with_geometry(const Measurement& m, int geometry)
{
    const int n = std::clamp(m.spectrum_count, 0, int{TT_MAX_SPECTRA});
    for (int i = 0; i < n; ++i)
        if (m.spectra[i] && m.spectra[i]->geometry == geometry)
            return m.spectra[i];
    return n > 0 ? m.spectra[0] : nullptr;
}

int TT_CDECL sim_upload(Measurement* m)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!m)
        return -1;
    if (s.memory_count == kMemoryCapacity) {
        set_message(kMemoryFull.text());
        return -1;
    }
    if (m->first_wavelength != kFirst || m->last_wavelength != kLast || m->step != kStep) {
        set_message(kNotOnGrid.text());
        return -1;
    }
    const SpectrumRecord* spin = spectrum_with_geometry(*m, TT_GEOMETRY_SPIN);
    const SpectrumRecord* spex = spectrum_with_geometry(*m, TT_GEOMETRY_SPEX);
    if (!spin || !spex) {
        set_message(kWithoutSpectra.text());
        return -1;
    }
    MemoryRecord& r = s.memory[s.memory_count++];
    r.kind = static_cast<int32_t>(m->header.kind) == TT_KIND_STANDARD ? TT_KIND_STANDARD : TT_KIND_SAMPLE;
    copy_name(r.name, m->header.name);
    std::copy(spin->values, spin->values + kPoints, r.spin);
    std::copy(spex->values, spex->values + kPoints, r.spex);
    return 0;
}

int clear_memory(int32_t kind)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    int kept = 0;
    for (int i = 0; i < s.memory_count; ++i)
        if (s.memory[i].kind != kind)
            s.memory[kept++] = s.memory[i];
    s.memory_count = kept;
    return 0;
}

int TT_CDECL sim_clear_standards(int)
{
    return clear_memory(TT_KIND_STANDARD);
}

int TT_CDECL sim_clear_samples(int)
{
    return clear_memory(TT_KIND_SAMPLE);
}

// The memory as it leaves the factory: two standards and a sample measured against the first.
void fill_factory_memory(State& s)
{
    const struct {
        int32_t kind;
        const char16_t* name;
        int specimen;
        double shift;
    } records[] = {
        {TT_KIND_STANDARD, u"Std red RAL 3020", 1, 0.0},
        {TT_KIND_STANDARD, u"Std grey RAL 7035", 4, 0.0},
        {TT_KIND_SAMPLE, u"Batch 17", 1, 0.012},
    };
    for (const auto& rec : records) {
        MemoryRecord& r = s.memory[s.memory_count++];
        r.kind = rec.kind;
        copy_name(r.name, rec.name);
        const Specimen& sp = kSpecimens[rec.specimen];
        for (int i = 0; i < kPoints; ++i) {
            const double v = sp.reflectance(kFirst + i * kStep, TT_FILTER_NONE) + rec.shift;
            r.spin[i] = v;
            r.spex[i] = std::max(v - sp.gloss, 0.0);
        }
    }
}

__attribute__((constructor)) void sim_load()
{
    State& s = state();
    fill_factory_memory(s);
    const char* kind = env("TT_SIM_CONNECTION");
    spectro.connection_kind = !kind || std::strcmp(kind, "serial") == 0 ? TT_CONNECTION_SERIAL
                              : std::strcmp(kind, "network") == 0   ? TT_CONNECTION_NETWORK
                                                                    : 7;
    std::snprintf(spectro.description, sizeof spectro.description, "%s", kDescription.text());
    spectro.display_name = "Tintrack SIM-1 simulator";
    spectro.connect = sim_connect;
    spectro.disconnect = sim_disconnect;
    spectro.measure = sim_measure;
    spectro.calibrate = sim_calibrate;
    spectro.set_mode = sim_set_mode;
    spectro.set_geometry = sim_set_geometry;
    spectro.set_aperture = sim_set_aperture;
    spectro.set_filter = sim_set_filter;
    spectro.aux_op_1 = sim_next_specimen;
    spectro.upload_measurement = sim_upload;
    spectro.clear_standards = sim_clear_standards;
    spectro.aux_op_2 = sim_read_memory;
    spectro.clear_samples = sim_clear_samples;
    set_prompt("");
    spectro.modes[TT_SPECTRUM_REFLECTANCE] = 1;
    spectro.mode = TT_SPECTRUM_REFLECTANCE;
    spectro.geometries[TT_GEOMETRY_SPIN] = 1;
    spectro.geometries[TT_GEOMETRY_SPEX] = 1;
    spectro.geometries[TT_GEOMETRY_ALL] = 1;
    spectro.geometry = TT_GEOMETRY_ALL;
    spectro.geometry_text = kGeometryText;
    spectro.filters[TT_FILTER_NONE] = 1;
    spectro.filters[TT_FILTER_400_EXCLUDED] = 1;
    spectro.filters[TT_FILTER_420_EXCLUDED] = 1;
    spectro.filter = TT_FILTER_NONE;
    const int apertures[] = {40, 80, 150};
    std::copy(std::begin(apertures), std::end(apertures), spectro.apertures);
    spectro.aperture_count = 3;
    spectro.aperture = 80;
    fill_result_header(u"", TT_KIND_SAMPLE);
}

} // namespace
