// Joystick and game controller: one position and a set of buttons, as the
// engine's joystick poll reads them.
#pragma once

#include <cstdint>

namespace r72 {

struct JoystickState {
    bool connected = false;
    int x = 0;  // -32768 (left) .. 32767 (right)
    int y = 0;  // -32768 (up) .. 32767 (down)
    // Bit 0 decide (south button), bit 1 cancel (east button), then the
    // other buttons in the controller's order.
    uint32_t buttons = 0;
};

class Joystick {
public:
    virtual ~Joystick() = default;
    virtual JoystickState read() = 0;
};

}  // namespace r72
