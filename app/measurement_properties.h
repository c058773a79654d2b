// "Measurement preferences": the window of one standard or sample. The comment (with its presets),
// the thickness and, for a standard, the tolerances and tolerance points are edited; the
// instrument, grid and link are shown read-only.
#pragma once

#include "app/properties_table.h"

class Collections;
struct Measurement;

// Field ids.
enum MeasurementPropertiesId : int {
    kMpComment = 102, kMpManufacturer = 103, kMpModel = 104, kMpSerial = 105, kMpReferenceSerial = 106,
    kMpSoftware = 107, kMpFirst = 108, kMpLast = 109, kMpStep = 110, kMpLinked = 111,
    kMpFormula = 112, kMpTolerance = 113,  // 113..118: dE, dL, da, db, dC, dH
    kMpPresets = 119, kMpPoints = 120, kMpModified = 121, kMpThickness = 122, kMpThicknessEverywhere = 123,
    kMpToleranceDialog = 124,  // "Допуски...": the standard's tolerance dialog
};

// The five comment presets: shown text and the keyword written into the comment.
struct CommentPreset {
    std::u16string_view shown;
    std::u16string_view keyword;
};
std::span<const CommentPreset> comment_presets();
// Index of the preset whose keyword equals `comment`, or -1.
int comment_preset_for(std::u16string_view comment);

// The window: title "Свойства измерения" (English "Measurement preferences"), its size and control table.
WindowDescription measurement_properties_window();
// The fields of `m`; a sample shows its linked standard's tolerances, disabled (empty without a link).
FieldMap measurement_properties_fields(const Measurement& m);
// OK: the comment, the thickness and (a standard only) the formula, the six tolerances and the
// four tolerance points. Numbers are typed numbers (decimal comma accepted); thickness and
// tolerances must not be negative. Any refused field refuses the whole OK and nothing changes.
// With "set this thickness everywhere" ticked and the comment "VUZ-smp", every other standard
// of `collections` with that comment takes the thickness. The measurement and `collections` (the
// document it belongs to) are marked modified.
FieldRefusal measurement_properties_apply(Collections& collections, Measurement& m, const FieldMap& fields);
// A preset chosen in the drop-down: its keyword goes into the comment field.
void measurement_properties_choice(int id, int index, FieldMap& fields);
// After the tolerance dialog stored a set in `m`: the formula and the six tolerance fields show it.
void measurement_properties_tolerance_fields(const Measurement& m, FieldMap& fields);
