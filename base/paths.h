// The folders the program uses: its own folder, the per-user data and settings folders and the
// user's documents folder, following the XDG base-directory conventions.
#pragma once

#include <string>

// Folder of the running executable.
std::string program_folder();
// $XDG_DATA_HOME/Tintrack (default ~/.local/share/Tintrack); the program folder when no home is known.
std::string data_folder();
// $XDG_CONFIG_HOME/Tintrack (default ~/.config/Tintrack); the program folder when no home is known.
std::string config_folder();
// The XDG documents folder, else the home folder.
std::string documents_folder();
// $XDG_RUNTIME_DIR, else the data folder: where the single-instance lock lives.
std::string runtime_folder();
