// Hands the entries read from an EXP database to the collections: each becomes a new standard
// with one spectrum and, when its recipe text named components, a recipe of colorants from the
// colorants database.
#pragma once

#include "exchange/exp_records.h"

#include <span>

class Collections;

// Creates one standard per entry, in order: instrument "CECSPERT" "EXP", serial number "012345",
// dated now, on the grid 360-750 nm by 10 nm. Colorants "Пигмент <name>" are found in the
// database or added to it (density 1.0, concentration 100.0); a component whose colorant cannot be
// had is skipped (logged). Returns how many standards were created.
int exp_import(Collections& collections, std::span<const ExpEntry> entries);
