#include "base/recording_host.h"

#include <cstdio>

namespace {

HostCall call_of(HostCall::Kind kind)
{
    HostCall c;
    c.kind = kind;
    return c;
}

} // namespace

void RecordingHost::record(HostCall call)
{
    if (keep_calls_)
        calls_.push_back(std::move(call));
}

MessageAnswer RecordingHost::message_box(std::string_view text, std::string_view caption,
                                         MessageIcon icon, MessageButtons buttons)
{
    std::lock_guard lock(mutex_);
    MessageAnswer answer = refusing_answer(buttons);
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    HostCall c = call_of(HostCall::Kind::MessageBox);
    c.text = text;
    c.caption = caption;
    c.icon = icon;
    c.buttons = buttons;
    c.answer = answer;
    record(std::move(c));
    if (echo_)
        std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()),
                     text.data());
    return answer;
}

MessageAnswer RecordingHost::question_with_check(std::string_view text, std::string_view caption,
                                                 std::string_view check, bool& checked)
{
    std::lock_guard lock(mutex_);
    MessageAnswer answer = refusing_answer(MessageButtons::YesNo);
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    if (!checks_.empty()) {
        checked = checks_.front();
        checks_.pop_front();
    }
    HostCall c = call_of(HostCall::Kind::MessageBox);
    c.text = text;
    c.caption = caption;
    c.check = check;
    c.icon = MessageIcon::Question;
    c.buttons = MessageButtons::YesNo;
    c.answer = answer;
    record(std::move(c));
    if (echo_)
        std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()), text.data());
    return answer;
}

void RecordingHost::status_text(int part, std::string_view text)
{
    std::lock_guard lock(mutex_);
    HostCall c = call_of(HostCall::Kind::StatusText);
    c.part = part;
    c.text = text;
    record(std::move(c));
    status_[part] = text;
    if (echo_ && !text.empty())
        std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
}

void RecordingHost::beep(int frequency_hz, int duration_ms)
{
    std::lock_guard lock(mutex_);
    HostCall c = call_of(HostCall::Kind::Beep);
    c.frequency_hz = frequency_hz;
    c.duration_ms = duration_ms;
    record(std::move(c));
}

void RecordingHost::timer_start(int id, int milliseconds, std::function<void()> on_fire)
{
    std::lock_guard lock(mutex_);
    HostCall c = call_of(HostCall::Kind::TimerStart);
    c.timer_id = id;
    c.milliseconds = milliseconds;
    record(std::move(c));
    timers_[id] = std::move(on_fire);
}

void RecordingHost::timer_kill(int id)
{
    std::lock_guard lock(mutex_);
    HostCall c = call_of(HostCall::Kind::TimerKill);
    c.timer_id = id;
    record(std::move(c));
    timers_.erase(id);
}

void RecordingHost::post(std::function<void()> task)
{
    std::lock_guard lock(mutex_);
    record(call_of(HostCall::Kind::Post));
    posted_.push_back(std::move(task));
}

void RecordingHost::push_answer(MessageAnswer answer)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

void RecordingHost::push_check(bool checked)
{
    std::lock_guard lock(mutex_);
    checks_.push_back(checked);
}

std::vector<HostCall> RecordingHost::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<HostCall> RecordingHost::calls(HostCall::Kind kind) const
{
    std::lock_guard lock(mutex_);
    std::vector<HostCall> out;
    for (const HostCall& c : calls_)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

std::string RecordingHost::status(int part) const
{
    std::lock_guard lock(mutex_);
    auto it = status_.find(part);
    return it == status_.end() ? std::string() : it->second;
}

int RecordingHost::run_posted()
{
    int ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty())
                return ran;
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        // Run without the lock: a task may call the host again.
        if (task)
            task();
        ++ran;
    }
}

bool RecordingHost::fire_timer(int id)
{
    std::function<void()> on_fire;
    {
        std::lock_guard lock(mutex_);
        auto it = timers_.find(id);
        if (it == timers_.end())
            return false;
        on_fire = std::move(it->second);
        timers_.erase(it);
    }
    if (on_fire)
        on_fire();
    return true;
}

bool RecordingHost::timer_running(int id) const
{
    std::lock_guard lock(mutex_);
    return timers_.count(id) != 0;
}
