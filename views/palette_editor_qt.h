// The palette editor of the spectrum graph: one row per palette entry with its caption, line width
// and colour swatch. A width cell is edited in place; a colour cell opens the colour chooser; the
// context menu gives the light and dark schemes. Every change goes into the process-wide palette
// at once and the graph is repainted.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>

class QTableWidget;

class PaletteEditor : public QDialog {
    Q_OBJECT
public:
    // `repaint` runs after every change of the palette.
    PaletteEditor(QWidget* parent, std::function<void()> repaint);

    QTableWidget* table() const { return table_; }
    // Replaces the colour chooser (tests): given the entry's colour, the chosen one or none.
    void set_colour_chooser(std::function<std::optional<uint32_t>(uint32_t)> chooser) { chooser_ = std::move(chooser); }
    // The context menu's schemes: 0 "Светлый", 1 "Тёмный".
    void apply_scheme(int scheme);
    // A click on a colour cell: the chooser opens on the entry's colour.
    void choose_colour(int entry);

private:
    void fill();
    void on_changed(int row, int column);

    QTableWidget* table_;
    std::function<void()> repaint_;
    std::function<std::optional<uint32_t>(uint32_t)> chooser_;
    bool filling_ = false;
};

// Opens the palette editor over `parent` (modeless, deleted when closed), or raises the one open
// already; `repaint` is called after each change so the spectrum graph shows it.
PaletteEditor* open_palette_editor(QWidget* parent, std::function<void()> repaint);
