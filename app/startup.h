// The program's start and exit without the window system: single instance, crash handler,
// folders, log, the files the program reads at start, settings and their dump; and, at exit,
// saving the settings and the main window's placement.
#pragma once

#include "app/single_instance.h"

#include <optional>
#include <string>
#include <thread>

class HostServices;
struct WindowPlacement;

// What start-up determined; lives for the whole run.
struct StartupState {
    InstanceLock instance;         // held when this is the first running copy
    std::thread::id ui_thread;     // the user-interface thread
    std::string program_folder;
    std::string data_folder;
    std::string language_file;     // "default.lng" chosen for this run
    std::string value_set_file;    // "default.val" chosen for this run
};

struct StartupOptions {
    bool install_crash_handler = true;  // tests that run in-process leave the handler out
};

// Runs the start-up steps in their order, asking `h` when another copy is running. Returns an
// exit code when the program must end at once (a refused second copy: 0); nothing otherwise.
std::optional<int> startup_begin(StartupState& state, HostServices& h, StartupOptions options = {});

// Saves the spectrum graph's palette, the settings, then the window placement "Main Place" (the
// order matters: the placement is the last thing written at exit). The store logs each failure with its reason.
void startup_save_settings(const WindowPlacement& placement);

// The exit steps after the message loop: closes the log and releases the instance lock.
void startup_end(StartupState& state);

// "<data folder>/<name>" when that file exists, else "<program folder>/<name>".
std::string startup_data_file(const StartupState& state, const char* name);
