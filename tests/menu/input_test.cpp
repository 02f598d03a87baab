/*
 * Checks the menu input layer, which receives window messages through window_dispatch and tracks
 * presses, positions, key bits and the joystick. It covers the 400 ms recent window, clicked
 * values, the auto-repeat guard, mapped key codes posted back to the queue, decide and cancel,
 * joystick thresholds and plugging, the button releases a message box posts, and the controll
 * setting. Each test resets and starts input on a 640 × 480 headless host whose virtual clock
 * sleep() advances. posted() drains the host queue, and some tests dispatch what it returns to
 * complete the loop.
 */
#include <gtest/gtest.h>

#include "host/boxes.h"
#include "host/engine_exit.h"
#include "tests/support/headless_host.h"
#include "host/message_pump.h"
#include "host/player_settings.h"
#include "host/timer.h"
#include "host/virtual_keys.h"
#include "menu/input_devices.h"
#include "menu/input_events.h"

using namespace r72;

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        input_events_reset();
        input_devices_reset();
        input_start();
    }
    void TearDown() override { input_stop(); }
    test::HeadlessHost headless{{}, 640, 480};
    void sleep(uint32_t ms) { host().clock->sleep(ms); }
    // Feeds a message straight into the dispatcher, as the window would.
    void send(uint32_t id, uint64_t wparam, int64_t lparam) { window_dispatch({id, wparam, lparam}); }
    void left_click(int x = 10, int y = 10)
    {
        send(wm::left_down, mk::left, pack_point(x, y));
        send(wm::left_up, 0, pack_point(x, y));
    }
    void key(uint32_t vk, bool down) { send(down ? wm::key_down : wm::key_up, vk, 0); }
    // Drops the private key messages the key hook posts.
    std::vector<WindowMessage> posted()
    {
        std::vector<WindowMessage> out;
        WindowMessage m;
        while (host().events->poll(m)) out.push_back(m);
        return out;
    }
};

}  // namespace

TEST_F(Input, APressIsRecentFor400Milliseconds)
{
    left_click();
    sleep(400);
    // The window includes 400 ms and ends at 401. The press count is kept.
    EXPECT_EQ(input_recent(input_left), 1);
    sleep(1);
    EXPECT_EQ(input_recent(input_left), 0);
    EXPECT_EQ(input_press_count(input_left), 1);
}

TEST_F(Input, ClickedReportsTheFirstRecentButtonWithItsValue)
{
    key(vk::escape, true);  // a right click from a key: value 0
    key(vk::escape, false);
    left_click();
    // Mask 7 reports the left click as 0x80000001. Mask 2 finds the key-made right click, whose
    // value 0 sits under the high bit. Mask 4 finds nothing.
    EXPECT_EQ(input_clicked(7), 0x80000001u);
    EXPECT_EQ(input_clicked(2), 0x80000000u);
    EXPECT_EQ(input_clicked(4), 0u);
    input_clear_clicks();
    EXPECT_EQ(input_clicked(7), 0u);
}

TEST_F(Input, TheRepeatGuardDropsFourAutoRepeatsThenDisarms)
{
    left_click();
    // Once armed, clicks 30 ms apart lose their first four presses, and only the 5th and 6th are
    // counted.
    click_guard_arm(1);
    int recorded = 0;
    for (int i = 0; i < 6; ++i) {
        sleep(30);
        const int before = input_press_count(input_left);
        left_click();
        recorded += input_press_count(input_left) - before;
    }
    EXPECT_EQ(recorded, 2);  // the 5th and 6th presses pass
}

TEST_F(Input, ALatePressPassesAndDisarmsTheGuard)
{
    left_click();
    click_guard_arm(1);
    // A press 281 ms after arming passes and disarms the guard, so the next one 30 ms later counts
    // as well.
    sleep(281);
    left_click();
    EXPECT_EQ(input_press_count(input_left), 2);
    sleep(30);
    left_click();
    EXPECT_EQ(input_press_count(input_left), 3);
}

TEST_F(Input, PositionsAreUnsignedAndClamped)
{
    // -3 is read unsigned and clamped to the limit.
    send(wm::mouse_move, 0, pack_point(-3, 20));
    int x, y;
    mouse_position(x, y);
    EXPECT_EQ(x, mouse_coordinate_limit);
    EXPECT_EQ(y, 20);
}

TEST_F(Input, KeyBitsAndTheShiftTabPseudoKey)
{
    key(vk::tab, true);
    EXPECT_EQ(key_bits(), key_bit_tab);
    key(vk::tab, false);
    // The host reports Shift held while Tab goes down.
    dynamic_cast<InputTracker&>(*host().input).key(vk::shift, true);
    key(vk::tab, true);
    EXPECT_EQ(key_bits() & key_bit_shift_tab, key_bit_shift_tab);
    key(vk::tab, false);
    EXPECT_EQ(key_bits() & (key_bit_tab | key_bit_shift_tab), 0u);
}

