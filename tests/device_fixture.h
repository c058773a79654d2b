// Test helpers for the instrument code: the log and the host recorded, environment variables
// for the simulated instrument set for a scope, and recording stand-ins for the panel observer,
// the calibration dialogs and the readings. Driver files are made from the simulator's bytes.
#pragma once

#include "process_state.h"

#include "base/host_services.h"
#include "base/log.h"
#include "base/recording_host.h"
#include "device/device_dialogs.h"
#include "device/device_panel.h"
#include "device/driver_signature.h"
#include "device/reading_sink.h"
#include "measure/measurement.h"
#include "process_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

inline std::string simulator_path()
{
    return std::string(TINTRACK_BIN_DIR) + "/simulator.drv";
}

// Every log line while it lives, safe to read while other threads log.
class LogCapture {
public:
    LogCapture()
    {
        log_set_sink([this](std::string_view text) {
            std::lock_guard lock(mutex_);
            text_ += text;
        });
    }
    ~LogCapture() { log_set_sink({}); }
    std::string text() const
    {
        std::lock_guard lock(mutex_);
        return text_;
    }
    bool contains(std::string_view part) const { return text().find(part) != std::string::npos; }
    int count(std::string_view part) const
    {
        const std::string t = text();
        int n = 0;
        for (size_t at = t.find(part); at != std::string::npos; at = t.find(part, at + 1))
            ++n;
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

// Environment variables set for a scope and removed after it.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> vars)
    {
        for (const auto& [name, value] : vars)
            set(name, value);
    }
    ~ScopedEnv()
    {
        for (const std::string& name : names_)
            unsetenv(name.c_str());
    }
    void set(const char* name, const char* value)
    {
        setenv(name, value, 1);
        names_.emplace_back(name);
    }

private:
    std::vector<std::string> names_;
};

// Runs the posted tasks until `done` holds or the time is up.
inline bool wait_until(RecordingHost& host, const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        host.run_posted();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class RecordingObserver : public DevicePanelObserver {
public:
    void on_control_changed(DeviceControl control, const ControlState& state) override
    {
        changes.emplace_back(control, state);
    }
    int count(DeviceControl control) const
    {
        int n = 0;
        for (const auto& c : changes)
            n += c.first == control;
        return n;
    }
    std::vector<std::pair<DeviceControl, ControlState>> changes;
};

class RecordingDialogs : public DeviceDialogs {
public:
    void info_box_open(std::string_view text, std::string_view title) override
    {
        events.push_back("open " + std::string(text) + " | " + std::string(title));
    }
    void info_box_close() override { events.push_back("close"); }
    bool input_text(std::string_view caption, std::string_view prompt, std::string& value) override
    {
        events.push_back("input " + std::string(caption) + " | " + std::string(prompt));
        if (answers.empty())
            return false;
        value = answers.front();
        answers.pop_front();
        return true;
    }
    std::vector<std::string> events;
    std::deque<std::string> answers;  // none left: the operator cancels
};

// Keeps a copy of every reading and memory record; answers with scripted follow-ups.
class RecordingSink : public ReadingSink {
public:
    NextReading on_result(const Measurement& result) override
    {
        results.push_back(copy(result));
        if (follow_ups.empty())
            return NextReading::None;
        const NextReading next = follow_ups.front();
        follow_ups.pop_front();
        return next;
    }
    void on_memory_record(const Measurement& record) override { records.push_back(copy(record)); }

    static MeasurementPtr copy(const Measurement& m)
    {
        MeasurementPtr c = measurement_copy(m);
        for (int i = 0; i < m.spectrum_count(); ++i)
            spectrum_add(*c, -1, m.spectra[i]);
        return c;
    }
    std::vector<MeasurementPtr> results;
    std::vector<MeasurementPtr> records;
    std::deque<NextReading> follow_ups;
};

inline std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Renames a symbol in a file's string tables: every zero-terminated `name` that is a whole string
// or the tail of one after a '.' (the linker shares tails, as in "__odr_asan.spectro").
inline int rename_symbol(std::string& image, const std::string& name, const std::string& renamed)
{
    const std::string from = name + std::string(1, '\0');
    int n = 0;
    for (size_t at = image.find(from, 1); at != std::string::npos; at = image.find(from, at + 1)) {
        if (image[at - 1] != '\0' && image[at - 1] != '.')
            continue;
        image.replace(at, name.size(), renamed);
        ++n;
    }
    return n;
}

inline bool sign_bytes(std::string& image, const DriverSecretKey& key)
{
    return signature_sign_image(std::span<uint8_t>(reinterpret_cast<uint8_t*>(image.data()), image.size()), key);
}
