/*
 * Checks the timer and clock under a headless host whose virtual clock makes waits advance
 * engine_clock predictably. It covers tick waits, pump waits, ticks held off by nested I/O busy
 * sections, the fixed table of vertical callbacks with its overflow box, the capture clock that
 * steps in 29.97 fps frames, and spin waits. SetUp zeroes the counters, and the fixture's
 * HeadlessHost records message boxes for the table test.
 */
#include "host/timer.h"

#include <gtest/gtest.h>

#include "host/engine_exit.h"
#include "tests/support/headless_host.h"
#include "host/io_busy.h"
#include "host/message_pump.h"

using namespace r72;

namespace {

int frames_advanced = 0;
int vcalls = 0;
void count_frame() { ++frames_advanced; }
void vcall() { ++vcalls; }

// Each N gives a distinct function, so many_callbacks yields different pointers.
template <int N>
void callback()
{
}

template <int... N>
std::vector<VCallback> many_callbacks(std::integer_sequence<int, N...>)
{
    return {&callback<N>...};
}

class Timer : public ::testing::Test {
protected:
    void SetUp() override
    {
        vcalls = 0;
        frames_advanced = 0;
    }
    const std::vector<std::string>& box_log() { return headless.boxes(); }
    test::HeadlessHost headless;
};

}  // namespace

TEST_F(Timer, WaitTicksPassesTheVirtualTimeOfTheTicks)
{
    timer_start();
    const uint32_t start = engine_clock();
    wait_ticks(10);
    const uint32_t spent = engine_clock() - start;
    // Ten ticks take 50 to 55 virtual ms, about 5 ms a tick.
    EXPECT_GE(spent, 50u);
    EXPECT_LE(spent, 55u);
    EXPECT_GE(timer_tick_count(), 10);
}

TEST_F(Timer, PumpWaitWakesWithinItsTicks)
{
    timer_start();
    const uint32_t start = engine_clock();
    pump_wait(1);
    EXPECT_LE(engine_clock() - start, 5u * 5);
}

TEST_F(Timer, TheHoldFlagSkipsTicks)
{
    CreateVCallBack(vcall);
    timer_tick();
    EXPECT_EQ(vcalls, 1);
    // The busy state nests: a tick runs callbacks only after the leaves match the enters.
    io_busy_enter();
    io_busy_enter();
    io_busy_leave();
    timer_tick();
    EXPECT_EQ(vcalls, 1);
    io_busy_leave();
    timer_tick();
    EXPECT_EQ(vcalls, 2);
}

TEST_F(Timer, VCallbackTableRules)
{
    // A null callback returns 1.
    EXPECT_EQ(CreateVCallBack(nullptr), 1);
    const auto callbacks = many_callbacks(std::make_integer_sequence<int, 17>());
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(CreateVCallBack(callbacks[i]), 0);
    // The table has 16 slots. A duplicate returns 1, and a 17th callback returns 2 and shows the
    // overflow box.
    EXPECT_EQ(CreateVCallBack(callbacks[3]), 1);
    EXPECT_EQ(CreateVCallBack(callbacks[16]), 2);
    ASSERT_EQ(box_log().size(), 1u);
    EXPECT_NE(box_log()[0].find("CreateVCallBack OverFlow!!"), std::string::npos);
    EXPECT_EQ(RemoveVCallBack(callbacks[0]), 0);
    // Removing an absent callback returns 1, and the freed slot takes callbacks[16].
    EXPECT_EQ(RemoveVCallBack(callbacks[0]), 1);
    EXPECT_EQ(CreateVCallBack(callbacks[16]), 0);
}

TEST_F(Timer, TheCaptureClockMovesInFrames)
{
    clock_capture_begin(1000, count_frame);
    EXPECT_EQ(engine_clock(), 1000u);
    // The first three ticks leave the clock at 1000. The fourth moves it one frame to 1033.
    for (int i = 0; i < 3; ++i)
        clock_tick();
    EXPECT_EQ(frames_advanced, 0);
    EXPECT_EQ(clock_tick(), 1000u + 33);  // one frame of 1000 / 29.97 ms
    EXPECT_EQ(frames_advanced, 1);
    // Advances accumulate: 20 ms is not a frame, but 40 ms is, and the clock jumps to the second
    // frame time, 1066.
    clock_advance(20);
    EXPECT_EQ(frames_advanced, 1);
    clock_advance(20);
    EXPECT_EQ(frames_advanced, 2);
    EXPECT_EQ(engine_clock(), 1000u + 66);
    clock_capture_end();
}

TEST_F(Timer, SpinWaitMovesTheVirtualClock)
{
    const uint32_t start = engine_clock();
    spin_wait(2);
    EXPECT_EQ(engine_clock() - start, 2u);
}
