/*
 * Drives the main window's key, mouse, placement and full-screen handling through window_dispatch
 * on a headless host. The main hook services are replaced by lambdas that count their calls in
 * file-level globals. Some keys call those services directly, and others post messages that
 * posted() drains from the host's event queue. SetUp creates the window and resets the counters,
 * and TearDown empties the services so later tests see none. Each test puts back the shared player
 * settings and window mode it changed.
 */
#include "host/main_window.h"

#include <gtest/gtest.h>

#include "host/menu_commands.h"
#include "host/message_pump.h"
#include "host/player_settings.h"
#include "host/virtual_keys.h"
#include "tests/support/headless_host.h"

using namespace r72;

namespace {

// These are globals because the service lambdas capture nothing; skip_calls goes up on a hold and
// down on a release, so it reads as the number of skip keys held.
int skip_calls = 0;
int cancel_calls = 0;
int ended = 0;
std::vector<uint32_t> keys;

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(main_window_create(640, 480, "t"));
        // The globals outlive each fixture, so they are reset for every test.
        skip_calls = cancel_calls = ended = 0;
        keys.clear();
        MainHookServices& services = main_hook_services();
        services = MainHookServices{};
        services.skip_key = [](bool held) { skip_calls += held ? 1 : -1; };
        services.cancel_action = [] { ++cancel_calls; };
        // modes_running always answers true, so every key that ends a mode reaches modes_end.
        services.modes_running = [] { return true; };
        services.modes_end = [] { ++ended; };
        services.key_path = [](uint32_t key) { keys.push_back(key); };
    }
    void TearDown() override { main_hook_services() = MainHookServices{}; }

    // A bare key-down with no lparam flags.
    void key(uint32_t vk) { window_dispatch({wm::key_down, vk, 0}); }
    std::vector<WindowMessage> posted()
    {
        std::vector<WindowMessage> out;
        WindowMessage m;
        while (host().events->poll(m)) out.push_back(m);
        return out;
    }
    test::HeadlessHost headless;
};

}  // namespace

TEST_F(MainWindow, TheFastForwardKeysFollowTheSetting)
{
    // ff_key swaps F9 (vk::f1 + 8) and F5 (vk::f1 + 4) between the two skip commands, while F8
    // (vk::f1 + 7) posts its command whatever the setting; each key posts exactly one command
    // message.
    const struct {
        int ff_key;
        uint32_t key;
        uint32_t command;
    } cases[] = {
        {0, vk::f1 + 8, menu_command_id::read_skip},      {1, vk::f1 + 8, menu_command_id::skip_to_choice},
        {0, vk::f1 + 4, menu_command_id::skip_to_choice}, {1, vk::f1 + 4, menu_command_id::read_skip},
        {1, vk::f1 + 7, menu_command_id::auto_mode},
    };
    for (const auto& c : cases) {
        player_settings().ff_key = c.ff_key;
        key(c.key);
        const auto messages = posted();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].id, wm::command);
        EXPECT_EQ(messages[0].wparam, c.command) << c.ff_key << " " << c.key;
    }
    // player_settings is shared across tests, so ff_key is set back to 1.
    player_settings().ff_key = 1;
}

TEST_F(MainWindow, TheSkipKeyIsCtrlUnlessSwapped)
{
    player_settings().swap_ctrl_shift = 0;
    // With no swap, Shift does not reach skip_key; Control does, and its key-up brings the count
    // back to 0.
    key(vk::shift);
    EXPECT_EQ(skip_calls, 0);
    key(vk::control);
    EXPECT_EQ(skip_calls, 1);
    window_dispatch({wm::key_up, vk::control, 0});
    EXPECT_EQ(skip_calls, 0);
    // When swapped, Shift becomes the skip key; ended staying 0 shows that skip keys never end a
    // running mode.
    player_settings().swap_ctrl_shift = 1;
    key(vk::shift);
    EXPECT_EQ(skip_calls, 1);
    player_settings().swap_ctrl_shift = 0;
    EXPECT_EQ(ended, 0);
}

TEST_F(MainWindow, CancelKeysAndOtherKeysEndTheRunningMode)
{
    // Escape, Insert, Z and numpad 0 each both cancel and end the mode, giving 4 of each.
    for (uint32_t k : {vk::escape, vk::insert, uint32_t{'Z'}, vk::numpad_0})
        key(k);
    EXPECT_EQ(cancel_calls, 4);
    EXPECT_EQ(ended, 4);
    // A plain key, a left click and a right click each end the mode, taking ended from 4 to 7, but
    // only one of the three also cancels.
    key('A');
    window_dispatch({wm::left_down, mk::left, 0});
    window_dispatch({wm::right_down, mk::right, 0});
    EXPECT_EQ(ended, 7);
    EXPECT_EQ(cancel_calls, 5);
}

TEST_F(MainWindow, TheWheelPagesThroughTheKeyPath)
{
    // An upward notch of 120 gives one page-up and a downward -240 gives one page-down, not two;
    // the posted messages must be dispatched again before they reach key_path.
    window_dispatch({wm::mouse_wheel, pack_wheel(120), 0});
    window_dispatch({wm::mouse_wheel, pack_wheel(-240), 0});
    for (const WindowMessage& m : posted())
        window_dispatch(m);
    EXPECT_EQ(keys, (std::vector<uint32_t>{vk::prior, vk::next}));
}

TEST_F(MainWindow, PlacementKeepsTheWindowOnTheDesktopAndPicksTheMode)
{
    // An x of -5000 is pulled back to -512 to keep the window on the desktop; the unknown name
    // Fault picks full screen at 0,0, while Zoomed also picks mode 1 but keeps x at 300.
    main_window_place("Normal", -5000, 10);
    EXPECT_EQ(window_mode(), 0);
    EXPECT_EQ(host().window->position().x, -512);
    main_window_place("Fault", 300, 300);
    EXPECT_EQ(window_mode(), 1);
    EXPECT_TRUE(host().window->fullscreen());
    EXPECT_EQ(host().window->position().x, 0);
    EXPECT_EQ(host().window->position().y, 0);
    main_window_place("Zoomed", 300, 200);
    EXPECT_EQ(window_mode(), 1);
    EXPECT_EQ(host().window->position().x, 300);
    // Back to windowed for the tests that follow.
    window_mode_set(0);
}

TEST_F(MainWindow, F4AltEnterAndMaximiseToggleFullScreen)
{
    window_mode_set(0);
    // F4 (vk::f1 + 3) toggles the mode, and so do Alt+Enter, sent as a system key with bit 29 set,
    // and the maximise message; with toggling disabled F4 leaves the mode alone.
    key(vk::f1 + 3);
    EXPECT_EQ(window_mode(), 1);
    window_dispatch({wm::sys_key_down, vk::enter, 1 << 29});
    EXPECT_EQ(window_mode(), 0);
    window_dispatch({maximise_message, 0, 0});
    EXPECT_EQ(window_mode(), 1);
    window_mode_toggle_enable(false);
    key(vk::f1 + 3);
    EXPECT_EQ(window_mode(), 1);
    window_mode_toggle_enable(true);
    window_mode_set(0);
}
