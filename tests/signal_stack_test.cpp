// A thread's own alternate signal stack. That it carries a crash report out of a stack overflow
// is tested by the crash program (crash_report_test.cpp); here: it is given back correctly, so
// that no thread is left with an unmapped signal stack.
#include "base/signal_stack.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

stack_t current_signal_stack()
{
    stack_t ss{};
    sigaltstack(nullptr, &ss);
    return ss;
}

bool same_stack(const stack_t& a, const stack_t& b)
{
    const bool a_off = a.ss_flags & SS_DISABLE, b_off = b.ss_flags & SS_DISABLE;
    return a_off == b_off && (a_off || (a.ss_sp == b.ss_sp && a.ss_size == b.ss_size));
}

TEST(SignalStack, NestedStacksGiveTheThreadItsPreviousStackBack)
{
    // A fresh thread: whatever it starts with (none, or a sanitizer's) must be there at the end.
    std::thread([] {
        const stack_t before = current_signal_stack();
        {
            SignalStack outer;
            ASSERT_TRUE(outer.active());
            const stack_t with_outer = current_signal_stack();
            EXPECT_FALSE(with_outer.ss_flags & SS_DISABLE);
            EXPECT_FALSE(same_stack(with_outer, before));
            {
                SignalStack inner;
                ASSERT_TRUE(inner.active());
                EXPECT_FALSE(same_stack(current_signal_stack(), with_outer));
            }
            EXPECT_TRUE(same_stack(current_signal_stack(), with_outer));
        }
        EXPECT_TRUE(same_stack(current_signal_stack(), before));
    }).join();
}

} // namespace
