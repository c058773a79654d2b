// The ".ill" text format: key lines (Comment, Name, ShortName, Wl_min, Wl_max, Wl_step) and data
// lines "λ, power". The reader takes one line at a time, so the loader can feed it from a file and
// the fuzz target from memory.
#pragma once

#include <cstddef>
#include <string_view>

struct Illuminant;

enum class IlluminantParse {
    Ok,
    BadStep,        // Wl_step is 0 or negative: the grid has no points
    TooManyPoints,  // Wl_min..Wl_max by Wl_step holds more points than the values table
};

// Longest line the format reads at once; a longer line continues as the next line.
inline constexpr size_t kIlluminantLineBytes = 1023;

class IlluminantReader {
public:
    // `out` must be zero-filled; the reader only ever writes inside its fields.
    explicit IlluminantReader(Illuminant& out) : out_(out) {}
    // One line as read (up to 1023 bytes, may end in CR/LF); the text ends at a NUL byte.
    void line(std::string_view text);
    // Whether the grid read so far is usable.
    IlluminantParse finish() const;

private:
    Illuminant& out_;
};

// Feeds `text` to a reader in lines as the file reader would see them and returns its verdict.
IlluminantParse illuminant_parse(std::string_view text, Illuminant& out);
// Short reason for a rejected grid, for the log.
const char* illuminant_parse_reason(IlluminantParse result);
