#include "base/host_services.h"

#include "base/recording_host.h"

namespace {

// The one owner of the current host.
struct HostState {
    RecordingHost fallback{true, false};
    std::unique_ptr<HostServices> current;
};

HostState& state()
{
    static HostState s;
    return s;
}

} // namespace

HostServices& host()
{
    HostState& s = state();
    return s.current ? *s.current : s.fallback;
}

std::unique_ptr<HostServices> set_host(std::unique_ptr<HostServices> h)
{
    std::unique_ptr<HostServices> previous = std::move(state().current);
    state().current = std::move(h);
    return previous;
}

MessageAnswer HostServices::question_with_check(std::string_view text, std::string_view caption, std::string_view,
                                                bool&)
{
    return message_box(text, caption, MessageIcon::Question, MessageButtons::YesNo);
}

MessageAnswer refusing_answer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    case MessageButtons::AbortRetryIgnore: return MessageAnswer::Abort;
    case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
    case MessageButtons::YesNo: return MessageAnswer::No;
    case MessageButtons::RetryCancel: return MessageAnswer::Cancel;
    }
    return MessageAnswer::Cancel;
}
