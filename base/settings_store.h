// Persistent settings: the per-user store under $XDG_CONFIG_HOME/Tintrack that keeps every setting
// as its string and the main window's placement as a 44-byte binary record; written atomically.
//
// A store loads cleanly when it is missing or is a readable regular file of at most 4 MiB whose
// every line is a value, a comment (';' or '#') or blank. Any other store (unreadable, not a
// regular file, too large, or with lines that do not parse) is logged when read, and before it is
// first overwritten it is kept as settings.reg.bad beside it (one generation: an older copy is
// replaced). A store whose owner has no write permission is never written. Every failure to read
// or write the store is logged with its reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Settings;
struct SettingEntry;

// Main window placement, stored as 44 bytes of 32-bit little-endian fields in this order.
struct WindowPlacement {
    int32_t length = 44;
    int32_t flags = 0;
    int32_t show_command = 1;
    int32_t min_x = 0, min_y = 0;          // minimised position
    int32_t max_x = 0, max_y = 0;          // maximised position
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // normal rectangle
};

// Path of the store file (inside config_folder()).
std::string settings_store_path();

// Reads every setting of the table from the store; missing, oversized or unreadable values keep
// the variable's current value. Returns false when there is no readable store (defaults stay).
// Never waits on a named pipe; a store that does not load cleanly is logged with the reason.
bool settings_load(Settings& s);
// settings_load without a word in the log, for a look at the store before the log is written in order.
bool settings_peek(Settings& s);
// settings_load on the store's text instead of the file, for tests and the fuzz target: sets every
// setting found in `text` and, when `placement` is given, decodes a 44-byte "Main Place" into it
// without the screen check. Returns whether the text held such a placement.
bool settings_load_text(std::string_view text, Settings& s, WindowPlacement* placement);
// Writes every setting as its string, keeping any other stored value; false (and logged) when
// the store was not written.
bool settings_save(const Settings& s);
// Reads one setting of the store into its variable; false (variable unchanged) when the value is
// missing or does not fit into 256 bytes with its terminating zero. The load loop does this per entry.
bool setting_read(const SettingEntry& e);
// Stores one setting as its string, keeping every other stored value; false on failure.
bool setting_write(const SettingEntry& e);
// One "name : value" line per setting into the log, in table order.
void settings_dump(Settings& s);

// Reads "Main Place"; true and `out` set when it is present and its normal rectangle's left edge
// lies in 0 .. screen_w - icon_w and its top edge in 0 .. screen_h - icon_h. The size is not
// checked: fit the rectangle to the screen with placement_clamp.
bool placement_load(WindowPlacement& out, int screen_w, int screen_h, int icon_w, int icon_h);
// Stores "Main Place" as its 44 bytes; false (and logged) when not written, which includes a
// normal rectangle that is empty, inverted or has an edge outside -32768 .. 32767.
bool placement_save(const WindowPlacement& p);

// A rectangle by its edges, as the placement keeps them: right and bottom lie just outside it.
struct PlacementRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// `r` fitted into `area`: width and height cut to the area's (an empty or inverted rectangle
// gets none), then moved by the least amount that puts it inside. Safe for any edge values.
PlacementRect placement_clamp(const PlacementRect& r, const PlacementRect& area);
