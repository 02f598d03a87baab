/*
 * Checks the headless platform pieces. These are the virtual HeadlessClock with its timer and time
 * limit, and HeadlessEvents, which feeds scripted input and posted messages through poll and wait.
 * They also include HeadlessJoystick set by scripted pad events, HeadlessWindow keeping presented
 * frames, and HeadlessBoxes answering from recorded answers and a policy. wait advances the
 * virtual clock instead of sleeping, so the tests need no real delays.
 */
#include "host/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/engine_exit.h"
#include "host/sjis.h"

using namespace r72;

namespace {

// Parses an input script for a Rig; a parse error fails the current test with the error text.
std::vector<InputEvent> script(const char* source)
{
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_TRUE(input_script_parse(source, events, error)) << error;
    return events;
}

// Members are built in declaration order, so clock, input and joystick exist before events takes
// references to them in its constructor.
struct Rig {
    explicit Rig(const char* source, int64_t limit = 0)
        : clock(limit), events(clock, input, joystick, script(source))
    {
    }
    HeadlessClock clock;
    InputTracker input;
    HeadlessJoystick joystick;
    HeadlessEvents events;
};

}  // namespace

TEST(HeadlessClock, TimerTicksRunAtTheirOwnTimes)
{
    HeadlessClock clock(0);
    std::vector<uint32_t> ticks;
    // A 5 ms timer over a 17 ms sleep ticks at 5, 10 and 15, and each tick sees the clock at its
    // own time rather than at 17.
    clock.start_timer(5, [&] { ticks.push_back(clock.milliseconds()); });
    clock.sleep(17);
    EXPECT_EQ(clock.milliseconds(), 17u);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{5, 10, 15}));
    // After stop_timer, further sleeping adds no ticks.
    clock.stop_timer();
    clock.sleep(10);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST(HeadlessClock, TheTimeLimitEndsTheRunWithCode124)
{
    // The limit ends the run through the end handlers, so the handlers are cleared first.
    end_handlers_clear();
    HeadlessClock clock(100);
    clock.sleep(99);
    try {
        // 99 + 5 would pass the 100 ms limit, so the clock stops at exactly 100 and the run ends
        // with exit_code_time_limit.
        clock.sleep(5);
        FAIL() << "the limit did not end the run";
    } catch (const EngineExit& exit) {
        EXPECT_EQ(exit.code, exit_code_time_limit);
    }
    EXPECT_EQ(clock.milliseconds(), 100u);
}

