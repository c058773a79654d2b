// Driver files: listing the "*.drv" files of a folder, checking and loading one, unloading it.
// A file is loaded only when its signature verifies against a trusted key (driver_trust.h); a
// refused file is logged and never mapped as code.
#pragma once

#include "device/driver_api.h"
#include "device/driver_image.h"
#include "device/driver_signature.h"

#include <memory>
#include <string>
#include <vector>

// Why a driver file was not loaded.
enum class DriverLoadFault {
    None,
    CannotOpen,     // the file cannot be read (system_error holds errno)
    BadSignature,   // missing section, not signed, untrusted key or wrong signature
    CannotLoad,     // the loader refused it (detail holds its message)
    MissingExport,  // `signature` or `spectro` is not exported (detail names it)
};

struct DriverLoadStatus {
    DriverLoadFault fault = DriverLoadFault::None;
    SignatureCheck signature;  // the signature check, when it was made
    int system_error = 0;      // the code logged with "Can't load"
    std::string detail;
};

// One loaded driver; unloading happens when the object goes.
class LoadedDriver {
public:
    ~LoadedDriver();
    LoadedDriver(const LoadedDriver&) = delete;
    LoadedDriver& operator=(const LoadedDriver&) = delete;

    Spectro* descriptor() const { return descriptor_; }
    // The file the driver was read from (the loader maps the copy that was checked).
    const std::string& path() const { return path_; }
    // The driver's display name (empty when it gives none).
    std::string display_name() const;
    // Passes a stop request to the driver's `connect_stop` (driver_api.h), when it exports one;
    // any thread.
    void connect_stop(bool stop) const;

private:
    friend std::unique_ptr<LoadedDriver> driver_load(const std::string&, const std::vector<DriverPublicKey>&,
                                                     DriverLoadStatus*);
    LoadedDriver() = default;
    void* module_ = nullptr;
    Spectro* descriptor_ = nullptr;
    TtConnectStop connect_stop_ = nullptr;
    std::string path_;
    std::string loaded_as_;  // the name the loader knows the module by
    DriverImage image_;      // the checked copy, open while the module is loaded
};

// Checks and loads the driver at `path`: the file is read once, and the copy whose signature was
// checked is the one loaded; then both exports. On success stores the module in the descriptor
// and installs the program's callbacks. Logs
// "hw: Loaded '<name>'" or why it refused ("hw: Bad signature", "hw: Can't load ...").
std::unique_ptr<LoadedDriver> driver_load(const std::string& path, const std::vector<DriverPublicKey>& trusted,
                                          DriverLoadStatus* status = nullptr);
// The same with the keys trusted now.
std::unique_ptr<LoadedDriver> driver_load(const std::string& path, DriverLoadStatus* status = nullptr);

// An entry of the driver list: the display name and the file name (without folder).
struct DriverEntry {
    std::string display_name;
    std::string file;
};
// The "*.drv" files of `folder` in name order.
std::vector<std::string> driver_files(const std::string& folder);
// The drivers of `folder` that load: signed with a trusted key and exporting both symbols. Each
// is loaded to read its name and unloaded again; the others are left out without a log line.
std::vector<DriverEntry> driver_list(const std::string& folder);

// One file of a folder as the command line reports it.
struct DriverProbe {
    std::string file;
    std::string display_name;
    DriverLoadStatus status;
};
// Checks and loads `path` quietly and reports the outcome.
DriverProbe driver_probe(const std::string& path, const std::vector<DriverPublicKey>& trusted);
// "ok", "bad signature", "not a shared object", "cannot open: <reason>", "missing export 'spectro'", ...
std::string driver_status_text(const DriverLoadStatus& status);
