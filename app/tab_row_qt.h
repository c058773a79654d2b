// The row of view tabs over the active view. The tabs follow the view table ("Log" only with the
// "Terminal" setting); without "Show tabs" there is no tab row and the view stays as it is. The
// views come from the view registry; a view not built yet shows an empty area.
#pragma once

#include "display/view_table.h"

#include <QWidget>

#include <map>
#include <vector>

class Document;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

class TabRow : public QWidget {
    Q_OBJECT
public:
    // The views show `doc`, which outlives the row.
    TabRow(Document& doc, ViewKind initial, QWidget* parent = nullptr);

    // Rebuilds the tabs for these settings; the active view is kept while it is still listed.
    void rebuild(bool terminal, bool show_tabs);
    // Makes `kind` the active view (when it is listed).
    void activate(ViewKind kind);
    ViewKind active() const { return active_; }
    // The tab row, or nullptr while "Show tabs" is off.
    QTabBar* tabs() const { return tabs_; }
    // The active view's widget (an empty area for a view not built).
    QWidget* active_widget() const;
    // The views in tab order.
    const std::vector<ViewKind>& listed() const { return listed_; }
    // Asks the active view to repaint.
    void refresh();

signals:
    void view_changed(ViewKind kind);

private:
    QWidget* widget_for(ViewKind kind);

    Document& doc_;
    QVBoxLayout* layout_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::map<ViewKind, QWidget*> widgets_;
    std::vector<ViewKind> listed_;
    ViewKind active_;
};
