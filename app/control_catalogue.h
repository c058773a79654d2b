// The built-in catalogue of every control the control panel can hold (key, command identifier,
// window class, styles, image, nominal height, default shortcut) and the table of key names that
// shortcuts in the language file are written with.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Window class of a panel control.
enum class ControlClass { Static, OmniButton, ComboBox, Edit, Button, Progress };

// Style bits the panel reads.
inline constexpr uint32_t kStyleDisabled = 0x08000000;     // created disabled
inline constexpr uint32_t kStyleCheckBox = 0x3;            // "button": automatic check box
inline constexpr uint32_t kStyleGroupHeader = 0x201;       // "static": centred, vertically centred
inline constexpr uint32_t kStyleList = 0x200003;           // drop-down list with vertical scroll bar
inline constexpr uint32_t kStyleSortedList = 0x200103;     // the same, sorted
inline constexpr uint32_t kStyleEdit = 0x800080;           // border, automatic horizontal scroll
inline constexpr uint32_t kStyleNumberEdit = 0x802080;     // the same, digits only
inline constexpr uint32_t kExStyleStaticEdge = 0x20000;    // group headers and separators
inline constexpr uint32_t kExStyleClientEdge = 0x200;      // edit fields

// Shortcut code: virtual-key code in the low byte plus these flags.
inline constexpr int kShortcutShift = 0x100;
inline constexpr int kShortcutCtrl = 0x200;
inline constexpr int kShortcutAlt = 0x400;

// One control of the catalogue. `key` begins with '@'; `id` is -1 for captions and separators.
struct CatalogueEntry {
    std::u16string_view key;
    int id;
    ControlClass control_class;
    uint32_t style;
    uint32_t ex_style;
    int image;     // button image number, 0 for none
    int height;    // nominal height: 16 headers and check boxes, 20 buttons and fields, 200 lists, 2 separators
    int shortcut;  // default shortcut code, 0 for none
};

// Every entry, in catalogue order.
std::span<const CatalogueEntry> control_catalogue();
// The entry whose key is exactly `key` (case-sensitive), or nullptr.
const CatalogueEntry* control_catalogue_find(std::u16string_view key);
// The window-class name: "static", "OmniBtn", "combobox", "edit", "button", "msctls_progress32".
std::u16string_view control_class_name(ControlClass c);

// Whether a shortcut on this style clicks the control (either of the two lowest style bits set)
// rather than sending its command.
constexpr bool style_clicks(uint32_t style) { return (style & 0x3) != 0; }

inline constexpr int kKeyNameSlots = 146;
// The name of virtual-key code `code` in shortcuts ("F5", "s", "Num0"), or "" when it has none.
std::string_view key_name(int code);
// A shortcut token as the language file writes it: one optional prefix "Shift+", "Ctrl+" or
// "Alt+" (case-sensitive), then a key name. An unknown name leaves only the prefix's flag.
int shortcut_from_token(std::string_view token);
// The token of a shortcut code ("Ctrl+s"); "" for 0. Codes combining several modifiers are written
// with each prefix in turn, which the language file cannot read back.
std::string shortcut_to_token(int code);
