// Closing the main window while the automatic connection is inside a slow `connect`: the window
// stays live, says that it waits for the instrument, and goes through the exit steps by itself
// once the thread has ended.
#include "app/host_services_qt.h"
#include "app/main_window_qt.h"
#include "base/fixed_text.h"
#include "base/host_services.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/settings_store.h"
#include "device/connection.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStatusBar>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

#include <unistd.h>

namespace {

bool wait_until(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

QStringList status_texts(const MainWindow& w)
{
    QStringList texts;
    for (const QLabel* l : w.statusBar()->findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

TEST(InstrumentExit, ClosingWhileConnectingKeepsTheWindowLiveUntilTheThreadHasEnded)
{
    std::error_code ec;
    std::filesystem::remove(settings_store_path(), ec);
    settings() = Settings{};
    copy_text(settings().device_name, "simulator.drv");
    settings().device_auto = 1;
    // The try to connect lasts until the hold file goes, and fails; the simulator has no stop
    // request, so the thread ends only when the test lets the try end.
    const std::filesystem::path hold =
        std::filesystem::temp_directory_path() / ("tintrack-connect-hold-" + std::to_string(getpid()));
    std::ofstream(hold).put('\n');
    setenv("TT_SIM_CONNECT_HOLD", hold.c_str(), 1);
    setenv("TT_SIM_CONNECT_FAILURES", "1000", 1);
    std::mutex mutex;
    std::string logged;
    log_set_sink([&](std::string_view text) {
        std::lock_guard lock(mutex);
        logged += text;
    });
    auto contains = [&](const std::string& part) {
        std::lock_guard lock(mutex);
        return logged.find(part) != std::string::npos;
    };
    auto owned = std::make_unique<QtHost>();
    QtHost& qt_host = *owned;
    auto previous = set_host(std::move(owned));
    {
        MainWindow w(&qt_host, nullptr, {.driver_folder = TINTRACK_BIN_DIR});
        w.show();
        w.start_run("");
        ASSERT_TRUE(wait_until([&] { return contains("sim: Connecting on"); }, 10000));

        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(status_texts(w).contains(QStringLiteral("Ожидание прибора...")))
            << status_texts(w).join('|').toStdString();
        EXPECT_FALSE(std::filesystem::exists(settings_store_path()));  // the exit steps wait too
        wait_until([] { return false; }, 100);  // the window goes on living meanwhile
        EXPECT_TRUE(w.isVisible());

        std::filesystem::remove(hold);  // the instrument's try ends
        ASSERT_TRUE(wait_until([&] { return !w.isVisible(); }, 20000));
        EXPECT_FALSE(w.connection().autoconnect_running());
        EXPECT_TRUE(contains(" finished, conn: 0, auto: 1, ret: 0x00000000\n"));
        EXPECT_TRUE(std::filesystem::exists(settings_store_path()));
    }
    set_host(std::move(previous));
    log_set_sink({});
    unsetenv("TT_SIM_CONNECT_HOLD");
    std::filesystem::remove(hold, ec);
    unsetenv("TT_SIM_CONNECT_FAILURES");
    std::filesystem::remove(settings_store_path(), ec);
    settings() = Settings{};
}

} // namespace
