// The program as the writer of an exchange file: the name and version it signs files with, how a
// reader tells the program's own files from other software's, and the instrument texts of a record
// that say where its readings came from (the reference tile's serial number, the software).
#pragma once

#include "measure/record_fwd.h"

#include <string>
#include <string_view>

inline constexpr std::string_view kTintrackName = "Tintrack";

// The version of this build ("0.1").
std::string_view tintrack_version();
// "Tintrack <version>": the creator a file written by the program names.
std::string tintrack_creator();

// Whether a file's creator names this program: "Tintrack", alone or before a blank (a version),
// or "Tin_track" as earlier builds wrote it.
bool created_by_tintrack(std::string_view creator);

// The software a file written by other software names as its creator ("X-Rite, Inc."), with its
// version when the format gives one apart ("Creator 2.1"); empty for a file of this program, whose
// records carry their software themselves.
std::string foreign_software(std::string_view creator, std::string_view version = {});

// A record read from a file takes the file's software as the software of its readings when it
// names none of its own; `software` empty changes nothing.
void keep_file_software(Measurement& m, std::string_view software);
