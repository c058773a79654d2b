// The main window: its title and status bar, the stamp written at creation, and the placement
// saved at close and restored by the next window.
#include "base/host_services.h"
#include "base/paths.h"
#include "app/host_services_qt.h"
#include "app/main_window_qt.h"
#include "base/settings.h"
#include "base/settings_store.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

// Runs the event loop until `done` holds or `ms` have passed; returns `done`.
bool wait_until(const std::function<bool()>& done, int ms = 2000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        std::filesystem::remove(settings_store_path(), ec);  // no placement from an earlier test
        settings() = Settings{};
    }
    void TearDown() override { settings() = Settings{}; }
};

TEST_F(MainWindowTest, TitleStatusBarAndTimestamp)
{
    const auto before = static_cast<int32_t>(std::time(nullptr));
    MainWindow w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tintrack"));
    EXPECT_NE(w.findChild<QStatusBar*>(), nullptr);
    EXPECT_GE(settings().timestamp, before);
    EXPECT_LE(settings().timestamp, static_cast<int32_t>(std::time(nullptr)));
    EXPECT_FALSE(w.placement_restored());
}

TEST_F(MainWindowTest, PlacementSavedAtCloseIsRestoredByTheNextWindow)
{
    {
        MainWindow w;
        w.setGeometry(120, 90, 500, 400);
        w.show();
        ASSERT_TRUE(wait_until([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }));
        w.close();
    }
    // Closing saved the settings too.
    WindowPlacement stored;
    ASSERT_TRUE(placement_load(stored, 100000, 100000, 0, 0));
    EXPECT_EQ(stored.show_command, 1);
    EXPECT_EQ(stored.right - stored.left, 500);
    EXPECT_EQ(stored.bottom - stored.top, 400);

    MainWindow again;
    EXPECT_TRUE(again.placement_restored());
    EXPECT_EQ(again.geometry(), QRect(stored.left, stored.top, 500, 400));
    const WindowPlacement p = again.placement();
    EXPECT_EQ(p.left, stored.left);
    EXPECT_EQ(p.bottom, stored.bottom);
}

TEST_F(MainWindowTest, MaximisedPlacementShowsMaximisedAndOffScreenIsIgnored)
{
    WindowPlacement p;
    p.show_command = 3;
    p.left = 10, p.top = 20, p.right = 410, p.bottom = 320;
    ASSERT_TRUE(placement_save(p));
    {
        MainWindow w;
        ASSERT_TRUE(w.placement_restored());
        w.show_as_placed();
        EXPECT_TRUE(w.isMaximized());
        // The normal rectangle survives being maximised.
        const WindowPlacement back = w.placement();
        EXPECT_EQ(back.show_command, 3);
        EXPECT_EQ(back.left, 10);
        EXPECT_EQ(back.right, 410);
        w.close();
    }

    // A window saved on a monitor left of the primary screen opens at its default place.
    p.show_command = 1;
    p.left = -800, p.right = -400;
    ASSERT_TRUE(placement_save(p));
    MainWindow w;
    EXPECT_FALSE(w.placement_restored());
    EXPECT_GE(w.geometry().left(), 0);
}

TEST_F(MainWindowTest, AbsurdPlacementIsFittedToTheScreenAndNotSavedAgain)
{
    // A damaged size (right and bottom 0x7fffffff) must neither reach Qt, which would make a
    // window image of that size, nor be saved again at close.
    std::filesystem::create_directories(config_folder());
    {
        std::ofstream out(settings_store_path());
        out << "\"Main Place\"=hex:2c,00,00,00,00,00,00,00,01,00,00,00,00,00,00,00,00,00,00,00,00,00,"
               "00,00,00,00,00,00,0a,00,00,00,14,00,00,00,ff,ff,ff,7f,ff,ff,ff,7f\n";
    }
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        MainWindow w;
        ASSERT_TRUE(w.placement_restored());
        EXPECT_TRUE(available.contains(w.geometry())) << w.geometry().width() << "x" << w.geometry().height();
    }
    WindowPlacement stored;
    ASSERT_TRUE(placement_load(stored, 100000, 100000, 0, 0));
    EXPECT_TRUE(available.contains(QRect(stored.left, stored.top, stored.right - stored.left,
                                         stored.bottom - stored.top)))
        << stored.left << "," << stored.top << " - " << stored.right << "," << stored.bottom;
}

TEST_F(MainWindowTest, QtHostShowsStatusPartsAndRunsTimersAndPostedTasks)
{
    auto owned = std::make_unique<QtHost>();
    QtHost& qt_host = *owned;
    auto previous = set_host(std::move(owned));
    {
        MainWindow w(&qt_host);
        host().status_text(0, "Готово");
        host().status_text(2, "D65/10");
        const auto labels = w.statusBar()->findChildren<QLabel*>();
        QStringList texts;
        for (QLabel* l : labels)
            texts << l->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("Готово"))) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("D65/10")));

        int fired = 0, posted = 0;
        host().timer_start(1253, 10, [&] { ++fired; });
        host().timer_start(5, 10, [&] { ++fired; });
        host().timer_kill(5);
        std::thread([&] { host().post([&] { ++posted; }); }).join();
        EXPECT_TRUE(wait_until([&] { return fired > 0 && posted > 0; }));
        wait_until([] { return false; }, 50);  // time for the killed timer, had it run
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(posted, 1);
    }
    set_host(std::move(previous));
}

} // namespace
