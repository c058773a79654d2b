// The script list (@ScrSel): the "*.scr" files of the program folder, and the choice of one,
// kept in the setting "Script name".
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The names of the regular files ending in ".scr" (any case) in `folder`, sorted; empty when the
// folder cannot be read. An empty folder argument is the program folder.
std::vector<std::string> script_names(const std::string& folder = {});
// Stores the chosen entry in "Script name" (cut to the setting's capacity).
void choose_script(std::string_view name);