TEST(HeadlessEvents, WaitingJumpsToTheNextScriptedEvent)
{
    Rig rig("1000 click 10 20\n");
    WindowMessage m;
    // poll does not advance time; wait(500) moves the clock to 500 and finds nothing.
    EXPECT_FALSE(rig.events.poll(m));
    EXPECT_FALSE(rig.events.wait(m, 500));
    EXPECT_EQ(rig.clock.milliseconds(), 500u);
    // The longer wait stops at the scripted event at 1000, not at 10 000. The click gives
    // left_down now and queues left_up for the next poll.
    ASSERT_TRUE(rig.events.wait(m, 10'000));
    EXPECT_EQ(rig.clock.milliseconds(), 1000u);
    EXPECT_EQ(m.id, wm::left_down);
    EXPECT_EQ(point_x(m.lparam), 10);
    ASSERT_TRUE(rig.events.poll(m));
    EXPECT_EQ(m.id, wm::left_up);
    EXPECT_EQ(rig.events.pending_script_events(), 0u);
}

TEST(HeadlessEvents, ATimerMessageEndsAWait)
{
    Rig rig("");
    rig.clock.start_timer(5, [&] {
        // The timer posts a message at 30 ms, which ends the 1000 ms wait early.
        if (rig.clock.milliseconds() == 30) rig.events.post({0x1403, 0, 0});
    });
    WindowMessage m;
    ASSERT_TRUE(rig.events.wait(m, 1000));
    EXPECT_EQ(m.id, 0x1403u);
    EXPECT_EQ(rig.clock.milliseconds(), 30u);
}

TEST(HeadlessEvents, PostingFromAnotherThreadIsSafe)
{
    Rig rig("");
    // The receiving loop polls busily, and messages must arrive in posting order with wparam
    // counting up from 0.
    std::thread poster([&] {
        for (int i = 0; i < 1000; ++i) rig.events.post({0x1403, static_cast<uint64_t>(i), 0});
    });
    int seen = 0;
    WindowMessage m;
    while (seen < 1000) {
        if (rig.events.poll(m)) {
            EXPECT_EQ(m.wparam, static_cast<uint64_t>(seen));
            ++seen;
        }
    }
    poster.join();
}

TEST(HeadlessEvents, ControllerAndCloseEvents)
{
    Rig rig("10 pad 1 0 32767\n20 unplug\n30 close\n");
    WindowMessage m;
    // Sleeping to 10 and then polling applies the pad event: button bits 1, x 0, y 32767.
    rig.clock.sleep(10);
    rig.events.poll(m);
    EXPECT_TRUE(rig.joystick.read().connected);
    EXPECT_EQ(rig.joystick.read().buttons, 1u);
    EXPECT_EQ(rig.joystick.read().y, 32767);
    // The wait passes the unplug at 20, which clears connected, and returns the close at 30.
    ASSERT_TRUE(rig.events.wait(m, 100));
    EXPECT_EQ(m.id, wm::close);
    EXPECT_FALSE(rig.joystick.read().connected);
}

TEST(HeadlessWindow, KeepsThePresentedPicture)
{
    HeadlessWindow window("");
    ASSERT_TRUE(window.open(4, 2, "t"));
    const int stride = frame_stride(4);
    std::vector<uint8_t> frame(stride * 2, 0x11);
    window.present({frame.data(), 4, 2, stride}, {});
    std::vector<uint8_t> changed(stride * 2, 0x22);
    // Only the rectangle is copied into the kept frame. The checks read it as x 1, y 1, width 2,
    // height 1 at three bytes per pixel, so row 1 bytes 3 to 8 change, while byte 9 of row 1 and
    // all of row 0 keep 0x11.
    window.present({changed.data(), 4, 2, stride}, {1, 1, 2, 1});
    FrameView shown = window.last_frame();
    EXPECT_EQ(shown.pixels[0], 0x11);
    EXPECT_EQ(shown.pixels[stride + 3], 0x22);
    EXPECT_EQ(shown.pixels[stride + 9], 0x11);
    EXPECT_EQ(window.present_count(), 2);
}

TEST(HeadlessBoxes, AnswerByPolicyAndLog)
{
    // Under a cancel policy, the error box here answers ok, a confirm box cancel and a question
    // no.
    HeadlessBoxes cancel(BoxAnswer::cancel);
    EXPECT_EQ(cancel.show(BoxKind::error, "t", "e"), BoxAnswer::ok);
    EXPECT_EQ(cancel.show(BoxKind::confirm, "t", "c"), BoxAnswer::cancel);
    EXPECT_EQ(cancel.show(BoxKind::question, "t", "q"), BoxAnswer::no);
    HeadlessBoxes ok(BoxAnswer::ok);
    EXPECT_EQ(ok.show(BoxKind::confirm, "t", utf8_to_sjis("リトライしますか？\n")), BoxAnswer::ok);
    // The log turns the Shift JIS text back and writes the newline as \n.
    EXPECT_EQ(ok.log().back(), "message box: confirm \"t\" \"リトライしますか？\\n\" -> ok");
}

TEST(HeadlessBoxes, RecordedAnswersComeFirstInOrderThenThePolicy)
{
    // Recorded answers are used one per box, in order, and fitted to the kind of box. Once they
    // run out, the ok policy answers a question with yes.
    HeadlessBoxes boxes(BoxAnswer::ok, {BoxAnswer::cancel, BoxAnswer::yes, BoxAnswer::no, BoxAnswer::ok});
    EXPECT_EQ(boxes.show(BoxKind::confirm, "t", "c"), BoxAnswer::cancel);
    EXPECT_EQ(boxes.show(BoxKind::confirm, "t", "c"), BoxAnswer::ok);     // yes fits as ok
    EXPECT_EQ(boxes.show(BoxKind::question, "t", "q"), BoxAnswer::no);
    EXPECT_EQ(boxes.show(BoxKind::error, "t", "e"), BoxAnswer::ok);
    EXPECT_EQ(boxes.show(BoxKind::question, "t", "q"), BoxAnswer::yes);   // the policy again
}
