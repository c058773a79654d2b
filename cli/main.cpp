// tintrack-cli: colour computations on files, for users without a screen and for scripted QC.
#include "cli/commands.h"

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

struct Command {
    const char* name;
    const char* summary;
    int (*run)(int argc, char** argv);
};

constexpr Command kCommands[] = {
    {"colour", "colour values of the spectra in a CSV file", cli_colour},
    {"delta", "colour differences between a standard and a sample", cli_delta},
    {"drivers", "the instrument drivers and whether they load", cli_drivers},
    {"list", "the standards and samples of an exchange file", cli_list},
    {"convert", "an exchange file saved in another format", cli_convert},
};

void usage(FILE* out)
{
    std::fprintf(out, "Usage: tintrack-cli COMMAND [options] ARGS\n\nCommands:\n");
    for (const Command& c : kCommands)
        std::fprintf(out, "  %-8s %s\n", c.name, c.summary);
    std::fprintf(out, "\n'tintrack-cli COMMAND --help' describes a command.\n");
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");  // a point as decimal separator, whatever the user's locale
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        usage(stdout);
        return 0;
    }
    for (const Command& c : kCommands)
        if (!std::strcmp(argv[1], c.name))
            return c.run(argc - 2, argv + 2);
    std::fprintf(stderr, "tintrack-cli: unknown command '%s'\n", argv[1]);
    usage(stderr);
    return 2;
}
