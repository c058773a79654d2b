// The recipe dialog "RecipeDialog": the components of one recipe in the chosen unit with their
// shares and costs, the unit and shift choices, the component commands and the copy to the clipboard.
#include "app/dialogs_qt.h"
#include "app/utf16_text_qt.h"

#include "base/host_services.h"
#include "base/settings.h"
#include "base/text_catalogue.h"
#include "recipe/colorant_db.h"
#include "recipe/recipe.h"
#include "recipe/recipe_dialog.h"
#include "recipe/recipe_units.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A refused edit in an error box with the refusal's caption; a refusal without a message is silent.
void show_refusal(const Result& r)
{
    if (!r.ok() && !r.message().empty())
        host().message_box(r.message(), r.caption(), MessageIcon::Error, MessageButtons::Ok);
}

// The shift steps offered; an entry's index in this array is its index in the shift combo box.
constexpr int kShifts[] = {5, 10, 15};

// Works on the caller's recipe through the `recipe_dialog_*` functions and keeps no copy to
// restore. The value of `exec` is all that tells OK from Cancel.
class RecipeWindow : public QDialog {
public:
    RecipeWindow(QWidget* parent, Recipe& recipe) : QDialog(parent), recipe_(recipe)
    {
        setObjectName("RecipeDialog");
        setWindowTitle(to_qstring(text16("RecipeCaption")));
        setSizeGripEnabled(true);
        // Registers this recipe as the open one; the destructor clears the registration only if it
        // still points here.
        recipe_dialog_open(&recipe_);

        units_ = new QComboBox;
        units_->setObjectName("units");
        for (const RecipeUnit& u : kRecipeUnits)
            units_->addItem(to_qstring(recipe_unit_name(u)));
        units_->setCurrentIndex(current_recipe_scale().unit);
        connect(units_, &QComboBox::activated, this, [this](int unit) {
            // Changes the unit, then refills the table so amounts and headers are shown in the new
            // unit.
            recipe_change_unit(unit);
            refill();
        });
        shift_ = new QComboBox;
        shift_->setObjectName("shift");
        for (int s : kShifts)
            shift_->addItem(QString::number(s));
        // A stored shift not among 5, 10 and 15 makes `find` return the end (index 3), which `% 3`
        // turns into 0, that is, 5. A stored 10 gives index 1.
        shift_->setCurrentIndex(std::max(0, static_cast<int>(std::find(std::begin(kShifts), std::end(kShifts),
                                                                           settings().recipe_shift) - std::begin(kShifts)) % 3));
        // Only stores the new shift; the table is not refilled.
        connect(shift_, &QComboBox::activated, this, [](int i) { recipe_set_shift(kShifts[i]); });

        table_ = new QTableWidget(0, kRecipeColumns);
        table_->setObjectName("components");
        table_->verticalHeader()->setVisible(false);
        table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setSelectionMode(QAbstractItemView::SingleSelection);
        table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::SelectedClicked);
        table_->setContextMenuPolicy(Qt::CustomContextMenu);
        // Fires only for user edits, because `refill` blocks the table's signals while it sets
        // items. After each edit the table is rebuilt from the recipe, so a refused value is
        // replaced by the stored one.
        connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
            // A refused number is shown; the refill shows the stored amounts.
            show_refusal(recipe_dialog_edit(recipe_, item->row(), item->column(), to_u16string(item->text())));
            refill();
        });
        connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { menu(at); });

        auto* ok = new QPushButton(QStringLiteral("OK"));
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        auto* copy = new QPushButton(QStringLiteral("Copy"));
        copy->setObjectName("copyButton");
        // With auto-default off on all three buttons, pressing Enter while editing a cell presses
        // none of them.
        for (QPushButton* b : {ok, cancel, copy})
            b->setAutoDefault(false);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(copy, &QPushButton::clicked, this, [this] { copy_to_clipboard(); });

        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(to_qstring(text16("RecipeUnits"))));
        top->addWidget(units_, 1);
        top->addWidget(new QLabel(to_qstring(text16("RecipeStep"))));
        top->addWidget(shift_);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(copy);
        bottom->addStretch(1);
        bottom->addWidget(ok);
        bottom->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addWidget(table_, 1);
        layout->addLayout(bottom);
        resize(620, 340);
        refill();
    }

    ~RecipeWindow() override
    {
        if (recipe_dialog_recipe() == &recipe_)
            recipe_dialog_open(nullptr);
    }