TEST_F(Input, KeysPostTheirMappedCodes)
{
    // Pairs are (pressed key, posted code): 32 and 88 post 13, 90 and 96 post 27, 104 posts 38,
    // and 65 posts itself.
    const std::pair<uint32_t, uint32_t> cases[] = {{32, 13}, {88, 13}, {90, 27}, {96, 27}, {104, 38}, {65, 65}};
    for (auto [pressed, mapped] : cases) {
        // Drains the queue so that only this key's messages are read.
        posted();
        key(pressed, true);
        auto messages = posted();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0].id, key_down_message);
        EXPECT_EQ(messages[0].wparam, mapped) << pressed;
        key(pressed, false);
    }
    EXPECT_FALSE(mouse_used());
}

TEST_F(Input, DecideAndCancelFromWhatIsHeld)
{
    // Escape gives 2, and Enter held with it gives 1. A right button press afterwards gives 2
    // again.
    EXPECT_EQ(input_decide_cancel(), 0);
    key(vk::escape, true);
    EXPECT_EQ(input_decide_cancel(), 2);
    key(vk::enter, true);
    EXPECT_EQ(input_decide_cancel(), 1);
    send(wm::right_down, mk::right, 0);
    EXPECT_EQ(input_decide_cancel(), 2);
    EXPECT_EQ(input_held(), 1);
}

TEST_F(Input, JoystickThresholds)
{
    auto& joystick = headless.joystick();
    joystick.set({true, 0, 0, 0});
    joystick_select(0);
    const struct {
        int x, y;
        uint32_t buttons, bits;
    } cases[] = {
        {10922 - 32768, 0, 0, 0},
        {10921 - 32768, 0, 0, key_bit_left},
        {54613 - 32768, 0, 0, key_bit_right},
        {0, 54613 - 32768, 0, key_bit_down},
        {0, -32768, 0x4, key_bit_up | key_bit_decide},
        {0, 0, 0x8, key_bit_cancel},
    };
    for (const auto& c : cases) {
        joystick.set({true, c.x, c.y, c.buttons});
        joystick_poll();
        // Joystick input arrives as posted key messages, which must be dispatched before the key
        // bits change.
        for (const WindowMessage& m : posted())
            window_dispatch(m);
        EXPECT_EQ(key_bits(), c.bits) << c.x << "," << c.y;
    }
    joystick_select(-1);
}

TEST_F(Input, AMessageBoxEndsHeldButtonsWhenTheMouseWasUsedLast)
{
    send(wm::left_down, mk::left, pack_point(30, 40));
    posted();
    // With the mouse used last and a button held, the box posts left, right and middle ups at the
    // last position. Dispatching them clears the held state.
    info_box("box");
    auto messages = posted();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].id, wm::left_up);
    EXPECT_EQ(messages[1].id, wm::right_up);
    EXPECT_EQ(messages[2].id, wm::middle_up);
    EXPECT_EQ(messages[0].lparam, pack_point(30, 40));
    for (const WindowMessage& m : messages)
        window_dispatch(m);
    EXPECT_EQ(input_held(), 0);

    key(vk::enter, true);  // the keyboard was used last: nothing is posted
    posted();
    info_box("box");
    EXPECT_TRUE(posted().empty());
}

TEST_F(Input, TheJoystickSynthesisesNoKeysWhileAMenuIsOpen)
{
    auto& joystick = headless.joystick();
    joystick_select(0);
    input_set_menu_open(true);
    joystick.set({true, 0, 0, 0x1});
    joystick_poll();
    EXPECT_TRUE(posted().empty());
    input_set_menu_open(false);
    joystick_select(-1);
}

TEST_F(Input, AnUnpluggedControllerReleasesItsKeysAndOnePluggedInLaterIsRead)
{
    auto& joystick = headless.joystick();
    // The joystick is selected before any controller is present, and is still read once one
    // appears.
    joystick_select(0);  // nothing plugged in yet
    joystick.set({true, 0, 0, 0x1});
    joystick_poll();
    for (const WindowMessage& m : posted())
        window_dispatch(m);
    EXPECT_TRUE(key_down(vk::enter));
    // An empty state stands for an unplugged controller, and its Enter key is released.
    joystick.set({});
    joystick_poll();
    for (const WindowMessage& m : posted())
        window_dispatch(m);
    EXPECT_FALSE(key_down(vk::enter));
    EXPECT_EQ(key_bits(), 0u);
    joystick_select(-1);
}

TEST_F(Input, TheControllSettingSelectsTheJoystickAtStart)
{
    // Pairs are (controll, selected joystick): 1 and 0 select none, and 2 and 3 select joystick 0.
    const std::pair<int, int> cases[] = {{1, -1}, {2, 0}, {3, 0}, {0, -1}};
    for (auto [controll, selected] : cases) {
        input_stop();
        player_settings().controll = controll;
        input_start();
        EXPECT_EQ(joystick_selected(), selected) << controll;
    }
    // player_settings outlives the test, so the setting is put back to 1.
    player_settings().controll = 1;
}
