// The game menu's commands: the numbers the menu bar, the function keys and
// the scripts send with a command message, and what each one does. Actions
// that belong to other subsystems (the skip modes, the capture, the
// joystick, the music) are reached through the services below, which the
// start-up fills.
#pragma once

#include <cstdint>

namespace r72 {

constexpr uint32_t menu_command_first = 40002;
constexpr uint32_t menu_command_last = 40101;

namespace menu_command_id {
constexpr uint32_t quit = 40002;
constexpr uint32_t help = 40006;
constexpr uint32_t window = 40012;
constexpr uint32_t fullscreen = 40015;
constexpr uint32_t skip_to_choice = 40026;
constexpr uint32_t auto_mode = 40048;
constexpr uint32_t capture = 40050;
constexpr uint32_t read_skip = 40057;
}  // namespace menu_command_id

struct MenuCommandServices {
    // 0 read skip, 1 skip to the next choice, 2 auto.
    void (*skip_toggle)(int kind) = [](int) {};
    void (*modes_end)() = [] {};
    void (*capture)() = [] {};
    void (*help)() = [] {};
    void (*joystick_select)(int index) = [](int) {};
    void (*music_setting_apply)(int setting) = [](int) {};
    // The menu bar is built again (check marks) after most commands.
    void (*rebuild)() = [] {};
};

MenuCommandServices& menu_command_services();

// Carries out command `id`; ids outside the table do nothing.
void menu_command(uint32_t id);

}  // namespace r72
