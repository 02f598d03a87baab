// The main window: creation at the client size of the screen, the main
// hook that turns closing into the quit question, and the switch between
// window and full screen (F4, Alt+Enter).
#pragma once

#include <cstdint>
#include <string_view>

namespace r72 {

// What the main hook's keys and buttons do in other subsystems; the
// start-up fills these.
struct MainHookServices {
    // The skip key (Ctrl, or Shift when the player swapped them) held or let go.
    void (*skip_key)(bool held) = [](bool) {};
    // The cancel action of Escape, Insert, Z, numeric-pad 0 and the right button.
    void (*cancel_action)() = [] {};
    // True while a skip, auto or read-skip mode runs; and ending them.
    bool (*modes_running)() = [] { return false; };
    void (*modes_end)() = [] {};
    // A key offered to the selection menus, then recorded for the sprite
    // buttons' shortcuts (the private message 0x1405).
    void (*key_path)(uint32_t key) = [](uint32_t) {};
    // Caps Lock switched off: the middle click event.
    void (*caps_released)() = [] {};
    void (*music_volume_reapply)() = [] {};
};
MainHookServices& main_hook_services();

// The private message of the key path and the window timer of the focus.
constexpr uint32_t key_path_message = 0x1405;
constexpr uint32_t focus_timer_id = 0x10003;
// Posted when the player maximises the window: the window goes full screen.
constexpr uint32_t maximise_message = 0x1400;

// Opens the main window (hidden) and installs the main hook and the
// window-mode toggle hook. False when the window cannot be opened.
bool main_window_create(int width, int height, std::string_view title_sjis);
void main_window_set_title(std::string_view title_sjis);

// The start placement from the player's settings: "Normal" a window at
// (x, y), "Zoomed" full screen, anything else full screen with the window
// at (0, 0); the position is kept on the desktop.
void main_window_place(std::string_view win_show, int x, int y);
// Called with each new window position (remembered for the settings).
void main_window_set_position_hook(void (*hook)(int x, int y));

// 0 window, 1 full screen.
void window_mode_set(int index);
int window_mode();
void to_window();
void to_fullscreen();
// Turns the F4 / Alt+Enter toggle off (movies, dialogs) or on.
void window_mode_toggle_enable(bool enabled);

// Asks "終了してよろしいですか？"; OK posts the quit message (code 0).
void quit_confirm();
// Procedures quit_confirm runs: before asking (saving the host's
// settings) and after OK (writing the configuration and read data).
void quit_confirm_set_hooks(void (*before_question)(), void (*after_ok)());

}  // namespace r72
