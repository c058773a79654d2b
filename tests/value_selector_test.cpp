// The value selector with several rows selected: the rows move as blocks, stopping at the ends.
#include "process_state.h"

#include "values/value_catalogue.h"
#include "values/value_selector.h"
#include "values/value_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string visible_keys()
{
    std::string keys;
    for (int row : value_selector_visible())
        keys += std::string(value_catalogue()[row].key) + " ";
    return keys;
}

std::vector<int> rows_of(std::initializer_list<const char*> keys)
{
    std::vector<int> rows;
    for (const char* k : keys)
        rows.push_back(value_row_by_key(k));
    return rows;
}

} // namespace

TEST(ValueSelectorRows, SelectedRowsMoveAsBlocksAndStopAtTheEnds)
{
    struct Case {
        std::initializer_list<const char*> selected;
        bool up;
        bool moved;
        const char* after;
    };
    const Case cases[] = {
        {{"a", "b"}, true, true, "a b L C H "},        // a block of two goes up past L
        {{"L", "a", "C"}, true, true, "L a C b H "},   // the block at the top stays; C goes on alone
        {{"L", "a"}, true, false, "L a b C H "},       // already at the top
        {{"L", "b"}, false, true, "a L C b H "},       // two separate rows, each one place
        {{"C", "H"}, false, false, "L a b C H "},      // already at the bottom
        {{"a", "H", "dEab"}, false, true, "L b a C H "},  // a hidden row is ignored
        {{}, true, false, "L a b C H "},
    };
    for (const Case& c : cases) {
        ScopedValueCatalogue catalogue;
        value_set_load_text("L\na\nb\nC\nH\n");
        const std::vector<int> rows = rows_of(c.selected);
        EXPECT_EQ(value_selector_move_rows(rows, c.up), c.moved) << c.after;
        EXPECT_EQ(visible_keys(), c.after);
        EXPECT_TRUE(value_positions_are_permutation());
    }
}
