// The colorants dialog "ColorantsDialog": the database as a table whose name, density, price and
// concentration cells are edited in place, with add, delete and make-base commands.
#include "app/dialogs_qt.h"
#include "app/utf16_text_qt.h"

#include "base/host_services.h"
#include "base/text_catalogue.h"

#include "recipe/colorant_db.h"
#include "recipe/colorants_dialog.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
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

// Changes the database in place through the `colorants_dialog_*` functions and then rebuilds the
// whole table from it. Cancel only closes the window: this class keeps no copy of the database to
// restore.
class ColorantsWindow : public QDialog {
public:
    ColorantsWindow(QWidget* parent, ColorantDatabase& db) : QDialog(parent), db_(db)
    {
        setObjectName("ColorantsDialog");
        setWindowTitle(to_qstring(text16("RecipeColorantsCaption")));
        setSizeGripEnabled(true);
        table_ = new QTableWidget(0, kColorantColumns);
        table_->setObjectName("colorants");
        QStringList headers;
        for (int c = 0; c < kColorantColumns; ++c)
            headers << to_qstring(colorants_dialog_header(static_cast<ColorantColumn>(c)));
        table_->setHorizontalHeaderLabels(headers);
        // Only the first column (name) takes the spare width; the others keep their own size.
        table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        table_->verticalHeader()->setVisible(false);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setSelectionMode(QAbstractItemView::SingleSelection);
        // Editing is allowed for the table as a whole. `refill` removes the editable flag from the
        // columns `colorants_dialog_editable` rejects.
        table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::SelectedClicked);
        table_->setContextMenuPolicy(Qt::CustomContextMenu);
        // `itemChanged` also fires when cells are created or set from code. That is why `refill`
        // blocks the table's signals.
        connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { edited(item); });
        connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { menu(at); });

        add_ = new QPushButton(to_qstring(text16("RecipeColorantsAdd")));
        add_->setObjectName("addButton");
        auto* remove = new QPushButton(to_qstring(text16("RecipeColorantsRemove")));
        remove->setObjectName("deleteButton");
        auto* base = new QPushButton(to_qstring(text16("RecipeColorantsMakeBase")));
        base->setObjectName("baseButton");
        // Without this, Enter pressed while a cell or the table has focus could press whichever of
        // these buttons is the auto-default. Turning it off leaves Enter to the button box.
        for (QPushButton* b : {add_, remove, base})
            b->setAutoDefault(false);
        connect(add_, &QPushButton::clicked, this, [this] { add(); });
        connect(remove, &QPushButton::clicked, this, [this] { remove_selected(); });
        connect(base, &QPushButton::clicked, this, [this] {
            // `currentRow()` is -1 when no row is selected. The table is rebuilt only if the call
            // reports a change.
            if (colorants_dialog_make_base(db_, table_->currentRow()))
                refill();
        });
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(add_);
        buttons->addWidget(remove);
        buttons->addWidget(base);
        buttons->addStretch(1);
        buttons->addWidget(box);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(table_, 1);
        layout->addLayout(buttons);
        resize(640, 360);
        refill();
    }

private:
    // Rebuilds every cell from the database, keeping the selected row when it still exists, and
    // re-decides whether Add is allowed.
    void refill()
    {
        const int current = table_->currentRow();
        // Without the blocker each new item would raise `itemChanged`, call `edited`, and `edited`
        // would call `refill` again.
        const QSignalBlocker block(table_);
        table_->setRowCount(db_.count);
        for (int r = 0; r < db_.count; ++r)
            for (int c = 0; c < kColorantColumns; ++c) {
                const auto column = static_cast<ColorantColumn>(c);
                auto* item = new QTableWidgetItem(to_qstring(colorants_dialog_cell(db_, r, column)));
                if (!colorants_dialog_editable(column))
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                table_->setItem(r, c, item);
            }
        // A row index that no longer exists is not selected. For example, with 5 rows and row 4
        // selected, a delete leaves 4 rows; 4 is not below 4, so nothing is selected.
        if (current >= 0 && current < db_.count)
            table_->selectRow(current);
        add_->setEnabled(colorants_dialog_can_add(db_));
    }

    void add()
    {
        if (colorants_dialog_add(db_)) {
            refill();
            // After the rebuild, the last row is selected.
            table_->selectRow(db_.count - 1);
        }
    }

    void remove_selected()
    {
        if (colorants_dialog_delete(db_, table_->currentRow()))
            refill();
    }

    // Every edit, accepted or refused, ends in a rebuild so the cell shows the stored value.
    void edited(QTableWidgetItem* item)
    {
        // A refused text is shown; the refill shows the stored value again.
        show_refusal(
            colorants_dialog_edit(db_, item->row(), static_cast<ColorantColumn>(item->column()), to_u16string(item->text())));
        refill();
    }

    // Builds a two-entry menu whose entries are greyed under the same rules as the Add button and
    // the selection.
    void menu(const QPoint& at)
    {
        QMenu m(this);
        QAction* add = m.addAction(to_qstring(text16("RecipeAddColorant")));
        add->setEnabled(colorants_dialog_can_add(db_));
        QAction* remove = m.addAction(to_qstring(text16("RecipeRemoveColorant")));
        remove->setEnabled(table_->currentRow() >= 0);
        // The signal comes from a scroll area, so `at` is in viewport coordinates; it is mapped
        // from the viewport to the screen. `exec` returns null when the menu is dismissed, and
        // then neither branch runs.
        QAction* chosen = m.exec(table_->viewport()->mapToGlobal(at));
        if (chosen == add)
            this->add();
        else if (chosen == remove)
            remove_selected();
    }

    ColorantDatabase& db_;
    QTableWidget* table_ = nullptr;
    QPushButton* add_ = nullptr;
};

} // namespace

// Runs modally and returns true only for OK. Edits already made stay in `db` either way.
bool show_colorants_dialog(QWidget* parent, ColorantDatabase& db)
{
    ColorantsWindow w(parent, db);
    return w.exec() == QDialog::Accepted;
}
