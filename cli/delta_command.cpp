// Placeholder until the command is written.
#include "cli/commands.h"

#include <cstdio>

int cli_delta(int, char**)
{
    std::fprintf(stderr, "tintrack-cli: delta: not available yet\n");
    return 2;
}
