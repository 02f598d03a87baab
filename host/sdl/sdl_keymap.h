// SDL key symbols to virtual-key codes.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace r72 {

// The virtual-key code of an SDL key, or 0 for keys the engine does not know.
uint32_t sdl_key_to_virtual_key(SDL_Keycode key);

}  // namespace r72
