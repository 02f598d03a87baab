/*
 * Checks that InputTracker turns mouse and key events into window messages while keeping its own
 * held-key and toggle state, so later messages carry what earlier ones set. A held left button
 * shows in the wparam of later moves, a held Alt turns keys into system keys, and the time and
 * place of two presses decide whether the second is a double click.
 */
#include "host/input_tracker.h"

#include <gtest/gtest.h>

#include "host/virtual_keys.h"

using namespace r72;

TEST(InputTracker, MouseMessagesCarryPositionAndHeldButtons)
{
    InputTracker input;
    // The coordinates are packed into lparam and read back with point_x and point_y; the press
    // also marks vk::lbutton as held.
    WindowMessage down = input.mouse_button(MouseButton::left, true, 320, 240);
    EXPECT_EQ(down.id, wm::left_down);
    EXPECT_EQ(down.wparam, mk::left);
    EXPECT_EQ(point_x(down.lparam), 320);
    EXPECT_EQ(point_y(down.lparam), 240);
    EXPECT_TRUE(input.key_held(vk::lbutton));

    // No button is passed here, yet wparam still reports the left button because the tracker
    // remembers the press; the negative x survives the packing.
    WindowMessage move = input.mouse_move(-5, 10);
    EXPECT_EQ(point_x(move.lparam), -5);
    EXPECT_EQ(move.wparam, mk::left);

    WindowMessage up = input.mouse_button(MouseButton::left, false, 0, 0);
    EXPECT_EQ(up.id, wm::left_up);
    EXPECT_EQ(up.wparam, 0u);
    EXPECT_FALSE(input.key_held(vk::lbutton));

    WindowMessage wheel = input.wheel(-120);
    EXPECT_EQ(wheel_delta(wheel.wparam), -120);
}

TEST(InputTracker, AltTurnsKeysIntoSystemKeys)
{
    InputTracker input;
    EXPECT_EQ(input.key(vk::enter, true).id, wm::key_down);
    EXPECT_EQ(input.key(vk::enter, false).id, wm::key_up);
    // While the left Alt is down, Enter comes as a system key with bit 29 of lparam set, and the
    // generic vk::menu reads as held, so releasing vk::menu clears it.
    EXPECT_EQ(input.key(vk::lmenu, true).id, wm::sys_key_down);
    WindowMessage enter = input.key(vk::enter, true);
    EXPECT_EQ(enter.id, wm::sys_key_down);
    EXPECT_TRUE(enter.lparam & (1 << 29));
    EXPECT_TRUE(input.key_held(vk::menu));
    input.key(vk::menu, false);
    EXPECT_FALSE(input.key_held(vk::menu));
    // F10 is a system key even after Alt was released.
    EXPECT_EQ(input.key(vk::f1 + 9, true).id, wm::sys_key_down);  // F10
}

TEST(InputTracker, CapsLockToggles)
{
    InputTracker input;
    EXPECT_FALSE(input.toggle_on(vk::capital));
    input.key(vk::capital, true);
    input.key(vk::capital, false);
    EXPECT_TRUE(input.toggle_on(vk::capital));
    input.set_toggle(vk::capital, false);
    EXPECT_FALSE(input.toggle_on(vk::capital));
}

TEST(InputTracker, ASecondPressCloseInTimeAndPlaceIsADoubleClick)
{
    InputTracker input;
    // Traced: 1300 comes 300 ms and 1 pixel after 1000, so it is a double; 1400 follows a double
    // and starts afresh; 2000 is 600 ms late; 2100 is only 100 ms later but 9 pixels away; 2700 is
    // 600 ms late again.
    const struct {
        uint32_t time;
        int x;
        uint32_t expected;
    } presses[] = {
        {1000, 10, wm::left_down},  {1300, 11, wm::left_double}, {1400, 11, wm::left_down},
        {2000, 11, wm::left_down},  {2100, 20, wm::left_down},   {2700, 20, wm::left_down},
    };
    for (const auto& press : presses) {
        EXPECT_EQ(input.mouse_button(MouseButton::left, true, press.x, 5, press.time).id, press.expected)
            << press.time;
        // Each press is released 10 ms later, so the next press is a new one.
        input.mouse_button(MouseButton::left, false, press.x, 5, press.time + 10);
    }
}
