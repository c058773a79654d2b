// The value selector with several rows selected by keys: they are hidden together, stay selected
// in the other list, and move up as one block.
#include "app/dialogs_qt.h"
#include "../process_state.h"
#include "values/value_catalogue.h"
#include "values/value_selector.h"
#include "values/value_set.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

std::vector<int> selected_rows(const QTreeWidget* list)
{
    std::vector<int> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            rows.push_back(list->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    return rows;
}

} // namespace

TEST(ValueSelectorRowsGui, ShiftSelectedRowsAreHiddenShownAndMovedTogether)
{
    ScopedValueCatalogue catalogue;
    value_set_load_text("L\na\nb\nC\nH\n");
    const int L = value_row_by_key("L"), a = value_row_by_key("a"), b = value_row_by_key("b");
    const int C = value_row_by_key("C"), h = value_row_by_key("H");
    QWidget* w = show_value_selector(nullptr, {});
    auto* hidden = w->findChild<QTreeWidget*>("hiddenList");
    auto* visible = w->findChild<QTreeWidget*>("visibleList");
    auto* hide = w->findChild<QPushButton*>("hideButton");
    ASSERT_EQ(visible->topLevelItemCount(), 5);

    // a, then Shift+Down twice: a, b and C.
    visible->setFocus();
    visible->setCurrentItem(visible->topLevelItem(1));
    QTest::keyClick(visible, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(visible, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(selected_rows(visible), (std::vector<int>{a, b, C}));
    QTest::mouseClick(hide, Qt::LeftButton);
    EXPECT_EQ(visible->topLevelItemCount(), 2);
    EXPECT_FALSE(value_catalogue()[a].visible || value_catalogue()[b].visible || value_catalogue()[C].visible);
    std::vector<int> now_hidden = selected_rows(hidden);
    std::sort(now_hidden.begin(), now_hidden.end());
    std::vector<int> expected{a, b, C};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(now_hidden, expected) << "the hidden rows stay selected in their new list";

    // ">>" brings them back; Up then moves the three past L as one block.
    QTest::mouseClick(w->findChild<QPushButton*>("showButton"), Qt::LeftButton);
    ASSERT_EQ(visible->topLevelItemCount(), 5);
    QTest::mouseClick(w->findChild<QPushButton*>("upButton"), Qt::LeftButton);
    EXPECT_EQ(value_selector_visible(), (std::vector<int>{a, b, C, L, h}));
    EXPECT_EQ(selected_rows(visible), (std::vector<int>{a, b, C}));
    QTest::mouseClick(w->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    QTest::qWait(20);
}
