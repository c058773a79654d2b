// The window's calibration against the simulated instrument: the operator is asked for each
// reference before the instrument measures it, and the information window shows while it does.
#include "../device_fixture.h"
#include "../process_state.h"

#include "app/command_ids.h"
#include "app/device_dialogs_qt.h"
#include "app/main_window_qt.h"
#include "base/fixed_text.h"
#include "base/settings_store.h"
#include "device/connection.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One thing the operator sees: a message box, a status text (field 0) or the information window.
struct Seen {
    std::string what;  // "box", "status" or "info"
    std::string text;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << s.what << ": " << s.text;
}

// Notes each information window as it is shown, with the number of host calls made before it.
class InfoBoxWatch : public QObject {
public:
    explicit InfoBoxWatch(RecordingHost& host) : host_(host) { qApp->installEventFilter(this); }
    ~InfoBoxWatch() override { qApp->removeEventFilter(this); }

    struct Shown {
        size_t after_calls;
        std::string text;
    };
    std::vector<Shown> shown;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && object->objectName() == QStringLiteral("InfoBox"))
            if (auto* label = object->findChild<QLabel*>())
                shown.push_back({host_.calls().size(), label->text().toStdString()});
        return false;
    }

private:
    RecordingHost& host_;
};

class CalibrationOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        fs::remove(settings_store_path(), ec);
        folder_ = fs::temp_directory_path() / ("tintrack-cal-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        copy_text(settings().read_path, std::string_view(folder_.string()));
        copy_text(settings().write_path, std::string_view(folder_.string()));
        copy_text(settings().device_name, "simulator.drv");
        window_ = std::make_unique<MainWindow>(nullptr, nullptr, MainWindowOptions{.driver_folder = TINTRACK_BIN_DIR});
    }
    void TearDown() override
    {
        window_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    void command(CommandId id) { window_->on_command(command_int(id)); }
    bool wait_for(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            host_->run_posted();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (done())
                return true;
        }
        return done();
    }
    bool box_shown(std::string_view text) const
    {
        for (const HostCall& c : host_->calls(HostCall::Kind::MessageBox))
            if (c.text == text)
                return true;
        return false;
    }
    // Message boxes, status texts and information windows in the order they came.
    std::vector<Seen> seen(const InfoBoxWatch& watch) const
    {
        const std::vector<HostCall> calls = host_->calls();
        std::vector<Seen> out;
        size_t info = 0;
        for (size_t i = 0; i <= calls.size(); ++i) {
            for (; info < watch.shown.size() && watch.shown[info].after_calls == i; ++info)
                out.push_back({"info", watch.shown[info].text});
            if (i == calls.size())
                break;
            if (calls[i].kind == HostCall::Kind::MessageBox)
                out.push_back({"box", calls[i].text});
            else if (calls[i].kind == HostCall::Kind::StatusText && calls[i].part == 0)
                out.push_back({"status", calls[i].text});
        }
        return out;
    }

    ScopedColourState colour_{true};
    ScopedSettings settings_;
    ScopedRecordingHost host_;
    // The step after a reference takes the instrument 100 ms: the window has read the prompt of
    // the step before by then.
    ScopedEnv env_{{"TT_SIM_DELAY_MS", "100"}};
    fs::path folder_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(CalibrationOrder, EachReferenceIsAskedForBeforeItIsMeasured)
{
    command(CommandId::DeviceConnect);
    ASSERT_TRUE(wait_for([&] { return window_->connection().connected(); }));
    InfoBoxWatch watch(*host_);
    const size_t before = seen(watch).size();

    command(CommandId::DeviceCalibrate);
    ASSERT_TRUE(wait_for([&] { return box_shown("Калибровка завершена."); }));
    std::vector<Seen> order = seen(watch);
    order.erase(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(before));
    const std::vector<Seen> expected = {
        {"box", "Установите белую плитку на измерительное отверстие"},
        {"info", "Измерение белой плитки"},
        {"status", "Измерение белой плитки"},
        {"box", "Белая плитка измерена. Установите чёрную ловушку"},
        {"info", "Измерение чёрной ловушки"},
        {"status", "Измерение чёрной ловушки"},
        {"status", "Калибровка завершена."},
        {"box", "Калибровка завершена."},
    };
    EXPECT_EQ(order, expected);
    EXPECT_EQ(window_->device_dialogs().info_box(), nullptr);  // closed by the step after it
}

} // namespace
