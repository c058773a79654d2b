// Scoped guards for the process-wide state tests change: each puts the defaults in place when it
// is made and again when it goes, so a failed assertion never leaks a setting into the next test.
#pragma once

#include "app/core_start.h"
#include "base/settings.h"
#include "colour/colour_selections.h"

// Default settings for the guard's lifetime.
class ScopedSettings {
public:
    ScopedSettings() { settings() = Settings{}; }
    ~ScopedSettings() { settings() = Settings{}; }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;
};

// Default settings and colour selections; with `start`, the core started on the illuminant files
// shipped beside the test programs. Everything is freed and reset when the guard goes.
class ScopedColourState {
public:
    explicit ScopedColourState(bool start = false)
    {
        core_stop();
        if (start)
            core_start({.illuminant_folder = TINTRACK_BIN_DIR});
    }
    ~ScopedColourState() { core_stop(); }
    ScopedColourState(const ScopedColourState&) = delete;
    ScopedColourState& operator=(const ScopedColourState&) = delete;

private:
    ScopedSettings settings_;  // made first, so the core starts on default settings
};
