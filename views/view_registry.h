// The views of the main window's tab row: each view is a widget that paints from its document
// (the window's), the selections and the settings at paint time, so the main window only has to call
// update() on the active view when any of those change.
#pragma once

#include "display/view_table.h"

#include <span>

class Document;
class QWidget;

struct ViewEntry {
    ViewKind kind;
    QWidget* (*create)(Document& doc, QWidget* parent);  // makes the view's widget, showing `doc`
};

// Every view built so far.
std::span<const ViewEntry> view_entries();
// The widget of the view showing `doc`, or nullptr when that view is not built.
QWidget* create_view(ViewKind kind, Document& doc, QWidget* parent);
