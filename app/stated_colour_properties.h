// The window of a colour-only record ("Stated colour"): its L*a*b* and the illuminant and observer
// it is stated under, all editable. It also makes a new colour-only standard from what is typed.
#pragma once

#include "app/properties_table.h"
#include "measure/stated_colour.h"

class Collections;
struct Measurement;
struct SpectrumRecord;

// Field ids.
enum StatedColourPropertiesId : int {
    kScL = 130, kScA = 131, kScB = 132, kScIlluminant = 133, kScObserver = 134,
};

// The window: title "Заданный цвет" (English "Stated colour"), its size and control table.
WindowDescription stated_colour_properties_window();
// The fields of `colour`: L*, a*, b* "%f"; the illuminant list's names with the stated one
// selected (a stated name the list lacks is offered as the last entry, so that OK keeps it); the
// observers "CIE1931" and "CIE1964".
FieldMap stated_colour_properties_fields(const StatedColour& colour);
// The colour the fields give: numbers read as typed (a decimal comma accepted), L* within 0..100,
// a* and b* within ±200. A refusal names the field and leaves `out` unspecified.
FieldRefusal stated_colour_from_fields(const FieldMap& fields, StatedColour& out);
// OK on a record: its stated colour becomes the typed one; the owner and `collections` (the
// document of `s`) are marked modified. Refused (nothing changes) as stated_colour_from_fields
// refuses.
FieldRefusal stated_colour_properties_apply(Collections& collections, SpectrumRecord& s, const FieldMap& fields);

// The colour a new colour-only standard starts from: neutral mid-grey under the current
// illuminant and observer (D65/10° when none is selected).
StatedColour default_stated_colour();
// A new standard holding one colour-only record of `colour`, named as new standards are; nullptr
// when no memory.
Measurement* create_colour_only_standard(Collections& collections, const StatedColour& colour);
