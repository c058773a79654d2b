// What the colorants dialog shows and does, as functions the window calls: the columns, the cell
// texts of each colorant and the add, delete, make-base and edit commands. Every change marks the
// database modified; the window then refills its list.
#pragma once

#include "base/result.h"

#include <string>
#include <string_view>

struct Colorant;
struct ColorantDatabase;

enum class ColorantColumn : int { Name = 0, Density, Price, Concentration, Base, Used };
inline constexpr int kColorantColumns = 6;

// Header of a column ("Колорант", "Плотность", "Цена за кг.", "Конц. %", "База", "Исп").
std::u16string_view colorants_dialog_header(ColorantColumn column);
// Whether a column is edited in place (name, density, price, concentration).
bool colorants_dialog_editable(ColorantColumn column);
// Text of the cell of colorant `row`: name, density "%f", price "%.2f", concentration "%.2f",
// "*" for the base, use count "%d". Empty for a row that does not exist.
std::u16string colorants_dialog_cell(const ColorantDatabase& db, int row, ColorantColumn column);

// The add command is enabled while the database has room.
bool colorants_dialog_can_add(const ColorantDatabase& db);
// Appends a colorant made from the new-colorant template; nullptr when full.
Colorant* colorants_dialog_add(ColorantDatabase& db);
// Deletes colorant `row` when no recipe uses it; false otherwise.
bool colorants_dialog_delete(ColorantDatabase& db, int row);
// Makes colorant `row` the base; false when there is no such row.
bool colorants_dialog_make_base(ColorantDatabase& db, int row);
// Stores the text typed into a cell: a new name (refused when another colorant has it, ignoring
// case, or when empty), a density above 0, a price or concentration of at least 0. A refused text
// changes nothing; the refusal carries the text the operator is shown and the caption
// "Колоранты" (none for a cell that cannot be edited).
Result colorants_dialog_edit(ColorantDatabase& db, int row, ColorantColumn column, std::u16string_view text);

// Renames colorant `c` of `db`: false (nothing changed) when the name is empty or another
// colorant has it, ignoring case. Shared by the colorants and the recipe dialogs.
bool colorant_rename(ColorantDatabase& db, Colorant& c, std::u16string_view name);
