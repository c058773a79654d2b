// Driver files: the signed simulator loads; every file the program must refuse (not a shared
// object, no signature section, a wrong or untrusted signature, a missing export) is refused
// with its log line and never loaded; a lab's key in the keys folder is trusted; what runs is
// the copy that was checked.
#include "device_fixture.h"
#include "no_wait.h"

#include "base/loaded_modules.h"
#include "device/driver_calls.h"
#include "device/driver_library.h"
#include "device/driver_trust.h"
#include "device/elf_section.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <link.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class DriverFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::path(::testing::TempDir()) / ("drivers-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        simulator_ = read_bytes(simulator_path());
        ASSERT_FALSE(simulator_.empty()) << simulator_path();
        ASSERT_TRUE(driver_key_generate(lab_public_, lab_secret_));
    }
    void TearDown() override
    {
        fs::remove_all(folder_);
        fs::remove_all(driver_keys_folder());
    }

    std::string put(const std::string& name, const std::string& bytes) const
    {
        const std::string path = (folder_ / name).string();
        write_bytes(path, bytes);
        return path;
    }
    void trust_lab_key(const std::string& file = "lab.key") const
    {
        fs::create_directories(driver_keys_folder());
        write_bytes(driver_keys_folder() + "/" + file, hex_encode(lab_public_) + "\n");
    }

    fs::path folder_;
    std::string simulator_;
    DriverPublicKey lab_public_{};
    DriverSecretKey lab_secret_{};
};

// Whether a driver module is mapped into the process: one from `folder`, or one the loader opened
// as a checked copy (only drivers are loaded that way).
bool driver_module_loaded(const fs::path& folder)
{
    struct Search {
        std::string prefix;
        bool found = false;
    } search{folder.string() + "/"};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.rfind(s->prefix, 0) == 0 || name.rfind("/proc/self/fd/", 0) == 0)
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

// How many times the file watched by `watch` was opened since the last call.
int opens_seen(int watch)
{
    int opens = 0;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            opens += (e->mask & IN_OPEN) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    return opens;
}

TEST_F(DriverFiles, SignedSimulatorLoadsWithCallbacksAndUnloads)
{
    LogCapture log;
    DriverLoadStatus status;
    std::unique_ptr<LoadedDriver> driver = driver_load(simulator_path(), &status);
    ASSERT_TRUE(driver) << driver_status_text(status);
    Spectro* d = driver->descriptor();
    EXPECT_EQ(status.fault, DriverLoadFault::None);
    EXPECT_NE(d->module, nullptr);
    EXPECT_NE(d->log, nullptr);
    EXPECT_NE(d->event, nullptr);
    EXPECT_NE(d->colour_service, nullptr);
    EXPECT_EQ(driver->display_name(), "Tintrack SIM-1 simulator");
    EXPECT_TRUE(log.contains("hw: Loaded 'Tintrack SIM-1 simulator'\n")) << log.text();
    // The crash handler can name frames of the driver only from a snapshot taken after dlopen.
    char buf[256];
    const char* name = loaded_module_name(reinterpret_cast<uintptr_t>(d), buf, sizeof buf);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "simulator.drv");
    driver.reset();
    EXPECT_EQ(loaded_module_name(reinterpret_cast<uintptr_t>(d), buf, sizeof buf), nullptr);
}

