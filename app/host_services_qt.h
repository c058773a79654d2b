// Host services on Qt: message boxes, the main window's status bar, QApplication::beep,
// one-shot QTimers and queued calls to the user-interface thread.
#pragma once

#include "base/host_services.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <vector>

class QLabel;
class QMainWindow;
class QTimer;

class QtHost : public HostServices {
public:
    QtHost();
    ~QtHost() override;

    // The window that parents message boxes and whose status bar shows the texts; nullptr detaches.
    void attach(QMainWindow* window);

    MessageAnswer message_box(std::string_view text, std::string_view caption, MessageIcon icon,
                              MessageButtons buttons) override;
    MessageAnswer question_with_check(std::string_view text, std::string_view caption, std::string_view check,
                                      bool& checked) override;
    void status_text(int part, std::string_view text) override;
    void beep(int frequency_hz, int duration_ms) override;
    void timer_start(int id, int milliseconds, std::function<void()> on_fire) override;
    void timer_kill(int id) override;
    void post(std::function<void()> task) override;

private:
    void fire(int id);

    QObject context_;  // lives on the UI thread; receives the timers and the queued calls
    QPointer<QMainWindow> window_;
    std::vector<QPointer<QLabel>> parts_;
    std::map<int, QTimer*> timers_;  // children of context_
    std::map<int, std::function<void()>> callbacks_;
};
