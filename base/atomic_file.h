// Writing a user's file so that it is always either the old or the new version: the data goes to
// a temporary file in the target's folder, is flushed to disk and renamed over the target.
#pragma once

#include <string>
#include <string_view>

// Replaces `path` with `data`. A target that is a symbolic link is written at the file the link
// names, also one that does not exist yet, so the link survives; the new file keeps the replaced
// file's mode (a new one gets 0666 less the umask, as any program's new file). A target
// that exists but is not a regular file (a pipe, a device, a folder) is refused. False, with the
// reason in `error` when given, on failure; the target is then unchanged and no temporary file is
// left behind. Not safe for two writers of one path.
bool atomic_write_file(const std::string& path, std::string_view data, std::string* error = nullptr);
