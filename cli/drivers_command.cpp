// tintrack-cli drivers: the driver files of the program folder (and of --driver-dir), each with
// its display name and whether the program would load it.
#include "cli/commands.h"

#include "base/paths.h"
#include "device/driver_library.h"
#include "device/driver_trust.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadArguments = 2;

void usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: tintrack-cli drivers [--driver-dir DIR]\n"
                 "\n"
                 "Lists the driver files (*.drv) of the program folder, then those of DIR, as a table\n"
                 "'file<TAB>name<TAB>status': the file, the driver's display name, and 'ok', 'bad\n"
                 "signature' or why it does not load. Signatures are checked against the program's own\n"
                 "key and the keys in the 'driver-keys' folder of the settings folder.\n"
                 "\n"
                 "  --driver-dir DIR  a further folder to list\n"
                 "  --help            this text\n");
}

// Tabs and line breaks inside a field would break the table.
std::string field(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return out;
}

} // namespace

int cli_drivers(int argc, char** argv)
{
    std::vector<std::string> folders{program_folder()};
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return kExitOk;
        }
        if (arg == "--driver-dir") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tintrack-cli drivers: --driver-dir needs a folder\n");
                return kExitBadArguments;
            }
            folders.push_back(argv[++i]);
            continue;
        }
        std::fprintf(stderr, "tintrack-cli drivers: unknown argument '%s'\nTry 'tintrack-cli drivers --help'.\n",
                     argv[i]);
        return kExitBadArguments;
    }

    const std::vector<DriverPublicKey> trusted = trusted_driver_keys();
    std::printf("file\tname\tstatus\n");
    for (const std::string& folder : folders) {
        for (const std::string& file : driver_files(folder)) {
            const DriverProbe probe = driver_probe(folder + "/" + file, trusted);
            std::printf("%s\t%s\t%s\n", field(probe.file).c_str(), field(probe.display_name).c_str(),
                        field(driver_status_text(probe.status)).c_str());
        }
    }
    return kExitOk;
}
