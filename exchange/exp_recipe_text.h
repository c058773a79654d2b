// The recipe text of an EXP record (its INFORM column): components "name/amount" joined by "+",
// for example "W1/90.5+K2/9.5".
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ExpComponent {
    std::u16string colorant;  // "Пигмент " and the name, as the colorants database keeps it
    double amount = 0;
};

// The components of a code page 1251 text: blanks before a name are skipped, the name runs to
// "/", the amount (read as atof reads it) to "+" or the end. An empty name makes no component,
// and neither does a last part without "/".
std::vector<ExpComponent> exp_recipe_components(std::string_view text);
