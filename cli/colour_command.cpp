// Placeholder until the command is written.
#include "cli/commands.h"

#include <cstdio>

int cli_colour(int, char**)
{
    std::fprintf(stderr, "tintrack-cli: colour: not available yet\n");
    return 2;
}