TEST_F(DriverFiles, RefusedFilesAreLoggedAndNeverLoaded)
{
    std::string flipped = simulator_;
    flipped[flipped.size() / 2] ^= 0x10;

    std::string no_section = simulator_;
    ASSERT_EQ(rename_symbol(no_section, ".drv.sig", ".drv.six"), 1);

    std::string untrusted = simulator_;  // signed, but the lab's key is not installed
    ASSERT_TRUE(sign_bytes(untrusted, lab_secret_));

    std::string object_file = simulator_;  // an ELF file of another type, signed
    object_file[16] = 1;                   // ET_REL
    ASSERT_FALSE(sign_bytes(object_file, lab_secret_));

    std::string stray = simulator_;  // a byte after the signature inside the section
    const ElfSection sig = elf_find_section(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(stray.data()), stray.size()), ".drv.sig");
    ASSERT_EQ(sig.fault, ElfFault::None);
    stray[sig.offset + sig.size - 1] = 1;

    const struct {
        const char* name;
        std::string bytes;
        const char* status;
    } cases[] = {
        {"text.drv", "This is not a driver\n", "not a shared object"},
        {"empty.drv", "", "not a shared object"},
        {"truncated.drv", simulator_.substr(0, 200), "damaged ELF file"},
        {"object.drv", object_file, "not a shared object"},
        {"flipped.drv", flipped, "bad signature"},
        {"no_section.drv", no_section, "bad signature"},
        {"untrusted.drv", untrusted, "bad signature"},
        {"stray.drv", stray, "bad signature"},
    };
    const std::vector<DriverPublicKey> trusted = trusted_driver_keys();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = put(c.name, c.bytes);
        LogCapture log;
        DriverLoadStatus status;
        EXPECT_EQ(driver_load(path, &status), nullptr);
        EXPECT_EQ(status.fault, DriverLoadFault::BadSignature);
        EXPECT_EQ(log.text(), "hw: Bad signature\n");
        EXPECT_EQ(driver_probe(path, trusted).status.fault, DriverLoadFault::BadSignature);
        EXPECT_EQ(driver_status_text(status), c.status);
        EXPECT_FALSE(driver_module_loaded(folder_));  // never mapped as code
    }
}

TEST_F(DriverFiles, UnreadableFileLogsTheSystemError)
{
    LogCapture log;
    DriverLoadStatus status;
    const std::string path = (folder_ / "missing.drv").string();
    EXPECT_EQ(driver_load(path, &status), nullptr);
    EXPECT_EQ(status.fault, DriverLoadFault::CannotOpen);
    EXPECT_EQ(status.system_error, ENOENT);
    EXPECT_EQ(log.text(), "hw: Can't load '" + path + "', error 0x00000002\n");
    EXPECT_EQ(driver_status_text(status), "cannot open: No such file or directory");
}

// A named pipe where a driver is expected is refused at once, as listing meets it: opening it for
// reading would wait for a writer.
TEST_F(DriverFiles, NamedPipeIsRefusedWithoutWaiting)
{
    const std::string fifo = (folder_ / "pipe.drv").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    DriverLoadStatus status;
    EXPECT_TRUE(runs_without_waiting_on(fifo, [&] { EXPECT_EQ(driver_load(fifo, &status), nullptr); }));
    EXPECT_EQ(status.fault, DriverLoadFault::CannotOpen);
    EXPECT_TRUE(runs_without_waiting_on(fifo, [&] { EXPECT_TRUE(driver_list(folder_.string()).empty()); }));
}

// A lab's key makes its drivers load; the same file is refused while the key is not installed.
TEST_F(DriverFiles, LabKeyFromTheKeysFolderIsTrusted)
{
    std::string lab_signed = simulator_;
    ASSERT_TRUE(sign_bytes(lab_signed, lab_secret_));
    const std::string path = put("vendor.drv", lab_signed);
    EXPECT_EQ(driver_load(path), nullptr);

    trust_lab_key();
    fs::create_directories(driver_keys_folder());
    write_bytes(driver_keys_folder() + "/broken.key", "not hexadecimal\n");
    LogCapture log;
    const std::vector<DriverPublicKey> keys = trusted_driver_keys();
    EXPECT_EQ(keys.size(), 2u);  // the build's and the lab's
    EXPECT_TRUE(log.contains("hw: Key file '" + driver_keys_folder() + "/broken.key' holds no key\n")) << log.text();
    std::unique_ptr<LoadedDriver> driver = driver_load(path, keys);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->display_name(), "Tintrack SIM-1 simulator");
}

