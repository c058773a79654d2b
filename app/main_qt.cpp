// tintrack [FILE]: the desktop application. Start-up, the main window (opening FILE when given),
// the event loop and exit.
#include "app/command_ids.h"
#include "app/control_panel_qt.h"
#include "app/host_services_qt.h"
#include "app/keyboard_hook_qt.h"
#include "app/language_file.h"
#include "app/main_window_qt.h"
#include "app/startup.h"
#include "base/log.h"
#include "base/text_catalogue.h"
#include "device/connection.h"
#include "display/log_ring.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    const auto started = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    // QApplication adopts the user's locale; numbers in files and the log keep a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    auto owned_host = std::make_unique<QtHost>();
    QtHost& qt_host = *owned_host;
    set_host(std::move(owned_host));

    // The Log view shows the lines written from the very start.
    log_ring_attach();
    StartupState state;
    if (std::optional<int> code = startup_begin(state, host())) {
        set_host(nullptr);
        return *code;
    }
    // Qt's own dialogs (files, colours, printing) speak the interface language too; without the
    // translations installed they stay English.
    QTranslator qt_texts;
    if (text_language() == Language::Russian &&
        qt_texts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_texts);

    int exit_code = 0;
    {
        MainWindow window(&qt_host);
        // The panel from the language file, in the window's tool window (which owns it); its
        // shortcuts pause while a file or font dialog is open.
        auto* panel = new ControlPanel(panel_entries());
        window.set_panel(panel, panel);
        QObject::connect(panel, &ControlPanel::command, &window, &MainWindow::on_command);
        // The port list is looked up again each time it drops down (an adapter may have been plugged in).
        QObject::connect(panel, &ControlPanel::list_opening, &window, [&window](int id) {
            if (id == static_cast<int>(CommandId::DevicePort))
                window.connection().refresh_ports();
        });
        KeyboardHook hook(*panel);
        window.set_keyboard_hook(&hook);
        QObject::connect(&window, &MainWindow::system_dialog, &hook,
                         [&hook](bool open) { open ? hook.remove() : hook.install(); });
        hook.install();
        // TINTRACK_EXIT_AFTER_SHOW=1: report the time until the window is first on screen and quit
        // (start-up time measurements).
        if (const char* v = std::getenv("TINTRACK_EXIT_AFTER_SHOW"); v && *v && *v != '0') {
            QObject::connect(&window, &MainWindow::first_shown, &window, [&window, started] {
                const double ms = std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - started).count();
                log_printf("main: window shown after %.1f ms\n", ms);
                // Wall-clock time as well, so that a launcher can measure from before exec().
                const auto wall_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::system_clock::now().time_since_epoch()).count();
                std::printf("shown_ms %.1f\nshown_at_ns %lld\n", ms, static_cast<long long>(wall_ns));
                std::fflush(stdout);
                window.close();
            });
        }
        // Qt has taken its own options out of argv: what is left first is the file to open.
        window.start_run(argc > 1 && argv[1] ? argv[1] : "");
        window.show_as_placed();
        exit_code = QApplication::exec();
        window.set_keyboard_hook(nullptr);
    }
    startup_end(state);
    set_host(nullptr);  // the Qt host goes before the application object
    return exit_code;
}
