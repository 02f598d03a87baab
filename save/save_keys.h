// The player's keys of the persistence layer: F2, F3, F12, Alt+F12,
// Alt+F2 and Alt+F3 post the save and load commands to the main window;
// the commands (also sent by the game menu) set the requests that the
// waits serve. F7 captures the screen while CAPTURE is set.
#pragma once

#include "host/window_message.h"

namespace r72 {

// The window hook of the keys and of the commands.
int save_key_hook(const WindowMessage& message);
// The wake-up value of the last command accepted (read and cleared), for
// menus that wait: 0 when none.
uint32_t save_wake_value_take();

}  // namespace r72
