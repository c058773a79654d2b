// The measurements list ("Измерения"): one row per spectrum (the current standard, then the
// selected spectra) and one column per visible catalogue row in display order, and the text its
// copy command puts on the clipboard.
#pragma once

#include "values/value_catalogue.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

class Collections;
struct SpectrumRecord;

// Longest cell in UTF-16 characters (the formatters' buffer less its terminator) and longest
// clipboard text; longer text is cut.
inline constexpr size_t kListCellChars = 255;
inline constexpr size_t kListCopyChars = 65535;

struct MeasurementsInput {
    SpectrumRecord* standard = nullptr;  // the current standard spectrum, or none
    SpectrumRecord* sample = nullptr;    // the current sample spectrum, or none
    bool show_standard = true;           // the "Show standard" setting
    ValueContext values;                 // conditions and the selection list in order
    char16_t decimal = u'.';             // the user's decimal separator for numbers in cells
};

struct MeasurementsTable {
    std::vector<std::u16string> captions;            // one per column
    std::vector<SpectrumRecord*> spectra;            // one per row
    std::vector<std::vector<std::u16string>> cells;  // [row][column]; blank values are empty
};

// The spectra of the rows, in order: the standard first when it is shown (the setting is on, there
// is no sample or the sample is the standard), then the selected spectra other than the standard.
std::vector<SpectrumRecord*> measurements_rows(const MeasurementsInput& in);
// The whole table; refreshes the colour block of every row's spectrum before formatting it.
MeasurementsTable measurements_table(const MeasurementsInput& in);
// The list's input now: the collections' current spectra and selection, "Show standard" and the
// document's colour conditions `cc`, with `decimal` as separator.
MeasurementsInput current_measurements_input(const Collections& collections, const ColourConditions& cc,
                                             char16_t decimal);

// The clipboard text of "Копировать": the folder and file name line, the captions line and the
// cells of `selected_rows` (row indices into the table), tab-separated, each line ended by "\r\n".
// `folder` and `file_name` are joined with a '/' when the folder does not end with one.
std::u16string measurements_copy_text(std::u16string_view folder, std::u16string_view file_name,
                                      const MeasurementsTable& table, std::span<const int> selected_rows);

// `text` with every '.' between two digits replaced by `decimal`: the "C" numbers the formatters
// write, shown in the user's convention. Other points (names, dates) stay.
std::u16string localise_decimal(std::u16string text, char16_t decimal);
