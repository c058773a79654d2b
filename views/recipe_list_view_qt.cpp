// "Рецептуры": the recipes of the recipe selection in a table, a row per recipe or a row per
// colorant ("Recipe list mode"); "Копировать" puts the whole table on the clipboard.
#include "views/values_views.h"
#include "views/graph_paint_qt.h"

#include "collections/document.h"
#include "display/recipe_list.h"
#include "base/text_catalogue.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Compares the header, the row count and each cell's text. The number flag is left out, so two
// tables that differ only in alignment count as the same.
bool same(const RecipeTable& a, const RecipeTable& b)
{
    if (a.header != b.header || a.rows.size() != b.rows.size())
        return false;
    for (size_t r = 0; r < a.rows.size(); ++r) {
        if (a.rows[r].size() != b.rows[r].size())
            return false;
        for (size_t c = 0; c < a.rows[r].size(); ++c)
            if (a.rows[r][c].text != b.rows[r][c].text)
                return false;
    }
    return true;
}

// Reads the recipe table from the document on each paint and rebuilds the child table only when
// the texts have changed. The copy actions put the last table shown on the clipboard.
class RecipeListView : public QWidget {
public:
    RecipeListView(Document& doc, QWidget* parent) : QWidget(parent), doc_(doc), table_(new QTableWidget(this))
    {
        setObjectName(QStringLiteral("recipe_list_view"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(table_);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->verticalHeader()->hide();
        table_->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu position arrives in viewport coordinates and is mapped to the screen. The table
        // is copied only when the copy action is the one chosen.
        connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            QMenu menu(this);
            QAction* copy = menu.addAction(qt_text(text16("MenuCopy")));
            if (menu.exec(table_->viewport()->mapToGlobal(at)) == copy)
                copy_table();
        });
        // Key presses reach eventFilter before the table handles them, so Ctrl+C copies the whole
        // table, not just the selection.
        table_->installEventFilter(this);
        refill();
    }

protected:
    // Nothing is drawn here, since the child table paints itself. Each repaint instead re-reads
    // the document, and same() keeps an unchanged table from being rebuilt.
    void paintEvent(QPaintEvent*) override { refill(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == table_ && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier)) {
                copy_table();
                // Returning true consumes the key press, so the table never receives it.
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void copy_table()
    {
        // The locale's decimal point is passed on to the copied text.
        const char16_t point = QLocale().decimalPoint().front().unicode();
        QApplication::clipboard()->setText(QString::fromStdU16String(recipe_list_copy_text(shown_, point)));
    }

    // Rebuilt only when the content differs from the last fill (see the measurements list).
    void refill()
    {
        RecipeTable t = current_recipe_list_table(doc_.collections());
        // The column-count check forces the first fill, even when a new empty table equals the
        // default-constructed shown_.
        if (same(t, shown_) && table_->columnCount() != 0)
            return;
        shown_ = std::move(t);
        table_->setFont(values_view_font());
        table_->clear();
        table_->setColumnCount(static_cast<int>(shown_.header.size()));
        table_->setRowCount(static_cast<int>(shown_.rows.size()));
        QStringList header;
        for (const std::u16string& h : shown_.header)
            header << QString::fromStdU16String(h);
        table_->setHorizontalHeaderLabels(header);
        // Each row fills only as many cells as it has, and any columns past its end stay empty.
        for (size_t r = 0; r < shown_.rows.size(); ++r)
            for (size_t c = 0; c < shown_.rows[r].size(); ++c) {
                auto* item = new QTableWidgetItem(QString::fromStdU16String(shown_.rows[r][c].text));
                if (shown_.rows[r][c].number)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                table_->setItem(static_cast<int>(r), static_cast<int>(c), item);
            }
        table_->resizeColumnsToContents();
    }

    Document& doc_;
    QTableWidget* table_;
    // This is what copy_table copies, so the clipboard matches the screen.
    RecipeTable shown_;
};

}  // namespace

QWidget* create_recipe_list_view(Document& doc, QWidget* parent) { return new RecipeListView(doc, parent); }
