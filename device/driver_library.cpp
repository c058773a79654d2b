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

// A module opened from the checked copy of a driver file.
struct OpenDriver {
    void* module = nullptr;
    Spectro* descriptor = nullptr;
    TtConnectStop connect_stop = nullptr;
    std::string loaded_as;
    DriverImage image;
};

void close_module(void* module, const std::string& loaded_as)
{
    dlclose(module);
    loaded_modules_name(loaded_as, {});
    loaded_modules_refresh();
}

// The loader's messages name the copy it opened; the log names the file.
std::string with_file_name(std::string text, const std::string& loaded_as, const std::string& path)
{
    if (loaded_as.empty())
        return text;
    for (size_t at = text.find(loaded_as); at != std::string::npos; at = text.find(loaded_as, at + path.size()))
        text.replace(at, loaded_as.size(), path);
    return text;
}

// Checks and opens the library; `quiet` leaves the log alone (listing and probing). On success
// fills `out`.
bool open_driver(const std::string& path, const std::vector<DriverPublicKey>& trusted, DriverLoadStatus& st,
                 bool quiet, OpenDriver& out)
{
    DriverFileCheck check = driver_file_check(path, trusted);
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

    // The copy that was checked, not the path: the file there may have changed since.
    const std::string loaded_as = check.image.loader_name();
    void* module = nullptr;
    std::string why = "no name to load the checked copy by";
    if (!loaded_as.empty()) {
        // Named before the loader runs its constructors, so that a crash report names the file.
        loaded_modules_name(loaded_as, path);
        module = dlopen(loaded_as.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* error = dlerror();
            why = error ? with_file_name(error, loaded_as, path) : std::string();
            loaded_modules_name(loaded_as, {});
        }
    }
    loaded_modules_refresh();
    if (!module) {
        st.fault = DriverLoadFault::CannotLoad;
        st.system_error = kErrorNotLoadable;
        st.detail = why;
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
        close_module(module, loaded_as);
        st.fault = DriverLoadFault::MissingExport;
        st.system_error = kErrorNoEntryPoint;
        st.detail = missing;
        if (!quiet)
            log_printf("hw: Can't load '%s', error 0x%08X\n", path.c_str(), static_cast<unsigned>(st.system_error));
        return false;
    }
    out.module = module;
    out.descriptor = descriptor;
    out.connect_stop = reinterpret_cast<TtConnectStop>(dlsym(module, TT_CONNECT_STOP_EXPORT));
    out.loaded_as = loaded_as;
    out.image = std::move(check.image);
    return true;
}

} // namespace

LoadedDriver::~LoadedDriver()
{
    driver_events_route(descriptor_, nullptr);
    close_module(module_, loaded_as_);
}

std::string LoadedDriver::display_name() const
{
    return name_of(descriptor_);
}

void LoadedDriver::connect_stop(bool stop) const
{
    if (connect_stop_)
        connect_stop_(stop ? 1 : 0);
}

std::unique_ptr<LoadedDriver> driver_load(const std::string& path, const std::vector<DriverPublicKey>& trusted,
                                          DriverLoadStatus* status)
{
    DriverLoadStatus st;
    OpenDriver opened;
    const bool ok = open_driver(path, trusted, st, false, opened);
    if (status)
        *status = st;
    if (!ok)
        return nullptr;
    opened.descriptor->module = opened.module;
    driver_install_callbacks(*opened.descriptor);
    std::unique_ptr<LoadedDriver> driver(new LoadedDriver());
    driver->module_ = opened.module;
    driver->descriptor_ = opened.descriptor;
    driver->connect_stop_ = opened.connect_stop;
    driver->path_ = path;
    driver->loaded_as_ = std::move(opened.loaded_as);
    driver->image_ = std::move(opened.image);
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
    OpenDriver opened;
    if (open_driver(path, trusted, probe.status, true, opened)) {
        probe.display_name = name_of(opened.descriptor);
        close_module(opened.module, opened.loaded_as);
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
