// The input-method switch. The games turn the input method off while they
// run and on in the dialogs that take text. The host has no input method to
// steer, so the calls keep only their state: the off flag, the hook that
// claims the input-method notifications, the conversion bits and the open
// status, for the callers that read them back.
#pragma once

#include <cstdint>

#include "host/window_message.h"

namespace r72 {

namespace wm {
constexpr uint32_t ime_notify = 0x0282;
}

// The conversion bits the name entry dialog sets: native, full shape,
// katakana.
constexpr uint32_t ime_conversion_bits = 0x0B;

// Sets the off flag and registers the notification hook as a window hook.
void ime_disable();
// Switches the input method off again while the off flag is set (after a
// change of the window mode).
void ime_reapply();
// Clears the off flag and removes the hook.
void ime_enable();

bool ime_off();
bool ime_hook_installed();
// The window hook of ime_disable: claims (1) the input-method notification
// when its first parameter is 1 or 2 (status window opened or closed).
int ime_notify_hook(const WindowMessage& message);

uint32_t ime_get_conversion();
// Sets the bits of ime_conversion_bits from `mode`, leaving the others.
void ime_set_conversion(uint32_t mode);
void ime_open();
void ime_close();
bool ime_is_open();

}  // namespace r72
