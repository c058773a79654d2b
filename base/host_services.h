// Host services: everything the core needs from whoever shows the program to the operator —
// message boxes, status-bar text, beeps, one-shot timers and hand-over to the user-interface
// thread. The Qt window implements it; tests and the command line record or print instead.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

// Icon of a message box.
enum class MessageIcon { None, Information, Question, Warning, Error };

// Button set of a message box.
enum class MessageButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// The operator's answer; the values are the classic dialog-result codes (0: no answer).
enum class MessageAnswer { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

class HostServices {
public:
    virtual ~HostServices() = default;

    // Shows a modal message box; texts are UTF-8. Returns the button pressed.
    virtual MessageAnswer message_box(std::string_view text, std::string_view caption,
                                      MessageIcon icon, MessageButtons buttons) = 0;
    // A Yes/No question with a check box captioned `check` ("Don't ask again"); `checked` gives
    // the box's state in and out. A host without such a box asks plainly and leaves it as it was.
    virtual MessageAnswer question_with_check(std::string_view text, std::string_view caption,
                                              std::string_view check, bool& checked);
    // Sets the text of status-bar part `part` (0 = the leftmost, widest part).
    virtual void status_text(int part, std::string_view text) = 0;
    // Sounds a tone of `frequency_hz` for `duration_ms` (or the nearest the host can do).
    virtual void beep(int frequency_hz, int duration_ms) = 0;
    // Starts (or restarts) the one-shot timer `id`; `on_fire` runs once on the UI thread.
    virtual void timer_start(int id, int milliseconds, std::function<void()> on_fire) = 0;
    // Stops timer `id`; nothing happens when it is not running.
    virtual void timer_kill(int id) = 0;
    // Queues `task` to run on the UI thread; callable from any thread.
    virtual void post(std::function<void()> task) = 0;
};

// The current host. Before any host is set this is a built-in recording host that echoes every
// message to stderr and answers each question with its refusing button (Cancel, No, Abort).
HostServices& host();
// Makes `h` the current host and returns the previous one (empty when it was the built-in one);
// an empty `h` restores the built-in host. Call on the UI thread, at start-up or in tests.
std::unique_ptr<HostServices> set_host(std::unique_ptr<HostServices> h);

// The answer a non-interactive host gives to `buttons`: the refusing button of the set.
MessageAnswer refusing_answer(MessageButtons buttons);
