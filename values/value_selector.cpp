#include "values/value_selector.h"

#include "values/value_catalogue.h"

#include <algorithm>

namespace {

bool valid(int row)
{
    return row >= 0 && row < kValueRowCount;
}

} // namespace

std::vector<int> value_selector_hidden()
{
    const auto rows = value_catalogue();
    std::vector<int> out;
    for (int i = 0; i < kValueRowCount; ++i)
        if (!rows[i].visible)
            out.push_back(i);
    std::stable_sort(out.begin(), out.end(),
                     [&](int a, int b) { return value_compare_caption(rows[a], rows[b]) < 0; });
    return out;
}

std::vector<int> value_selector_visible()
{
    const auto rows = value_catalogue();
    std::vector<int> out;
    for (int i = 0; i < kValueRowCount; ++i)
        if (rows[i].visible)
            out.push_back(i);
    std::stable_sort(out.begin(), out.end(),
                     [&](int a, int b) { return value_compare_position(rows[a], rows[b]) < 0; });
    return out;
}

bool value_selector_show(int row)
{
    if (!valid(row) || value_catalogue()[row].visible)
        return false;
    value_catalogue()[row].visible = 1;
    return true;
}

bool value_selector_hide(int row)
{
    if (!valid(row) || !value_catalogue()[row].visible)
        return false;
    value_catalogue()[row].visible = 0;
    return true;
}

bool value_selector_move(int row, bool up)
{
    if (!valid(row) || !value_catalogue()[row].visible)
        return false;
    const std::vector<int> visible = value_selector_visible();
    const auto at = std::find(visible.begin(), visible.end(), row);
    if (up ? at == visible.begin() : at + 1 == visible.end())
        return false;
    const int neighbour = up ? *(at - 1) : *(at + 1);
    // Only two positions change places, so the positions stay a permutation.
    std::swap(value_catalogue()[row].position, value_catalogue()[neighbour].position);
    return true;
}

bool value_selector_move_rows(std::span<const int> rows, bool up)
{
    std::vector<int> visible = value_selector_visible();
    if (!up)
        std::reverse(visible.begin(), visible.end());
    const auto selected = [&](int row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    bool moved = false;
    bool blocked = true;  // the edge itself blocks the first row
    for (size_t i = 0; i < visible.size(); ++i) {
        if (!selected(visible[i])) {
            blocked = false;
            continue;
        }
        if (blocked)
            continue;
        // Neighbours exchange positions, so the positions stay a permutation.
        std::swap(value_catalogue()[visible[i]].position, value_catalogue()[visible[i - 1]].position);
        std::swap(visible[i], visible[i - 1]);
        moved = true;
    }
    return moved;
}

bool value_selector_set_caption(int row, std::u16string_view text)
{
    if (!valid(row) || text.empty())
        return false;
    value_catalogue()[row].custom_label = std::u16string(text);
    return true;
}
