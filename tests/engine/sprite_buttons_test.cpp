/*
 * Exercises the sprite-button table: pointer hover and leave, clicks, presses by event id,
 * disabling, removal, capacity, name length and the wheel's key path. SetUp empties the sprite
 * table and the buttons, installs `record` as the caller of every button callback and a
 * menu-waiting hook that reads `menu_waits`, and starts the clock at 1000. Each test adds sprites
 * and buttons, drives `buttons_poll` through `poll` with a pointer position and a click flag, and
 * compares the callbacks recorded in `calls`, in order, with the expected sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_settings.h"
#include "engine/sprite_buttons.h"
#include "host/timer.h"
#include "host/virtual_keys.h"
#include "menu/input_events.h"
#include "resource/environment.h"
#include "sprite/sprite_table.h"
#include "tests/support/headless_host.h"

using namespace r72;

namespace {

// Each callback the button code runs, as its name, a space and the button's sprite number, in call
// order.
std::vector<std::string> calls;
// Run inside a callback, when set.
void (*inside_callback)() = nullptr;

void record(std::string_view name, const SpriteButton& button)
{
    // The entry is appended before the hook runs, so a callback's own name precedes anything the
    // hook triggers.
    calls.push_back(std::string(name) + " " + std::to_string(button.sprite));
    if (inside_callback)
        inside_callback();
}

// Answer of the menu-waiting hook; true makes clicks deferred and the wheel ignored in the tests
// below.
bool menu_waits = false;

class SpriteButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables are emptied before the hooks go in and `calls` is cleared after, so nothing
        // left over from a previous test is recorded.
        sprite_table_clear();
        sprite_buttons_reset();
        sprite_buttons_set_caller(record);
        sprite_buttons_set_menu_waiting([] { return menu_waits; });
        calls.clear();
        inside_callback = nullptr;
        menu_waits = false;
        // A nonzero start time keeps a recorded press_time apart from the cleared value 0 checked
        // in the event-id test.
        headless.clock().advance_to(1000);
    }
    void TearDown() override
    {
        // Unhooking `record` and the menu hook leaves no pointer into this file's globals behind
        // the fixture.
        sprite_buttons_reset();
        sprite_buttons_set_caller(nullptr);
        sprite_buttons_set_menu_waiting(nullptr);
        sprite_table_clear();
    }

    static void add_sprite(int32_t number, int x, int y)
    {
        Sprite* sprite = sprite_add();
        sprite->number = number;
        // show_count 1 and the 20 x 20 size give the sprite an area matching the one `add_button`
        // registers.
        sprite->show_count = 1;
        sprite->x = x;
        sprite->y = y;
        sprite->width = sprite->height = 20;
    }
    // A button over the sprite's 20 x 20 area with callbacks named after it.
    static int add_button(int32_t sprite, const std::string& name, int32_t event_id = 0)
    {
        // Arguments are sprite, offset 0,0, size 20 x 20, event id, then the click, enter, leave
        // and press names; the return value is the table index used.
        return sprite_button_set(sprite, 0, 0, 20, 20, event_id, "click_" + name, "enter_" + name, "leave_" + name,
                                 "press_" + name);
    }
    static void poll(int x, int y, bool clicked = false) { buttons_poll({x, y, clicked}); }

    test::HeadlessHost headless;
};

}  // namespace

TEST_F(SpriteButtons, OverlappingButtonsGiveTheHoverToTheEarlierOne)
{
    // Sprites 1 and 2 overlap over x and y from 10 to 20, and (15,15) lies in both.
    add_sprite(1, 0, 0);
    add_sprite(2, 10, 10);
    add_button(2, "b");
    add_button(1, "a");
    poll(15, 15);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter_b 2"}));
    // The hovered value is the table index: button "b" went in first, at index 0.
    EXPECT_EQ(sprite_button_hovered(), 0);
}

TEST_F(SpriteButtons, BoundsAreIncludedAndLeavingCallsTheLeaveCallback)
{
    // The area spans x 100..120 and y 50..70, so x 99 is just outside.
    add_sprite(1, 100, 50);
    add_button(1, "a");
    poll(99, 50);
    EXPECT_TRUE(calls.empty());
    poll(120, 70);  // right and bottom edges count
    poll(121, 70);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter_a 1", "leave_a 1"}));
    EXPECT_EQ(sprite_button_hovered(), -1);
}

// A poll made from inside a callback, even with a click, must neither call anything nor change the
// hover, and the disable counts taken around the callback must be back at 0 afterwards.
TEST_F(SpriteButtons, NoNestedHoverDuringACallback)
{
    add_sprite(1, 0, 0);
    add_sprite(2, 200, 200);
    add_button(2, "b");
    add_button(1, "a");
    // Entering a moves sprite 2 under the pointer and polls again, as a
    // callback that waits would.
    inside_callback = [] {
        inside_callback = nullptr;
        sprite_find(2)->x = 0;
        sprite_find(2)->y = 0;
        poll(5, 5, true);
    };
    poll(5, 5);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter_a 1"}));
    // Index 1 is button "a", added second.
    EXPECT_EQ(sprite_button_hovered(), 1);
    for (const SpriteButton& button : sprite_buttons())
        EXPECT_EQ(button.disable_count, 0);
}

// A click runs press then click and drops the hover to -1, so the same position enters again on
// the next poll.
TEST_F(SpriteButtons, AClickUnhoversSoTheNextPollEntersAgain)
{
    add_sprite(1, 0, 0);
    add_button(1, "a");
    poll(5, 5);
    poll(5, 5, true);
    EXPECT_EQ(sprite_button_hovered(), -1);
    poll(5, 5);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter_a 1", "press_a 1", "click_a 1", "enter_a 1"}));
}

TEST_F(SpriteButtons, AClickOutsideEveryButtonDoesNothing)
{
    add_sprite(1, 0, 0);
    add_button(1, "a");
    poll(50, 50, true);
    EXPECT_TRUE(calls.empty());
}

// The press is taken at time 1000 and still counts at 1400, 400 ms later, even with the pointer
// far away; the second press at 1400 is stale at 1801, 401 ms later.
TEST_F(SpriteButtons, APressByEventIdCountsFor400Milliseconds)
{
    add_sprite(1, 0, 0);
    add_button(1, "a", 13);
    button_event(13);
    headless.clock().advance_to(1400);
    poll(500, 500);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter_a 1", "press_a 1", "click_a 1"}));

    calls.clear();
    button_event(13);
    headless.clock().advance_to(1801);
    poll(500, 500);
    EXPECT_TRUE(calls.empty());
    // Testing a stale press clears it, so it cannot fire later.
    EXPECT_EQ(sprite_buttons()[0].press_time, 0u);  // cleared when tested
}

// A press by event id moves the hover: "a" is left and "b" entered before b's press and click.
TEST_F(SpriteButtons, APressByEventIdMovesTheHover)
{
    add_sprite(1, 0, 0);
    add_sprite(2, 100, 0);
    add_button(1, "a");
    add_button(2, "b", 27);
    poll(5, 5);
    button_event(27);
    poll(5, 5);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter_a 1", "leave_a 1", "enter_b 2", "press_b 2", "click_b 2"}));
}

// Disabling while "a" is hovered calls its leave callback at once; while disabled, neither the
// event id nor a click does anything.
TEST_F(SpriteButtons, DisabledButtonsNeitherHoverNorClick)
{
    add_sprite(1, 0, 0);
    add_button(1, "a", 13);
    poll(5, 5);
    sprite_buttons_disable();
    EXPECT_EQ(calls, (std::vector<std::string>{"enter_a 1", "leave_a 1"}));
    calls.clear();
    button_event(13);
    poll(5, 5, true);
    EXPECT_TRUE(calls.empty());
    sprite_buttons_enable();
    // A second enable leaves disable_count at 0 rather than going below it.
    sprite_buttons_enable();  // not below 0
    EXPECT_EQ(sprite_buttons()[0].disable_count, 0);
    poll(5, 5);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter_a 1"}));
}

TEST_F(SpriteButtons, AButtonWhoseSpriteIsGoneNeitherHoversNorClicks)
{
    add_sprite(1, 0, 0);
    add_button(1, "a", 13);
    // The button stays in the table, but its sprite no longer exists, so it is skipped for both
    // the pointer and the event id.
    sprite_release_at(sprite_index(1));
    button_event(13);
    poll(5, 5, true);
    EXPECT_TRUE(calls.empty());
}

// With a menu waiting, only press runs; the click waits for `buttons_deferred_click`.
TEST_F(SpriteButtons, AMenuWaitingForAChoiceDefersTheClick)
{
    add_sprite(1, 0, 0);
    add_button(1, "a");
    menu_waits = true;
    poll(5, 5, true);
    // Removing every button first shows the deferred click does not depend on the table entry
    // still being there.
    sprite_button_remove(-1);  // the table may change before the menu ends
    EXPECT_EQ(calls, (std::vector<std::string>{"enter_a 1", "press_a 1"}));
    buttons_deferred_click();
    // A second call finds nothing pending and records nothing.
    buttons_deferred_click();
    EXPECT_EQ(calls, (std::vector<std::string>{"enter_a 1", "press_a 1", "click_a 1"}));
}

TEST_F(SpriteButtons, RemovingFreesTheEntriesOfOneSpriteOrAll)
{
    // Buttons for sprite 1 land at indexes 0 and 2, sprite 2's at 1.
    add_button(1, "a");
    add_button(2, "b");
    add_button(1, "c");
    // Both entries of sprite 1 are freed, so the next button takes the first free index, 0.
    sprite_button_remove(1);
    EXPECT_FALSE(sprite_buttons()[0].used());
    EXPECT_TRUE(sprite_buttons()[1].used());
    EXPECT_EQ(add_button(3, "d"), 0);
    sprite_button_remove(-1);
    for (const SpriteButton& button : sprite_buttons())
        EXPECT_FALSE(button.used());
}

TEST_F(SpriteButtons, AFullTableOverwritesTheFirstEntry)
{
    // Fills every slot, each with a different sprite.
    for (int i = 0; i < sprite_button_capacity; ++i)
        add_button(i + 1, "x");
    EXPECT_EQ(add_button(99, "y"), 0);
    EXPECT_EQ(sprite_buttons()[0].sprite, 99);
    EXPECT_EQ(sprite_buttons()[0].click, "click_y");
}

TEST_F(SpriteButtons, CallbackNamesKeepAtMost63Bytes)
{
    // 100 bytes given, 63 kept.
    sprite_button_set(1, 0, 0, 1, 1, 0, std::string(100, 'c'), "", "", "");
    EXPECT_EQ(sprite_buttons()[0].click.size(), 63u);
}

TEST_F(SpriteButtons, TheWheelClicksOnlyWhereTheGameAsksAndNoMenuWaits)
{
    // The key path of a wheel turn: Page Up (up) or Page Down (down).
    struct Case {
        const char* environment;
        bool menu;
        uint32_t key;
        bool left, right;
    };
    const Case cases[] = {
        {"WHEELCLICK 1\n", false, vk::next, true, false},
        {"WHEELCLICK 1\n", false, vk::prior, false, true},
        {"WHEELCLICK 1\n", true, vk::next, false, false},
        {"", false, vk::next, false, false},
        {"WHEELCLICK 1\n", false, 13, false, false},
    };
    add_sprite(1, 0, 0);
    add_button(1, "a", vk::next);
    for (const Case& c : cases) {
        // Environment, settings and recorded input are reset for each case, so `input_recent`
        // reflects only this case's key.
        env_table().clear();
        env_table().read(c.environment);
        engine_settings_read();
        input_events_reset();
        menu_waits = c.menu;
        buttons_key_path(c.key);
        EXPECT_EQ(input_recent(input_left) != 0, c.left) << c.environment << c.key;
        EXPECT_EQ(input_recent(input_right) != 0, c.right) << c.environment << c.key;
    }
    // Leaves the default settings in place for later tests.
    env_table().clear();
    engine_settings_read();
    input_events_reset();
}