private:
    // Reads the current scale each time, resetting the unit box and headers to match. Rows below
    // `component_count`, such as a total row, are entirely read-only. Component rows are editable
    // only in columns 0..2. For example, with three components, row 1 column 4 is read-only, and
    // so is all of row 3.
    void refill()
    {
        const RecipeScale scale = current_recipe_scale();
        units_->setCurrentIndex(scale.unit);
        const RecipeRow headers = recipe_dialog_headers(scale);
        QStringList h;
        for (const auto& s : headers)
            h << to_qstring(s);
        // The blocker covers the whole rebuild, including `setRowCount`, so `itemChanged` does not
        // reach `recipe_dialog_edit` for programmatic fills.
        const QSignalBlocker block(table_);
        table_->setHorizontalHeaderLabels(h);
        const std::vector<RecipeRow> rows = recipe_dialog_rows(recipe_, scale);
        table_->setRowCount(static_cast<int>(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < kRecipeColumns; ++c) {
                auto* item = new QTableWidgetItem(to_qstring(rows[r][static_cast<size_t>(c)]));
                // Names, amounts and shares of components are typed over; costs and the total are not.
                const bool component = static_cast<int>(r) < recipe_.component_count;
                if (!component || c > 2)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                table_->setItem(static_cast<int>(r), c, item);
            }
    }

    // Builds a fresh menu for each request. The add submenu lists the database's colorants in
    // index order and is disabled when no database is available or it is empty.
    void menu(const QPoint& at)
    {
        QMenu m(this);
        QMenu* add = m.addMenu(to_qstring(text16("RecipeAddColorant")));
        if (const ColorantDatabase* db = colorant_db()) {
            for (int i = 0; i < db->count; ++i) {
                QAction* a = add->addAction(to_qstring(std::u16string_view(db->colorants[i]->name)));
                connect(a, &QAction::triggered, this, [this, i] {
                    if (recipe_dialog_add_colorant(recipe_, i))
                        refill();
                });
            }
        }
        add->setEnabled(!add->isEmpty());
        QAction* remove = m.addAction(to_qstring(text16("RecipeRemoveColorant")));
        // The row is captured when the menu opens. Remove is disabled when no row is current (-1)
        // or the current row is not a component.
        const int row = table_->currentRow();
        remove->setEnabled(row >= 0 && row < recipe_.component_count);
        connect(remove, &QAction::triggered, this, [this, row] {
            if (recipe_dialog_remove_component(recipe_, row))
                refill();
        });
        QAction* copy = m.addAction(to_qstring(text16("RecipeCopyRecipe")));
        connect(copy, &QAction::triggered, this, [this] { copy_to_clipboard(); });
        // The click position is in viewport coordinates, so it is mapped to global coordinates
        // before the menu opens there.
        m.exec(table_->viewport()->mapToGlobal(at));
    }

    void copy_to_clipboard()
    {
        // The copied text uses the current scale, so it matches the unit the table shows.
        QApplication::clipboard()->setText(to_qstring(recipe_dialog_copy_text(recipe_, current_recipe_scale())));
    }

    Recipe& recipe_;
    QComboBox* units_ = nullptr;
    QComboBox* shift_ = nullptr;
    QTableWidget* table_ = nullptr;
};

} // namespace

bool show_recipe_dialog(QWidget* parent, Recipe& recipe)
{
    RecipeWindow w(parent, recipe);
    return w.exec() == QDialog::Accepted;
}