TEST_F(DriverFiles, MissingExportsAreRefusedAfterTheSignatureCheck)
{
    trust_lab_key();
    const std::vector<DriverPublicKey> keys = trusted_driver_keys();
    for (const char* symbol : {"spectro", "signature"}) {
        SCOPED_TRACE(symbol);
        std::string renamed = simulator_;
        std::string other = symbol;
        other.back() = 'X';
        ASSERT_GE(rename_symbol(renamed, symbol, other), 1);
        ASSERT_TRUE(sign_bytes(renamed, lab_secret_));
        const std::string path = put(std::string("no_") + symbol + ".drv", renamed);
        LogCapture log;
        DriverLoadStatus status;
        EXPECT_EQ(driver_load(path, keys, &status), nullptr);
        EXPECT_EQ(status.fault, DriverLoadFault::MissingExport);
        EXPECT_EQ(log.text(), "hw: Can't load '" + path + "', error 0x0000007F\n");
        EXPECT_EQ(driver_status_text(status), std::string("missing export '") + symbol + "'");
    }
}

TEST_F(DriverFiles, LibraryTheLoaderRefusesIsReportedWithItsReason)
{
    trust_lab_key();
    std::string foreign = simulator_;
    foreign[18] = 40;  // e_machine: ARM
    foreign[19] = 0;
    ASSERT_TRUE(sign_bytes(foreign, lab_secret_));
    const std::string path = put("arm.drv", foreign);
    LogCapture log;
    DriverLoadStatus status;
    EXPECT_EQ(driver_load(path, trusted_driver_keys(), &status), nullptr);
    EXPECT_EQ(status.fault, DriverLoadFault::CannotLoad);
    EXPECT_TRUE(log.contains("hw: Can't load '" + path + "', error 0x00000008\n")) << log.text();
    EXPECT_EQ(driver_status_text(status).rfind("cannot load: ", 0), 0u);
    // The loader's reason names the file, not the copy it was given.
    EXPECT_NE(status.detail.find(path), std::string::npos) << status.detail;
    EXPECT_EQ(status.detail.find("/proc/self/fd/"), std::string::npos) << status.detail;
    EXPECT_TRUE(log.contains("hw: " + status.detail + "\n")) << log.text();
}

// The file is read once: its signature is checked on those bytes and the loader maps that same
// copy. A file rewritten after the check (or put in its place) changes nothing that runs, and
// the driver's frames in a crash report still carry the file's name.
TEST_F(DriverFiles, TheCheckedBytesAreTheBytesThatRun)
{
    const std::string path = put("copy.drv", simulator_);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Closes watched too: the kernel folds an open into the one before it when nothing lies between.
    ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_CLOSE), 0);
    std::unique_ptr<LoadedDriver> driver = driver_load(path);
    ASSERT_TRUE(driver);
    EXPECT_EQ(opens_seen(watch), 1);
    ::close(watch);

    // The display name in the file rewritten in place, as an attacker with the file would.
    const std::string name = "Tintrack SIM-1 simulator", other = "Tampered SIM-1 simulator";
    std::string tampered = simulator_;
    int renamed = 0;
    for (size_t at = tampered.find(name); at != std::string::npos; at = tampered.find(name, at + 1), ++renamed)
        tampered.replace(at, name.size(), other);
    ASSERT_GE(renamed, 1);
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, tampered.data(), tampered.size(), 0), static_cast<ssize_t>(tampered.size()));
        ::close(fd);
    }
    EXPECT_EQ(driver->display_name(), name);
    EXPECT_EQ(driver->path(), path);
    char module[256];
    const char* named = loaded_module_name(reinterpret_cast<uintptr_t>(driver->descriptor()), module, sizeof module);
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named, "copy.drv");
    // The rewritten file itself is refused.
    LogCapture log;
    EXPECT_EQ(driver_load(path), nullptr);
    EXPECT_EQ(log.text(), "hw: Bad signature\n");
    driver.reset();
    EXPECT_FALSE(driver_module_loaded(folder_));
}

