/*
 * Installs two message hooks on the main window and keeps its window or full-screen mode.
 * main_hook passes menu commands, keys and mouse buttons to the MainHookServices callbacks and to
 * menu commands, and turns closing into quit_confirm. It also reapplies the music volume once, 500
 * ms after focus returns. window_mode_hook switches the mode. Every mode change goes through
 * window_mode_set, which reports the position while in window mode and rebuilds the menu bar so
 * that its marks follow.
 */
#include "host/main_window.h"

#include <string>

#include "host/boxes.h"
#include "host/menu_bar.h"
#include "host/menu_commands.h"
#include "host/message_pump.h"
#include "host/platform.h"
#include "host/player_settings.h"
#include "host/sjis.h"
#include "host/virtual_keys.h"
#include "host/window_placement.h"

namespace r72 {

namespace {

// 0 window, 1 full screen; only window_mode_set writes it.
int current_mode = 0;
bool toggle_enabled = true;
void (*before_quit_question)() = nullptr;
void (*after_quit_ok)() = nullptr;
void (*position_hook)(int, int) = nullptr;

void remember_position()
{
    // Only window positions are reported; a full-screen position is not passed on.
    if (current_mode != 0 || !position_hook)
        return;
    const PixelRect at = host().window->position();
    position_hook(at.x, at.y);
}

void end_running_mode()
{
    MainHookServices& services = main_hook_services();
    if (services.modes_running())
        services.modes_end();
}

void post_command(uint32_t id) { host().events->post({wm::command, id, 0}); }

// Keys arrive as the low byte of wparam. Whichever of Shift or Ctrl is the skip key under
// swap_ctrl_shift starts skipping, while the key-up case in main_hook stops skipping for either
// key.
void key_pressed(uint32_t key)
{
    MainHookServices& services = main_hook_services();
    const PlayerSettings& settings = player_settings();
    switch (key) {
    case vk::shift:
        if (settings.swap_ctrl_shift == 1) services.skip_key(true);
        return;
    case vk::control:
        if (settings.swap_ctrl_shift == 0) services.skip_key(true);
        return;
    case vk::menu:
        return;
    case vk::capital:
        // This runs on the press; if the toggle reads off afterwards, the press switched Caps Lock
        // off.
        if (!host().input->toggle_on(vk::capital)) services.caps_released();
        return;
    case vk::escape: case vk::insert: case vk::key_a + ('Z' - 'A'): case vk::numpad_0:
        services.cancel_action();
        end_running_mode();
        return;
    case vk::f1: menu_command(menu_command_id::help); return;
    case vk::f1 + 4:  // F5
        // ff_key 1 puts read-skip on F5 and skip-to-choice on F9, and ff_key 0 the other way
        // round, matching the hints in the File menu.
        post_command(settings.ff_key == 1 ? menu_command_id::read_skip : menu_command_id::skip_to_choice);
        return;
    case vk::f1 + 6: menu_command(menu_command_id::capture); return;  // F7
    case vk::f1 + 7: post_command(menu_command_id::auto_mode); return;  // F8
    case vk::f1 + 8:  // F9
        post_command(settings.ff_key == 1 ? menu_command_id::skip_to_choice : menu_command_id::read_skip);
        return;
    default:
        // Any other key ends a running skip, auto or read-skip mode.
        end_running_mode();
    }
}

int main_hook(const WindowMessage& message)
{
    MainHookServices& services = main_hook_services();
    switch (message.id) {
    case wm::command:
        if (message.wparam >= menu_command_first && message.wparam <= menu_command_last)
            menu_command(static_cast<uint32_t>(message.wparam));
        return 0;
    case wm::set_focus:
        // The volume is reapplied by the timer rather than at once, and the timer fires only once
        // because its handler kills it.
        window_timer_set(focus_timer_id, 500);
        return 0;
    case wm::activate_app:
        if (message.wparam)
            window_timer_set(focus_timer_id, 500);
        return 0;
    case wm::timer:
        if (message.wparam == focus_timer_id) {
            services.music_volume_reapply();
            window_timer_kill(focus_timer_id);
        }
        return 0;
    case wm::close:
        quit_confirm();
        return 1;  // claimed: the window stays until the quit message
    case wm::key_down:
        key_pressed(static_cast<uint32_t>(message.wparam & 0xFF));
        return 0;
    case wm::key_up:
        if (message.wparam == vk::shift || message.wparam == vk::control)
            services.skip_key(false);
        return 0;
    case wm::left_down: case wm::middle_down:
        end_running_mode();
        return 0;
    case wm::right_down:
        services.cancel_action();
        end_running_mode();
        return 0;
    case wm::mouse_wheel: {
        // Each wheel step becomes a Page Up (forward) or Page Down (back) key, posted as the key
        // path message that this hook handles below once the queue delivers it.
        const int delta = wheel_delta(message.wparam);
        if (delta != 0)
            host().events->post({key_path_message, delta > 0 ? vk::prior : vk::next, 0});
        return 0;
    }
    case key_path_message:
        services.key_path(static_cast<uint32_t>(message.wparam));
        return 0;
    default:
        return 0;
    }
}

void toggle()
{
    if (!toggle_enabled)
        return;
    if (current_mode == 1)
        to_window();
    else
        to_fullscreen();
}

int window_mode_hook(const WindowMessage& message)
{
    // F4 arrives as a plain key, and Alt+Enter as a system key because Alt is held.
    if (message.id == wm::key_down && message.wparam == vk::f1 + 3)
        toggle();
    else if (message.id == wm::sys_key_down && message.wparam == vk::enter)
        toggle();
    else if (message.id == maximise_message) {
        // The maximised state is undone before the mode switch.
        host().window->restore();
        toggle();
    }
    return 0;
}

}  // namespace

MainHookServices& main_hook_services()
{
    static MainHookServices services;
    return services;
}

bool main_window_create(int width, int height, std::string_view title_sjis)
{
    // The hooks are installed only when the window opened.
    if (!host().window->open(width, height, title_sjis))
        return false;
    boxes_set_caption(title_sjis);
    AddWndPorc(main_hook);
    AddWndPorc(window_mode_hook);
    return true;
}

void main_window_set_title(std::string_view title_sjis)
{
    host().window->set_title(title_sjis);
    boxes_set_caption(title_sjis);
}

void main_window_set_position_hook(void (*hook)(int x, int y)) { position_hook = hook; }

void main_window_place(std::string_view win_show, int x, int y)
{
    Window& window = *host().window;
    // Example: "Normal" keeps mode 0 at (x, y), "Zoomed" gives mode 1 at (x, y), and any other
    // text gives mode 1 at (0, 0). The point is then clamped to the desktop and primary screen
    // before the mode is applied.
    int mode = 1;
    if (win_show == "Normal") {
        mode = 0;
    } else if (win_show != "Zoomed") {
        x = 0;
        y = 0;
    }
    PixelRect all;
    int primary_width = 0, primary_height = 0;
    window.desktop(all, primary_width, primary_height);
    const WindowPoint at = window_placement_clamp(x, y, window.client_width(), window.client_height(),
                                                  {all.x, all.y, all.w, all.h}, primary_width, primary_height);
    window.move_to(at.x, at.y);
    window_mode_set(mode);
}

void window_mode_set(int index)
{
    Window& window = *host().window;
    window.set_fullscreen(index == 1);
    // Full screen can fail on this display; the mode then falls back to 0 and the player is told.
    if (index == 1 && !window.fullscreen()) {
        error_box(utf8_to_sjis("このディスプレイドライバでは、全画面化出来ません"));
        index = 0;
    }
    current_mode = index;
    remember_position();
    menubar_build();
}

int window_mode() { return current_mode; }

void to_window()
{
    if (current_mode == 1)
        window_mode_set(0);
}

void to_fullscreen()
{
    if (current_mode == 0)
        window_mode_set(1);
}

void window_mode_toggle_enable(bool enabled) { toggle_enabled = enabled; }

void quit_confirm_set_hooks(void (*before_question)(), void (*after_ok)())
{
    before_quit_question = before_question;
    after_quit_ok = after_ok;
}

void quit_confirm()
{
    // The before hook runs even when the player then declines.
    if (before_quit_question)
        before_quit_question();
    if (!confirm_box(utf8_to_sjis("終了してよろしいですか？")))
        return;
    if (after_quit_ok)
        after_quit_ok();
    post_quit(0);
}

}  // namespace r72
