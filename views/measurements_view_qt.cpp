// "Измерения": a list with one row per spectrum and one column per visible value, refilled
// whenever the view is painted and its content has changed; its rows can be copied as text.
#include "views/values_views.h"
#include "views/graph_paint_qt.h"

#include "base/encoding.h"
#include "base/settings.h"
#include "base/text_catalogue.h"
#include "collections/document.h"
#include "display/measurements_list.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The view keeps in shown_ the table it last filled; painting compares a fresh table against it,
// and copying formats from it, so the clipboard gets what is on screen.
class MeasurementsView : public QWidget {
public:
    MeasurementsView(Document& doc, QWidget* parent) : QWidget(parent), doc_(doc), table_(new QTableWidget(this))
    {
        setObjectName(QStringLiteral("measurements_view"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(table_);
        table_->setShowGrid(true);
        table_->setWordWrap(false);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->verticalHeader()->hide();
        table_->horizontalHeader()->setDefaultSectionSize(100);
        table_->setContextMenuPolicy(Qt::CustomContextMenu);
        // menu.exec returns the chosen action, or null when the menu is dismissed, so only picking
        // the copy entry copies.
        connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            QMenu menu(this);
            QAction* copy = menu.addAction(qt_text(text16("MenuCopy")));
            if (menu.exec(table_->viewport()->mapToGlobal(at)) == copy)
                copy_rows();
        });
        // The filter sees the table's key presses before the table does, so Ctrl+C reaches
        // copy_rows.
        table_->installEventFilter(this);
        refill();
    }

    // The text "Копировать" puts on the clipboard now.
    std::u16string copy_text() const
    {
        std::vector<int> rows;
        // selectedRows gives one index per fully selected row; sorting puts them in table order,
        // whatever order they were picked in.
        for (const QModelIndex& i : table_->selectionModel()->selectedRows())
            rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        // Only the file name of the window's file path goes into the text; with no path set it is
        // empty.
        const QString file = QFileInfo(window()->windowFilePath()).fileName();
        return measurements_copy_text(utf8_to_utf16(settings().read_path), file.toStdU16String(), shown_, rows);
    }

protected:
    void paintEvent(QPaintEvent*) override { refill(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == table_ && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The test only asks that Control is held, so Ctrl+Shift+C copies too; returning true
            // keeps the key from the table.
            if (key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier)) {
                copy_rows();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void copy_rows() { QApplication::clipboard()->setText(QString::fromStdU16String(copy_text())); }

    // Rebuilds the rows and columns when what they show differs from the last fill (a fill changes
    // the child list, which repaints this widget again: unchanged content ends that cycle).
    void refill()
    {
        // The locale's decimal point is handed on as one UTF-16 unit, so the numbers use the
        // user's separator.
        const QChar point = QLocale().decimalPoint().front();
        MeasurementsTable t = measurements_table(current_measurements_input(doc_.collections(), doc_.conditions(), point.unicode()));
        // All three fields are compared in full on each paint; any difference, even in one cell,
        // rebuilds the whole table.
        if (t.captions == shown_.captions && t.spectra == shown_.spectra && t.cells == shown_.cells)
            return;
        shown_ = std::move(t);
        table_->setFont(values_view_font());
        // clear drops every item and the header labels, so no cell from the last fill survives
        // into rows that now hold less.
        table_->clear();
        table_->setColumnCount(static_cast<int>(shown_.captions.size()));
        table_->setRowCount(static_cast<int>(shown_.cells.size()));
        QStringList captions;
        for (const std::u16string& c : shown_.captions)
            captions << QString::fromStdU16String(c);
        table_->setHorizontalHeaderLabels(captions);
        // Each fill sets all columns back to 100 pixels, so a width the user dragged lasts only
        // until the content next changes.
        for (int c = 0; c < table_->columnCount(); ++c)
            table_->setColumnWidth(c, 100);
        // A row with fewer cells than there are captions leaves its last columns empty.
        for (size_t r = 0; r < shown_.cells.size(); ++r)
            for (size_t c = 0; c < shown_.cells[r].size(); ++c)
                table_->setItem(static_cast<int>(r), static_cast<int>(c),
                                new QTableWidgetItem(QString::fromStdU16String(shown_.cells[r][c])));
    }

    Document& doc_;
    QTableWidget* table_;
    MeasurementsTable shown_;
};

}  // namespace

QWidget* create_measurements_view(Document& doc, QWidget* parent) { return new MeasurementsView(doc, parent); }
