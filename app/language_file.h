// The language file ("default.lng" for Russian, "english.lng" for English): which catalogue
// controls the panel shows, in which order, with which caption and keyboard shortcut, and the
// program's other texts ("&Key Text" lines, see base/text_catalogue.h). Text in code page 1251
// unless a comment line "; encoding: UTF-8" says otherwise; every line that does not begin with
// '@' (after spaces) is a comment to the panel. Read once at start-up into the process-wide panel list.
#pragma once

#include "app/control_catalogue.h"
#include "base/text_catalogue.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// One control of the panel: a copy of its catalogue entry with the file's shortcut, and its caption.
struct PanelEntry {
    CatalogueEntry control;  // `control.shortcut` is the file's (0 when the line has none)
    std::u16string caption;  // empty when the line gives none (never the key)
};

// The entries the text names, in file order. Lines are read as fgets reads them with a buffer of
// 256: a longer line continues as the next line. Unknown keys and malformed lines are skipped.
// Keys and captions are code page 1251, or UTF-8 when `utf8`.
std::vector<PanelEntry> language_parse(std::string_view text, bool utf8 = false);

// The file name of a language's file: "default.lng" (Russian) or "english.lng".
const char* language_file_name(Language language);

// Reads `path` into the panel list, replacing it, and its texts into the text catalogue; a missing
// or unreadable file leaves the list empty and the catalogue without translation.
void language_load(const std::string& path);
// The process-wide panel list.
std::span<const PanelEntry> panel_entries();
// Empties the panel list (tests).
void panel_entries_clear();

// Index of the first entry whose shortcut is `code`, or -1. Code 0 matches nothing.
int panel_find_shortcut(std::span<const PanelEntry> entries, int code);

// A control's height in pixels for nominal height `nominal` and font character height
// `char_height`: nominal × H / 12 when that product reaches 240, else 20; 2 and less unchanged.
int panel_control_height(int nominal, int char_height);
// The panel width: the widest caption plus 20 × H / 12 plus 9 pixels.
int panel_width(int widest_caption, int char_height);
