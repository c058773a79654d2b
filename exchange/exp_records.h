// The records segment of an EXP database: the columns the program uses, found by name, and the
// walk over the fixed-size record slots into entries that hold everything a standard is made of.
#pragma once

#include "exchange/exp_error.h"
#include "exchange/exp_header.h"
#include "exchange/exp_item_table.h"
#include "exchange/exp_mode.h"
#include "exchange/exp_recipe_text.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One record that is not deleted.
struct ExpEntry {
    std::u16string name;         // TYPE: the spectrum's name
    std::vector<double> values;  // SPECTRAL as fractions, one per element of the column
    ExpMode mode;                // MODE
    std::vector<ExpComponent> recipe;  // INFORM; empty without the column or components
};

// Logs the counts of enabled and deleted records, finds the columns NAME, SPECTRAL, TYPE and MODE
// (and INFORM when there) and appends every record slot that is not deleted to `out`. None, or
// RecordsOutside, a missing column, or SpectralNotFloats; `out` may then hold some entries.
ExpError exp_read_records(std::span<const uint8_t> file, const ExpDescriptor& descriptor, const ExpLayout& layout,
                          std::vector<ExpEntry>& out);
