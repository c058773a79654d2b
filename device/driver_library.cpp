#include "device/driver_library.h"

#include "base/loaded_modules.h"
#include "base/log.h"
#include "device/driver_events.h"
#include "device/driver_trust.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <dlfcn.h>

namespace fs = std::filesystem;

namespace {

// Codes logged with "Can't load" when the loader, not the system, refuses a file.
constexpr int kErrorNotLoadable = ENOEXEC;
constexpr int kErrorNoEntryPoint = 127;  // no such entry point

std::string name_of(const Spectro* d)
{
    if (!d || !d->display_name)
        return {};
    return std::string(d->display_name, strnlen(d->display_name, TT_TEXT_CAPACITY - 1));
}

void close_module(void* module)
{
    dlclose(module);
    loaded_modules_refresh();
}

// Checks and opens the library; `quiet` leaves the log alone (listing and probing). On success
// sets the module and its descriptor.
bool open_driver(const std::string& path, const std::vector<DriverPublicKey>& trusted, DriverLoadStatus& st,
                 bool quiet, void*& module_out, Spectro*& descriptor_out)
{
    const DriverFileCheck check = driver_file_check(path, trusted);
    st.signature = check.signature;
    if (check.system_error != 0) {
        st.fault = DriverLoadFault::CannotOpen;
        st.system_error = check.system_error;
        st.detail = std::strerror(check.system_error);
        if (!quiet)
            log_printf("hw: Can't load '%s', error 0x%08X\n", path.c_str(), static_cast<unsigned>(st.system_error));
        return false;
    }
    if (check.signature.fault != SignatureFault::None) {
        st.fault = DriverLoadFault::BadSignature;
        if (!quiet)
            log_printf("hw: Bad signature\n");
        return false;
    }

    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    loaded_modules_refresh();
    if (!module) {
        const char* why = dlerror();
        st.fault = DriverLoadFault::CannotLoad;
        st.system_error = kErrorNotLoadable;
        st.detail = why ? why : "";
        if (!quiet) {
            log_printf("hw: Can't load '%s', error 0x%08X\n", path.c_str(), static_cast<unsigned>(st.system_error));
            log_printf("hw: %s\n", st.detail.c_str());
        }
        return false;
    }
    const char* missing = nullptr;
    if (!dlsym(module, "signature"))
        missing = "signature";
    auto* descriptor = static_cast<Spectro*>(dlsym(module, "spectro"));
    if (!descriptor)
        missing = "spectro";
    if (missing) {
        close_module(module);
        st.fault = DriverLoadFault::MissingExport;
        st.system_error = kErrorNoEntryPoint;
        st.detail = missing;
        if (!quiet)
            log_printf("hw: Can't load '%s', error 0x%08X\n", path.c_str(), static_cast<unsigned>(st.system_error));
        return false;
    }
    module_out = module;
    descriptor_out = descriptor;
    return true;
}

} // namespace

LoadedDriver::~LoadedDriver()
{
    driver_events_route(descriptor_, nullptr);
    close_module(module_);
}

std::string LoadedDriver::display_name() const
{
    return name_of(descriptor_);
}

std::unique_ptr<LoadedDriver> driver_load(const std::string& path, const std::vector<DriverPublicKey>& trusted,
                                          DriverLoadStatus* status)
{
    DriverLoadStatus st;
    Spectro* descriptor = nullptr;
    void* module = nullptr;
    const bool opened = open_driver(path, trusted, st, false, module, descriptor);
    if (status)
        *status = st;
    if (!opened)
        return nullptr;
    descriptor->module = module;
    driver_install_callbacks(*descriptor);
    std::unique_ptr<LoadedDriver> driver(new LoadedDriver(module, descriptor, path));
    log_printf("hw: Loaded '%s'\n", driver->display_name().c_str());
    return driver;
}

std::unique_ptr<LoadedDriver> driver_load(const std::string& path, DriverLoadStatus* status)
{
    return driver_load(path, trusted_driver_keys(), status);
}

std::vector<std::string> driver_files(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() == ".drv" && !it->is_directory(ec))
            files.push_back(p.filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

DriverProbe driver_probe(const std::string& path, const std::vector<DriverPublicKey>& trusted)
{
    DriverProbe probe;
    probe.file = fs::path(path).filename().string();
    Spectro* descriptor = nullptr;
    void* module = nullptr;
    if (open_driver(path, trusted, probe.status, true, module, descriptor)) {
        probe.display_name = name_of(descriptor);
        close_module(module);
    }
    return probe;
}

std::vector<DriverEntry> driver_list(const std::string& folder)
{
    const std::vector<DriverPublicKey> trusted = trusted_driver_keys();
    std::vector<DriverEntry> list;
    for (const std::string& file : driver_files(folder)) {
        const DriverProbe probe = driver_probe(folder + "/" + file, trusted);
        if (probe.status.fault == DriverLoadFault::None)
            list.push_back({probe.display_name, file});
    }
    return list;
}

std::string driver_status_text(const DriverLoadStatus& status)
{
    switch (status.fault) {
    case DriverLoadFault::None: return "ok";
    case DriverLoadFault::CannotOpen: return "cannot open: " + status.detail;
    case DriverLoadFault::BadSignature: return signature_fault_text(status.signature);
    case DriverLoadFault::CannotLoad: return "cannot load: " + status.detail;
    case DriverLoadFault::MissingExport: return "missing export '" + status.detail + "'";
    }
    return "unknown";
}
