// A host that records every call instead of showing anything: message boxes take scripted
// answers, timers and posted tasks wait until the caller runs them. Used by tests and by the
// command-line tool (which echoes messages to stderr).
#pragma once

#include "base/host_services.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// One recorded call; only the fields of its kind are meaningful.
struct HostCall {
    enum class Kind { MessageBox, StatusText, Beep, TimerStart, TimerKill, Post };
    Kind kind = Kind::Post;
    std::string text;             // message box text, status text
    std::string caption;          // message box caption
    std::string check;            // a question's check box caption, "" without one
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    MessageAnswer answer = MessageAnswer::None;  // what the message box returned
    int part = 0;                 // status-bar part
    int frequency_hz = 0, duration_ms = 0;
    int timer_id = 0, milliseconds = 0;
};

class RecordingHost : public HostServices {
public:
    // With `echo`, message boxes and status texts are also printed to stderr; without
    // `keep_calls` nothing is kept in calls() (a long-running command line).
    explicit RecordingHost(bool echo = false, bool keep_calls = true)
        : echo_(echo), keep_calls_(keep_calls) {}

    MessageAnswer message_box(std::string_view text, std::string_view caption, MessageIcon icon,
                              MessageButtons buttons) override;
    void status_text(int part, std::string_view text) override;
    void beep(int frequency_hz, int duration_ms) override;
    void timer_start(int id, int milliseconds, std::function<void()> on_fire) override;
    void timer_kill(int id) override;
    void post(std::function<void()> task) override;
    // Recorded as a message box (Question, YesNo) with its check box caption; the check box is
    // left as it was unless a state was queued.
    MessageAnswer question_with_check(std::string_view text, std::string_view caption, std::string_view check,
                                      bool& checked) override;

    // Queues the answer of the next message box; without one, the refusing button answers.
    void push_answer(MessageAnswer answer);
    // Queues the state the next question's check box is left in.
    void push_check(bool checked);
    // A copy of every call so far, in order; or only those of one kind.
    std::vector<HostCall> calls() const;
    std::vector<HostCall> calls(HostCall::Kind kind) const;
    // The last text set on status-bar part `part`.
    std::string status(int part) const;
    // Runs the tasks posted so far (and those they post) on the calling thread; returns how many ran.
    int run_posted();
    // Fires running timer `id` as its expiry would: stops it, then runs its callback. False when not running.
    bool fire_timer(int id);
    bool timer_running(int id) const;

private:
    mutable std::mutex mutex_;
    void record(HostCall call);  // with mutex_ held

    bool echo_;
    bool keep_calls_;
    std::vector<HostCall> calls_;
    std::deque<MessageAnswer> answers_;
    std::deque<bool> checks_;
    std::deque<std::function<void()>> posted_;
    std::map<int, std::function<void()>> timers_;
    std::map<int, std::string> status_;
};
