// Value sets: which catalogue rows are shown, in which order, under which caption and with which
// comment, kept in ".val" files of 8-bit code page 1251 text, one row per line:
//   [-]KEY [CAPTION] [# COMMENT]
// A leading "-" hides the row; a line that is empty, starts with "#" or names no row is ignored.
// The current set lives in the catalogue rows themselves.
#pragma once

#include <string>
#include <string_view>

// Longest line read, in bytes; a longer line is read in pieces, each taken as a line.
inline constexpr size_t kValueSetLineBytes = 255;

// One line read with the grammar. `key` empty when the line holds no key.
struct ValueSetLine {
    std::string_view key;
    bool hidden = false;
    std::string_view caption;  // code page 1251; empty when none
    std::string_view comment;  // code page 1251; empty when none
};

// Reads one line (without its line end; a carriage return or line feed in it ends the text).
ValueSetLine value_set_parse_line(std::string_view line);

// Replaces the current set by the one in `text`: rows named by the lines become visible (unless
// hidden) in the order of the lines, with their captions; every other row is hidden and follows
// in catalogue order. A key named again is ignored after its first line, so the positions stay a
// permutation. Comments are not read.
void value_set_load_text(std::string_view text);
// Fills in the captions and comments that rows do not have from `text`; changes nothing else.
void value_set_merge_text(std::string_view text);
// The current set as a file's text, one line per row in display order: "-" when hidden, the key,
// the caption from column 25, "# " and the comment from column 50 (each at least one blank after
// what precedes it), captions and comments in code page 1251 with "?" for what it lacks.
std::string value_set_text();

// The file forms; a file that cannot be read changes nothing (false). Saving writes atomically;
// false, nothing written, on failure.
bool value_set_load(const std::string& path);
bool value_set_merge(const std::string& path);
bool value_set_save(const std::string& path);

// The user's default set at start: "default.val" of the data folder when it exists, else that of
// the program folder; logs "Using '<path>'", loads it, then merges the captions and comments of
// the program folder's "default.val". Returns the path used.
std::string value_set_start(const std::string& data_folder, const std::string& program_folder);
// Choosing another set: loads `path`, then merges the program folder's "default.val".
bool value_set_choose(const std::string& path, const std::string& program_folder);
// At exit: saves the current set as "default.val" of the data folder, then releases every caption
// and comment. False when the set could not be saved.
bool value_set_finish(const std::string& data_folder);
