// tintrack-cli: colour computations on files, for users without a screen and for scripted QC.
#include "cli/commands.h"

#include "cli/tsv_output.h"

#include "app/language_file.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/settings_store.h"
#include "base/text_catalogue.h"
#include "device/driver_language.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#ifndef TINTRACK_VERSION
#error "the build gives TINTRACK_VERSION, the project version"
#endif

namespace {

struct Command {
    const char* name;
    const char* summary;
    int (*run)(int argc, char** argv);
};

constexpr Command kCommands[] = {
    {"colour", "colour values of the spectra in a CSV file", cli_colour},
    {"delta", "colour differences between a standard and a sample", cli_delta},
    {"indices", "whiteness, strength, density, metamerism and other indices of CSV spectra", cli_indices},
    {"drivers", "the instrument drivers and whether they load", cli_drivers},
    {"report", "the values report of each standard with its samples", cli_report},
    {"json", "the values JSON of each standard/sample pair", cli_json},
    {"check", "pass or fail of every sample against its standard (exit 1 when any fails)", cli_check},
    {"list", "the standards and samples of an exchange file", cli_list},
    {"convert", "an exchange file saved in another format", cli_convert},
    {"compare", "the colour differences between the measurements of two files, by name", cli_compare},
    {"library", "the library of standards: import, list, show, search, export, history, restore", cli_library},
    {"measure", "measure with the instrument and add the result to a CxF file", cli_measure},
    {"script", "run a measurement script and save what it measured to a CxF file", cli_script},
};

void usage(FILE* out)
{
    std::fprintf(out, "Usage: tintrack-cli COMMAND [options] ARGS\n\nCommands:\n");
    for (const Command& c : kCommands)
        std::fprintf(out, "  %-8s %s\n", c.name, c.summary);
    std::fprintf(out, "\n'tintrack-cli COMMAND --help' describes a command; 'tintrack-cli --version' prints the\n"
                      "version. Exit codes: 0 success, 1 a check failed, 2 bad arguments, unreadable input or\n"
                      "results that could not be written.\n");
}

// Results that could not all be written (a full disk, a closed file) are a failure, not a success.
int finish_output(int exit_code)
{
    const int flush_error = std::fflush(stdout) == 0 ? 0 : errno;
    if (flush_error == 0 && !std::ferror(stdout))
        return exit_code;
    std::fprintf(stderr, "tintrack-cli: cannot write the results: %s\n",
                 flush_error ? std::strerror(flush_error) : "write error");
    return 2;
}

// Captions (reports, value names, messages) follow the interface language of the settings, the
// locale's when none are stored, as the window does; keys and column names stay as they are.
void use_interface_language()
{
    auto stored = std::make_unique<Settings>();
    const Language language =
        settings_peek(*stored) ? language_from_code(stored->language) : language_from_environment();
    text_language_set(language);
    driver_language_set(language);  // the instrument's texts follow
    if (language == Language::Russian)
        return;  // the built-in texts
    const char* name = language_file_name(language);
    std::string path = data_folder() + "/" + name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        path = program_folder() + "/" + name;
    language_load(path);
}

} // namespace

int main(int argc, char** argv)
{
    use_interface_language();
    std::setlocale(LC_ALL, "C");  // a point as decimal separator, whatever the user's locale
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        usage(stdout);
        return finish_output(0);
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("tintrack-cli %s\n", TINTRACK_VERSION);
        return finish_output(0);
    }
    for (const Command& c : kCommands)
        if (!std::strcmp(argv[1], c.name))
            return finish_output(c.run(argc - 2, argv + 2));
    std::fprintf(stderr, "tintrack-cli: unknown command '%s'\n", tsv_escape(argv[1]).c_str());
    usage(stderr);
    return 2;
}
