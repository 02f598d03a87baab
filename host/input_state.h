// The state of the keyboard and the pointer at this moment, for the parts
// of the engine that ask rather than wait for messages.
#pragma once

#include <cstdint>

namespace r72 {

class InputState {
public:
    virtual ~InputState() = default;
    // True while the key with this virtual-key code (or mouse button
    // vk::lbutton, vk::rbutton, vk::mbutton) is held down.
    virtual bool key_held(uint32_t vk) = 0;
    // Toggle keys (Caps Lock): whether the toggle is on, and setting it
    // where the system allows it (elsewhere setting does nothing).
    virtual bool toggle_on(uint32_t vk) = 0;
    virtual void set_toggle(uint32_t vk, bool on) = 0;
    // The pointer in client coordinates.
    virtual void cursor_position(int& x, int& y) = 0;
};

}  // namespace r72
