// SDL key symbols to virtual-key codes, and the wheel to its notches.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace r72 {

// The virtual-key code of an SDL key, or 0 for keys the engine does not know.
uint32_t sdl_key_to_virtual_key(SDL_Keycode key);

// The wheel's turn in the engine's units (120 a notch, away from the player
// positive), whichever way the system scrolls.
int sdl_wheel_delta(const SDL_MouseWheelEvent& wheel);

}  // namespace r72
