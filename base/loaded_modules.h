// The loaded modules (the program and its shared libraries) as a snapshot of names and address
// ranges, so that an address can be named where the dynamic loader must not be asked: in a
// signal handler, dladdr() waits for the loader's lock, which a thread inside dlopen() may hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Takes a new snapshot. Whoever loads or unloads a library (a driver) calls it after dlopen() and
// after dlclose(); the crash handler takes the first one when it is installed. Not async-signal-safe.
void loaded_modules_refresh();

// Names the module the loader knows as `loaded_as` (a driver loaded through /proc/self/fd/N) by
// the base name of `path` in the snapshots taken from now on; an empty `path` drops the name.
// Not async-signal-safe.
void loaded_modules_name(std::string_view loaded_as, std::string_view path);

// Copies the base name of the module whose loaded segment holds `address` in the latest snapshot
// ("tintrack", "libc.so.6") into `buf` (cut to fit) and returns it; nullptr when no module holds
// it. Async-signal-safe: no lock, no allocation.
const char* loaded_module_name(uintptr_t address, char* buf, size_t size);
