/*
 * Exercises the window hook list, the idle hooks, quit handling and window timers of the message
 * pump on a headless host. Hooks are free functions that log their template number into calls.
 * window_dispatch runs the registered hooks in order, and a hook that returns 1 claims the message
 * and sets its result. Idle hooks run only after a run of empty pumps, and an unclaimed close
 * becomes an EngineExit at the next pump.
 */
#include "host/message_pump.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/engine_exit.h"
#include "tests/support/headless_host.h"

using namespace r72;

namespace {

std::vector<int> calls;
int idle_runs = 0;

// Each N makes a distinct function, so the hook list can tell them apart.
template <int N>
int hook(const WindowMessage&)
{
    calls.push_back(N);
    return 0;
}

int claiming_hook(const WindowMessage&)
{
    // The result is set before claiming, and window_dispatch then returns it.
    wndproc_set_result(42);
    return 1;
}

void idle() { ++idle_runs; }

class MessagePump : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        idle_runs = 0;
    }
    const std::vector<std::string>& box_log() { return headless.boxes(); }
    test::HeadlessHost headless;
};

// 81 distinct hooks for the overflow case.
template <int... N>
std::vector<WindowHook> many_hooks(std::integer_sequence<int, N...>)
{
    return {&hook<N>...};
}

}  // namespace

TEST_F(MessagePump, HooksKeepTheirOrderAndAreAddedOnce)
{
    // Adding returns 0; adding a hook already present returns 1 and it keeps its first place.
    EXPECT_EQ(AddWndPorc(hook<1>), 0);
    EXPECT_EQ(AddWndPorc(hook<2>), 0);
    EXPECT_EQ(AddWndPorc(hook<3>), 0);
    EXPECT_EQ(AddWndPorc(hook<1>), 1);
    RemoveWndPorc(hook<2>);
    window_dispatch({wm::mouse_move, 0, 0});
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    EXPECT_TRUE(box_log().empty());
}

TEST_F(MessagePump, TheEightyFirstHookOverflowsAndIsNotCalled)
{
    const auto hooks = many_hooks(std::make_integer_sequence<int, 81>());
    // The list holds 80 hooks; the 81st returns 1, shows one overflow box and is never called, so
    // 80 does not appear in calls.
    for (int i = 0; i < 80; ++i)
        ASSERT_EQ(AddWndPorc(hooks[i]), 0);
    EXPECT_EQ(AddWndPorc(hooks[80]), 1);
    ASSERT_EQ(box_log().size(), 1u);
    EXPECT_NE(box_log()[0].find("AddWndPorc OverFlow!!!"), std::string::npos);
    window_dispatch({wm::mouse_move, 0, 0});
    EXPECT_EQ(calls.size(), 80u);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 80), 0);
}

TEST_F(MessagePump, AClaimedMessageReturnsTheSetResult)
{
    AddWndPorc(claiming_hook);
    EXPECT_EQ(window_dispatch({wm::close, 0, 0}), 42);
    // Claimed: no quit message was posted.
    EXPECT_FALSE(msg_waiting());
}

TEST_F(MessagePump, IdleHooksRunOnThe257thEmptyPump)
{
    // Adding the same idle hook again returns 1; removing returns 0 and then 1 once it is gone.
    EXPECT_EQ(AddIdolPorc(idle), 0);
    EXPECT_EQ(AddIdolPorc(idle), 1);
    // 256 empty pumps are not enough; the 257th runs the idle hooks and resets the empty count to
    // 0.
    for (int i = 0; i < 256; ++i)
        msg_pump();
    EXPECT_EQ(idle_runs, 0);
    msg_pump();
    EXPECT_EQ(idle_runs, 1);
    EXPECT_EQ(empty_pump_count(), 0);
    EXPECT_EQ(RemoveIdolPorc(idle), 0);
    EXPECT_EQ(RemoveIdolPorc(idle), 1);
}

TEST_F(MessagePump, AnUnclaimedCloseEndsTheRunAtTheNextPump)
{
    // Nothing claims the close, so the next pump throws EngineExit with code 0.
    host().events->post({wm::close, 0, 0});
    try {
        msg_pump();
        FAIL() << "the pump did not end the run";
    } catch (const EngineExit& exit) {
        EXPECT_EQ(exit.code, 0);
    }
}

TEST_F(MessagePump, WindowTimersDeliverTimerMessages)
{
    AddWndPorc(hook<7>);
    // msg_wait_one advances the headless clock exactly 500 ms to the timer, which reaches hook 7
    // as a message.
    window_timer_set(0x10003, 500);
    const uint32_t start = host().clock->milliseconds();
    msg_wait_one();
    EXPECT_EQ(host().clock->milliseconds() - start, 500u);
    EXPECT_EQ(calls, (std::vector<int>{7}));
    window_timer_kill(0x10003);
}
