#include "app/main_window_qt.h"

#include "base/encoding.h"
#include "app/host_services_qt.h"
#include "base/settings.h"
#include "base/settings_store.h"
#include "app/core_start.h"
#include "app/startup.h"
#include "colour/colour_selections.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "base/paths.h"
#include "values/value_set.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include <ctime>
#include <string>

namespace {

// Show commands of the placement record.
constexpr int32_t kShowNormal = 1;
constexpr int32_t kShowMinimised = 2;
constexpr int32_t kShowMaximised = 3;

} // namespace

MainWindow::MainWindow(QtHost* host, QWidget* parent) : QMainWindow(parent), host_(host)
{
    setWindowTitle(QStringLiteral("Tintrack"));
    setCentralWidget(new QWidget(this));
    statusBar();
    resize(1000, 700);
    if (host_)
        host_->attach(this);

    settings().timestamp = static_cast<int32_t>(std::time(nullptr));
    core_start();
    restore_placement();
    show_colour_selection();
}

void MainWindow::show_colour_selection()
{
    // Until the selectors exist, the status bar tells which illuminant and observer are in use.
    const ColourSelections& selected = colour_selections();
    std::string text = selected.illuminant ? selected.illuminant->name : "-";
    if (selected.observer)
        text += std::string(", ") + selected.observer->name + " (" +
                utf16_to_utf8(cp1251_to_utf16(selected.observer->short_name)) + ")";
    host().status_text(0, text);
}

MainWindow::~MainWindow()
{
    save_at_exit();
    if (host_)
        host_->attach(nullptr);
}

void MainWindow::restore_placement()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize size = screen->size();
    const int icon = style()->pixelMetric(QStyle::PM_LargeIconSize);
    WindowPlacement p;
    if (!placement_load(p, size.width(), size.height(), icon, icon))
        return;
    placement_restored_ = true;
    // The stored size is fitted to the screen's free area: a damaged one would otherwise become a
    // window (and a window image) of that size, and be saved again at exit.
    const QRect free = screen->availableGeometry();
    const PlacementRect r = placement_clamp(
        {p.left, p.top, p.right, p.bottom},
        {free.x(), free.y(), free.x() + free.width(), free.y() + free.height()});
    if (r.right > r.left && r.bottom > r.top)
        setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    else
        move(r.left, r.top);
    // A window closed while minimised comes back as a normal window.
    show_command_ = p.show_command == kShowMaximised ? kShowMaximised : kShowNormal;
}

void MainWindow::show_as_placed()
{
    if (show_command_ == kShowMaximised)
        showMaximized();
    else
        show();
}

WindowPlacement MainWindow::placement() const
{
    WindowPlacement p;
    p.show_command = isMaximized() ? kShowMaximised : isMinimized() ? kShowMinimised : kShowNormal;
    p.min_x = p.min_y = -1;  // no minimised or maximised position of its own
    p.max_x = p.max_y = -1;
    QRect r = normalGeometry();
    if (!r.isValid())
        r = geometry();
    p.left = r.x();
    p.top = r.y();
    p.right = r.x() + r.width();
    p.bottom = r.y() + r.height();
    return p;
}

void MainWindow::save_at_exit()
{
    if (saved_)
        return;
    saved_ = true;
    // The value set is saved first; the other exit steps (instrument, final backup, palette) come
    // before the settings and then the placement, which are the last things written.
    value_set_finish(data_folder());
    startup_save_settings(placement());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    save_at_exit();
    event->accept();
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (!painted_) {
        painted_ = true;
        // Announce once this paint has reached the screen.
        QTimer::singleShot(0, this, &MainWindow::first_shown);
    }
}
