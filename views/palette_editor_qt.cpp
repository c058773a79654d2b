/*
 * Edits the process-wide spectrum palette in a dialog: fill copies every entry into the table, and
 * each edit writes straight back into spectrum_palette() and then calls repaint_. Width cells are
 * edited in place and clamped in on_changed, colour cells go through chooser_, and the context
 * menu applies a whole scheme; after these last two, the table is refilled from the palette.
 * filling_ is raised around every write the code itself makes to the table, so cellChanged from
 * those writes is ignored. open_palette_editor keeps at most one dialog alive through g_open.
 */
#include "views/palette_editor_qt.h"

#include "base/text_catalogue.h"
#include "display/palette.h"
#include "views/graph_paint_qt.h"

#include <QAction>
#include <QColorDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum Column { kCaption, kWidth, kColour };

// QPointer turns null once the dialog deletes itself on close, so the next open builds a new one.
QPointer<PaletteEditor> g_open;

std::optional<uint32_t> system_colour_chooser(QWidget* parent, uint32_t rgb)
{
    const QColor chosen = QColorDialog::getColor(packed_colour(rgb), parent, QString());
    // An invalid colour means the dialog was cancelled; the mask keeps the 0xRRGGBB bits and drops
    // the alpha byte of QRgb.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen.rgb() & 0xFFFFFF;
}

} // namespace

PaletteEditor::PaletteEditor(QWidget* parent, std::function<void()> repaint)
    : QDialog(parent), table_(new QTableWidget(kPaletteEntries, 3, this)), repaint_(std::move(repaint))
{
    setWindowTitle(qt_text(text16("DlgPalTitle")));
    chooser_ = [this](uint32_t rgb) { return system_colour_chooser(this, rgb); };
    table_->setHorizontalHeaderLabels({qt_text(text16("DlgPalElement")), qt_text(text16("DlgPalWidth")), qt_text(text16("DlgPalColour"))});
    table_->verticalHeader()->hide();
    table_->setShowGrid(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked);
    table_->horizontalHeader()->setSectionResizeMode(kCaption, QHeaderView::Stretch);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(table_);
    // Filled before the cellChanged connection below, so building the table cannot reach
    // on_changed.
    fill();
    table_->resizeColumnToContents(kWidth);
    // Height is the summed row heights plus the header plus 16 pixels; width is fixed at 420.
    resize(420, table_->verticalHeader()->length() + table_->horizontalHeader()->height() + 16);

    connect(table_, &QTableWidget::cellChanged, this, &PaletteEditor::on_changed);
    connect(table_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == kColour)
            choose_colour(row);
    });
    connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* light = menu.addAction(qt_text(text16("DlgPalLight")));
        QAction* dark = menu.addAction(qt_text(text16("DlgPalDark")));
        QAction* picked = menu.exec(table_->viewport()->mapToGlobal(at));
        if (picked == light)
            apply_scheme(0);
        else if (picked == dark)
            apply_scheme(1);
    });
}

void PaletteEditor::fill()
{
    filling_ = true;
    const Palette& palette = spectrum_palette();
    for (int row = 0; row < kPaletteEntries; ++row) {
        auto* caption = new QTableWidgetItem(qt_text(palette_caption(row)));
        // Caption and colour cells lack ItemIsEditable, so only the width column opens an editor;
        // the colour is shown as the cell's background.
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table_->setItem(row, kCaption, caption);
        auto* width = new QTableWidgetItem;
        width->setData(Qt::EditRole, palette.entries[row].width);
        width->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        table_->setItem(row, kWidth, width);
        auto* colour = new QTableWidgetItem;
        colour->setBackground(packed_colour(palette.entries[row].colour));
        colour->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table_->setItem(row, kColour, colour);
    }
    filling_ = false;
}

void PaletteEditor::on_changed(int row, int column)
{
    if (filling_ || column != kWidth || row < 0 || row >= kPaletteEntries)
        return;
    QTableWidgetItem* item = table_->item(row, kWidth);
    // Non-numeric text converts to 0, so it and any value below 1 become 1; values above
    // kMaxLineWidth are cut to it.
    const int width = std::clamp(item->data(Qt::EditRole).toInt(), 1, kMaxLineWidth);
    spectrum_palette().entries[row].width = width;
    filling_ = true;  // shows the width as stored
    item->setData(Qt::EditRole, width);
    filling_ = false;
    if (repaint_)
        repaint_();
}

void PaletteEditor::choose_colour(int entry)
{
    if (entry < 0 || entry >= kPaletteEntries || !chooser_)
        return;
    const std::optional<uint32_t> chosen = chooser_(spectrum_palette().entries[entry].colour);
    if (!chosen)
        return;
    spectrum_palette().entries[entry].colour = *chosen & 0xFFFFFF;
    fill();
    if (repaint_)
        repaint_();
}

void PaletteEditor::apply_scheme(int scheme)
{
    // Any scheme number other than 1 gives the light scheme.
    palette_apply_scheme(spectrum_palette(), scheme == 1 ? PaletteScheme::Dark : PaletteScheme::Light);
    fill();
    if (repaint_)
        repaint_();
}

PaletteEditor* open_palette_editor(QWidget* parent, std::function<void()> repaint)
{
    // When a dialog is already open it is only raised, and the repaint passed on this call is not
    // used.
    if (!g_open) {
        g_open = new PaletteEditor(parent, std::move(repaint));
        g_open->setAttribute(Qt::WA_DeleteOnClose);
    }
    g_open->show();
    g_open->raise();
    g_open->activateWindow();
    return g_open;
}
