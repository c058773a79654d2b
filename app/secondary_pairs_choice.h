// The model of the secondary-pairs dialog: up to two rows of an illuminant and an observer, read
// from and written to the "Secondary pairs" setting ("ILL/OBS,ILL/OBS"). The dialog shows the rows
// as drop-downs of the program's lists and writes them back on OK.
#pragma once

#include "colour/qc_judgement.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

struct Illuminant;
struct Observer;

// One row: indices into the illuminant and observer lists; illuminant -1 = no pair in this row.
struct PairChoice {
    int illuminant = -1;
    int observer = 0;
    bool operator==(const PairChoice&) const = default;
};
using PairChoices = std::array<PairChoice, kMaxSecondaryPairs>;

// The rows of the setting text, read as the judgement reads it: a text that does not read (an
// unknown name, more than two pairs) leaves every row empty, and `error`, when given, says why.
PairChoices pair_choices(std::string_view text, std::span<Illuminant* const> illuminants,
                         std::span<Observer* const> observers, std::string* error = nullptr);
// The setting text of the rows: the rows that name an illuminant as "NAME/OBSERVER", joined by
// ","; a row repeating an earlier one is left out.
std::string pairs_setting_text(const PairChoices& rows, std::span<Illuminant* const> illuminants,
                               std::span<Observer* const> observers);
