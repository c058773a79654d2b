// The properties windows as data: each window is a table of control descriptions (class, caption,
// id, position and size in dialog units, styles) with the content of its fields by id; the window
// hands the fields back by id when OK is pressed. One generic window routine shows any such table.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Styles the window routine reads.
inline constexpr uint32_t kCtlDisabled = 0x08000000;
inline constexpr uint32_t kCtlGroupBox = 0x7;        // "button": a group frame with a caption
inline constexpr uint32_t kCtlCheckBox = 0x3;        // "button": automatic check box
inline constexpr uint32_t kCtlDefaultButton = 0x1;   // "button": the default push button
inline constexpr uint32_t kCtlReadOnly = 0x800;      // "edit": read-only
inline constexpr uint32_t kCtlDropDownList = 0x200003;

inline constexpr int kIdOk = 100;
inline constexpr int kIdCancel = 101;

// One control of a window's table. x and width are in quarters of the window font's average
// character width, y and height in eighths of its character height.
struct ControlDescription {
    std::u16string_view class_name;  // "static", "edit", "combobox", "button", "SysListView32"
    std::u16string_view caption;
    int id;                          // -1 for labels and group frames
    int x, y, width, height;
    uint32_t style;
    uint32_t ex_style;
};

// A window: its title, client size in dialog units and controls.
struct WindowDescription {
    std::u16string_view title;
    int width, height;
    std::span<const ControlDescription> controls;
};

// The content of one field: the text of an edit, the entries and selection of a drop-down, the
// state of a check box, the cells of a list view (its columns in `columns`).
struct FieldContent {
    std::u16string text;
    std::vector<std::u16string> items;
    int selected = -1;
    bool checked = false;
    bool enabled = true;
    std::vector<std::u16string> columns;
    std::vector<std::vector<std::u16string>> rows;
};

// Fields by control id, into the window and back out of it.
using FieldMap = std::map<int, FieldContent>;

// Why OK was refused: the field, and the message shown (empty message: accepted).
struct FieldRefusal {
    int id = 0;
    std::u16string message;
    explicit operator bool() const { return !message.empty(); }
};

// Field texts as the windows print numbers, whatever the process locale: "%.<precision>f" and "%g".
std::u16string field_fixed(double value, int precision = 6);
std::u16string field_general(double value);
// A field read as a typed number (blanks around it ignored, a decimal comma read as the point).
// False when the field is absent or not a finite number.
bool field_number(const FieldMap& fields, int id, double& out);
// The same for one cell of a list view's rows.
bool cell_number(const FieldMap& fields, int id, size_t row, size_t column, double& out);
// "Введите число в поле «<label>»": the message of a refused number.
FieldRefusal refuse_number(int id, std::u16string_view label);
// `pattern` with its "%1" replaced by `part`.
std::u16string text_with(std::u16string_view pattern, std::u16string_view part);
// A caption of the tables (they give the Russian wording) as the interface language shows it: the
// catalogue's text whose Russian wording it is; a caption the catalogue lacks ("ΔL*", "OK") as it is.
std::u16string_view shown_caption(std::u16string_view caption);