// The list holds the drivers that load, by display name, in file-name order; files that do
// not load (a missing `signature` export among them) are left out without a word in the log.
TEST_F(DriverFiles, ListHoldsOnlyDriversThatLoad)
{
    trust_lab_key();
    std::string no_signature = simulator_;
    ASSERT_GE(rename_symbol(no_signature, "signature", "signaturX"), 1);
    ASSERT_TRUE(sign_bytes(no_signature, lab_secret_));
    std::string vendor = simulator_;
    ASSERT_TRUE(sign_bytes(vendor, lab_secret_));
    put("a_no_signature.drv", no_signature);
    put("b_text.drv", "text");
    put("c_vendor.drv", vendor);
    put("d_simulator.drv", simulator_);
    put("e_not_a_driver.so", simulator_);
    fs::create_directories(folder_ / "f_folder.drv");

    LogCapture log;
    const std::vector<DriverEntry> list = driver_list(folder_.string());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].file, "c_vendor.drv");
    EXPECT_EQ(list[1].file, "d_simulator.drv");
    EXPECT_EQ(list[1].display_name, "Tintrack SIM-1 simulator");
    EXPECT_EQ(log.text(), "");
}

TEST(DriverCalls, WrappersWithoutDescriptorOrEntry)
{
    EXPECT_EQ(driver_connect(nullptr, "port", 9600), -1);
    EXPECT_EQ(driver_measure(nullptr), -1);
    EXPECT_EQ(driver_calibrate(nullptr, 0.0), -1);
    EXPECT_EQ(driver_upload_measurement(nullptr, nullptr), -1);
    EXPECT_EQ(driver_clear_samples(nullptr), -1);
    Spectro empty{};
    EXPECT_EQ(driver_connect(&empty, "port", 9600), 0);
    EXPECT_EQ(driver_measure(&empty), 0);
    EXPECT_EQ(driver_calibrate(&empty, 0.0), 0);
    EXPECT_EQ(driver_aux_op_1(&empty), 0);
    EXPECT_EQ(driver_clear_standards(&empty), 0);
    driver_set_filter(&empty, 1, 2);  // an empty setter is skipped
    driver_disconnect(&empty);
}

// The build's own tool: a new key pair, a signed copy, and the copy loads once its key is trusted.
TEST_F(DriverFiles, SigningToolMakesKeysAndSigns)
{
    const std::string tool = std::string(TINTRACK_BIN_DIR) + "/tintrack-sign";
    const std::string secret = (folder_ / "lab.secret").string(), pub = (folder_ / "lab.pub").string();
    const std::string copy = put("copy.drv", simulator_);
    auto run = [&](const std::string& args) {
        const int st = std::system((tool + " " + args + " >" + (folder_ / "out").string() + " 2>&1").c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    };
    ASSERT_EQ(run("keygen " + secret + " " + pub), 0);
    EXPECT_EQ(fs::status(secret).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    ASSERT_EQ(run("sign " + secret + " " + copy), 0);
    ASSERT_EQ(run("public " + secret), 0);
    const std::string printed = read_bytes((folder_ / "out").string());
    EXPECT_EQ(printed, read_bytes(pub));

    EXPECT_EQ(driver_load(copy), nullptr);
    fs::create_directories(driver_keys_folder());
    fs::copy_file(pub, driver_keys_folder() + "/lab.pub");
    EXPECT_NE(driver_load(copy), nullptr);
    // The key is kept: making it again changes nothing.
    const std::string before = read_bytes(secret);
    ASSERT_EQ(run("keygen " + secret + " " + pub), 0);
    EXPECT_EQ(read_bytes(secret), before);
    EXPECT_EQ(run("sign " + secret + " " + put("text.drv", "text")), 1);
    EXPECT_EQ(run("frobnicate"), 2);
}

} // namespace
