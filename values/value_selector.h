// The model of the value selector window ("Отображение величин"): the hidden rows sorted by
// caption, the visible rows in display order, and the changes the window makes live on the
// current set. The window only shows these lists and repaints after each change.
#pragma once

#include <span>
#include <string_view>
#include <vector>

// Row indices of the hidden rows, by caption in UTF-16 code-unit order (ties by row index).
std::vector<int> value_selector_hidden();
// Row indices of the visible rows, by position.
std::vector<int> value_selector_visible();

// ">>" and "<<": shows or hides a row; its position is kept. False for a row that is not in the
// list it is taken from.
bool value_selector_show(int row);
bool value_selector_hide(int row);
// "Up" / "Down": exchanges the positions of a visible row and its visible neighbour above
// (up = true) or below. False, nothing changed, at the top or bottom or for a hidden row.
bool value_selector_move(int row, bool up);
// "Up" / "Down" with several rows selected: each selected visible row moves one place, a run of
// selected neighbours together as a block; a block at the top (bottom) stays where it is, and so do
// selected rows right behind it. Hidden or unknown rows are ignored. False when nothing moved.
bool value_selector_move_rows(std::span<const int> rows, bool up);
// A caption edited in either list: non-empty text becomes the row's caption; empty text changes
// nothing (false).
bool value_selector_set_caption(int row, std::u16string_view text);
