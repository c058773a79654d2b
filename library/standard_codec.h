// A standard as the library stores it: one binary value holding every field of a measurement that
// outlives a session (names and texts, the grid, each spectrum's values and conditions, the
// stated colour of a colour-only standard, the tolerance set, custom values, recipes with their
// colorants by name and amount). Links, tree state and computed colour are not stored.
//
// Layout: "TTSD", a format number, then sections (tag byte, byte length, bytes) so that two
// values can say which parts of a standard differ. Numbers are little-endian; doubles keep their
// bits; texts are UTF-16 code units with a length.
#pragma once

#include "library/library_result.h"
#include "measure/measurement.h"

#include <string>
#include <string_view>

struct ColorantDatabase;

// The standard's bytes; without its creation times (written as 0), bytes that compare two
// standards whatever their times.
std::string standard_encode(const Measurement& m, bool with_times = true);
// The measurement the bytes hold, a standard owning its spectra and recipes. Recipe components
// take their colorants from `colorants` (found by name, else added); without a database the
// recipes are left out (enough for colour, as the search index needs). BadData for bytes this
// format cannot hold.
LibraryResult<MeasurementPtr> standard_decode(std::string_view bytes, ColorantDatabase* colorants);
// What differs between two encoded standards, as a short text ("spectra, tolerances"); "no change"
// when they are the same.
std::string standard_changes(std::string_view before, std::string_view after);
