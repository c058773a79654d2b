// The views of the main window's tab row, by tab name: each view is a widget that paints from the
// collections, the selections and the settings at paint time, so the main window only has to call
// update() on the active view when any of those change.
#pragma once

#include <span>
#include <string_view>

class QWidget;

struct ViewEntry {
    std::u16string_view name;              // the tab's name ("Spectrum", u"Измерения", ...)
    QWidget* (*create)(QWidget* parent);   // makes the view's widget
};

// Every view built, in the order of the tab row.
std::span<const ViewEntry> view_entries();
// The widget of the view named `name`, or nullptr when no view has that name.
QWidget* create_view(std::u16string_view name, QWidget* parent);
