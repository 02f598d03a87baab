// Turns key and pointer events into window messages and remembers what is
// held, for both backends: the flags of mouse messages, the Alt context of
// key messages, key_held and the pointer position all come from here.
#pragma once

#include <array>
#include <cstdint>

#include "host/input_state.h"
#include "host/window_message.h"

namespace r72 {

enum class MouseButton { left, right, middle };

constexpr uint32_t double_click_ms = 500;
constexpr int double_click_distance = 4;

class InputTracker : public InputState {
public:
    WindowMessage key(uint32_t vk, bool down);
    // A second press of the same button within the double-click time and
    // distance comes out as a double-click message (the window asks for
    // them), a third as a plain press again. `time_ms` is the host clock.
    WindowMessage mouse_button(MouseButton button, bool down, int x, int y, uint32_t time_ms = 0);
    WindowMessage mouse_move(int x, int y);
    WindowMessage wheel(int delta);

    bool key_held(uint32_t vk) override;
    bool toggle_on(uint32_t vk) override;
    void set_toggle(uint32_t vk, bool on) override;
    void cursor_position(int& x, int& y) override;

    // Forgets held keys and buttons (on focus loss nothing stays held).
    void release_all();

private:
    uint64_t mouse_flags() const;

    struct LastPress {
        bool valid = false;
        uint32_t time = 0;
        int x = 0, y = 0;
    };
    std::array<LastPress, 3> last_press_{};
    std::array<bool, 256> held_{};
    std::array<bool, 256> toggled_{};
    int x_ = 0;
    int y_ = 0;
};

}  // namespace r72
