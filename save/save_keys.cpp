/*
 * Turns F2, F3 and F12, with or without Alt, into window commands and serves those commands. A key
 * press posts a command message; when that message comes back through the hook, save_command runs
 * it. A nonzero result is kept as the wake value until save_wake_value_take reads and clears it.
 */
#include "save/save_keys.h"

#include "host/event_queue.h"
#include "host/platform.h"
#include "host/virtual_keys.h"
#include "save/save_files.h"
#include "save/save_folder.h"
#include "save/screen_capture.h"

namespace r72 {

namespace {

uint32_t wake_value = 0;

constexpr uint32_t f2 = vk::f1 + 1;
constexpr uint32_t f3 = vk::f1 + 2;
constexpr uint32_t f12 = vk::f1 + 11;

// Alt arrives as a system key-down, so each of the three keys maps to two commands. Any other key
// gives 0, which the hook treats as no command.
int command_of_key(uint32_t key, bool alt)
{
    switch (key) {
    case f2: return alt ? 40069 : 40046;
    case f3: return alt ? 40070 : 40045;
    case f12: return alt ? 40068 : 40067;
    default: return 0;
    }
}

void post_command(int command)
{
    WindowMessage message;
    message.id = wm::command;
    message.wparam = uint64_t(command);
    host().events->post(message);
}

}  // namespace

int save_key_hook(const WindowMessage& message)
{
    if (message.id == wm::command) {
        const int command = int(message.wparam & 0xFFFF);
        // Only commands in 40045..40070 reach save_command. A zero result leaves any earlier wake
        // value in place.
        if (command >= 40045 && command <= 40070) {
            const uint32_t wake = save_command(command);
            if (wake)
                wake_value = wake;
        }
        return 0;
    }
    if (message.id != wm::key_down && message.id != wm::sys_key_down)
        return 0;
    const uint32_t key = uint32_t(message.wparam & 0xFF);
    const int command = command_of_key(key, message.id == wm::sys_key_down);
    // When menu_loadsave is set, the keys are left alone.
    if (command == 0 || save_settings().menu_loadsave)
        return 0;
    // The command is posted rather than run here, so it is served by the wm::command branch above
    // once the message is dispatched.
    post_command(command);
    return 1;
}

uint32_t save_wake_value_take()
{
    const uint32_t value = wake_value;
    wake_value = 0;
    return value;
}

}  // namespace r72
