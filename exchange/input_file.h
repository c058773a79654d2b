// Reading a user's input file whole, without trusting what the path names: only a regular file
// or a pipe is read, never more than a size limit, and every refusal says which file and why.
#pragma once

#include <cstddef>
#include <string>

// The largest input file read whole (256 MB): far beyond any spectra file, small enough to hold.
inline constexpr size_t kInputFileLimit = size_t{256} << 20;

enum class InputFileError {
    None,
    CannotOpen,  // open failed (no such file, permission denied, ...)
    NotAFile,    // a folder, a device, a socket: anything but a regular file or a pipe
    TooLarge,    // more than the limit
    ReadError,   // reading failed part way
};

// Reads the file at `path` into `text`. On failure `text` is empty and `message` says why in
// words that name the file ("cannot open 'x': No such file or directory"). Devices are refused
// before they are opened; a named pipe waits for its writer, as `cat` does.
InputFileError input_file_read(const std::string& path, std::string& text, std::string& message,
                               size_t limit = kInputFileLimit);

// "a folder", "a character device", ... for the file type bits of st_mode.
const char* input_file_kind(unsigned mode);
