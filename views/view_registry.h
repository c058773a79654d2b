// The views of the main window's tab row: each view is a widget that paints from the
// collections, the selections and the settings at paint time, so the main window only has to call
// update() on the active view when any of those change.
#pragma once

#include "display/view_table.h"

#include <span>

class QWidget;

struct ViewEntry {
    ViewKind kind;
    QWidget* (*create)(QWidget* parent);  // makes the view's widget
};

// Every view built so far.
std::span<const ViewEntry> view_entries();
// The widget of the view, or nullptr when that view is not built.
QWidget* create_view(ViewKind kind, QWidget* parent);
