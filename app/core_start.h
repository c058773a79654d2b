// Setting up the Qt-free core for a run: the one call the window, the command line and the tests
// make so that observers, illuminants and the colour selections are ready, and its undoing.
#pragma once

#include <string>

struct CoreStartOptions {
    bool load_settings = false;     // read the settings store first (the program's start-up already has)
    std::string illuminant_folder;  // empty: the working directory when it holds "*.ill", else the program folder
};

// Settings (when asked), both observers' reconstruction vectors and the observer named by
// "Observer name", then the illuminant list with the current, metamerism, D65 and C selections.
void core_start(const CoreStartOptions& options = {});
// Frees the illuminant list and returns the colour selections to their start-up state.
void core_stop();
