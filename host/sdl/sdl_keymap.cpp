/*
 * Maps SDL key symbols to the engine's virtual-key codes and wheel motion to its units. Letters,
 * digits, function keys and keypad digits go through range arithmetic; every other key goes
 * through a linear search of key_table, and a key found nowhere yields 0.
 */
#include "host/sdl/sdl_keymap.h"

#include <array>

#include "host/virtual_keys.h"

namespace r72 {

namespace {

// One row of key_table; several SDL keys may share one code, as both Enter keys, both Shift, both
// Ctrl and both Alt keys do.
struct KeyPair {
    SDL_Keycode sdl;
    uint32_t vk;
};

constexpr std::array key_table{
    KeyPair{SDLK_RETURN, vk::enter},       KeyPair{SDLK_KP_ENTER, vk::enter},
    KeyPair{SDLK_ESCAPE, vk::escape},      KeyPair{SDLK_SPACE, vk::space},
    KeyPair{SDLK_TAB, vk::tab},            KeyPair{SDLK_BACKSPACE, vk::back},
    KeyPair{SDLK_UP, vk::up},              KeyPair{SDLK_DOWN, vk::down},
    KeyPair{SDLK_LEFT, vk::left},          KeyPair{SDLK_RIGHT, vk::right},
    KeyPair{SDLK_HOME, vk::home},          KeyPair{SDLK_END, vk::end},
    KeyPair{SDLK_PAGEUP, vk::prior},       KeyPair{SDLK_PAGEDOWN, vk::next},
    KeyPair{SDLK_INSERT, vk::insert},      KeyPair{SDLK_DELETE, vk::del},
    KeyPair{SDLK_LSHIFT, vk::shift},       KeyPair{SDLK_RSHIFT, vk::shift},
    KeyPair{SDLK_LCTRL, vk::control},      KeyPair{SDLK_RCTRL, vk::control},
    KeyPair{SDLK_LALT, vk::menu},          KeyPair{SDLK_RALT, vk::menu},
    KeyPair{SDLK_CAPSLOCK, vk::capital},   KeyPair{SDLK_PAUSE, vk::pause},
    KeyPair{SDLK_PRINTSCREEN, vk::snapshot}, KeyPair{SDLK_NUMLOCKCLEAR, vk::numlock},
    KeyPair{SDLK_SCROLLLOCK, vk::scroll},  KeyPair{SDLK_KP_MULTIPLY, vk::multiply},
    KeyPair{SDLK_KP_PLUS, vk::add},        KeyPair{SDLK_KP_MINUS, vk::subtract},
    KeyPair{SDLK_KP_PERIOD, vk::decimal},  KeyPair{SDLK_KP_DIVIDE, vk::divide},
    KeyPair{SDLK_SEMICOLON, vk::oem_1},    KeyPair{SDLK_EQUALS, vk::oem_plus},
    KeyPair{SDLK_COMMA, vk::oem_comma},    KeyPair{SDLK_MINUS, vk::oem_minus},
    KeyPair{SDLK_PERIOD, vk::oem_period},  KeyPair{SDLK_SLASH, vk::oem_2},
    KeyPair{SDLK_BACKQUOTE, vk::oem_3},    KeyPair{SDLK_LEFTBRACKET, vk::oem_4},
    KeyPair{SDLK_BACKSLASH, vk::oem_5},    KeyPair{SDLK_RIGHTBRACKET, vk::oem_6},
    KeyPair{SDLK_QUOTE, vk::oem_7},
};

}  // namespace

uint32_t sdl_key_to_virtual_key(SDL_Keycode key)
{
    // SDL letter keycodes are the lowercase ASCII letters, so 'c' gives key_a + 2.
    if (key >= SDLK_a && key <= SDLK_z)
        return vk::key_a + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return vk::key_0 + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return vk::f1 + (key - SDLK_F1);
    // F13 to F24 continue after F12: F13 gives f1 + 12 and F24 gives f1 + 23.
    if (key >= SDLK_F13 && key <= SDLK_F24)
        return vk::f1 + 12 + (key - SDLK_F13);
    // Keypad 1 to 9 map onto numpad_0 + 1 to + 9, so keypad 5 gives numpad_0 + 5; keypad 0 is
    // matched on its own below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return vk::numpad_0 + 1 + (key - SDLK_KP_1);
    if (key == SDLK_KP_0)
        return vk::numpad_0;
    // Searched from the front, so the first row with the key wins.
    for (const KeyPair& pair : key_table)
        if (pair.sdl == key)
            return pair.vk;
    // The event translation drops keys that map to 0, so they send no message.
    return 0;
}

int sdl_wheel_delta(const SDL_MouseWheelEvent& wheel)
{
    // Two notches up give 240, or -240 when the system reports flipped scrolling; a purely
    // sideways scroll has y 0 and gives 0.
    const int delta = wheel.y * 120;
    return wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -delta : delta;
}

}  // namespace r72
