/*
 * Turns raw key and pointer events into window messages while keeping the tables the InputState
 * queries read: held keys, Caps Lock toggles, the last pointer position and the last press of each
 * button. key and mouse_button update the tables before they build their message, so the message's
 * flags and Alt context already include the event itself.
 */
#include "host/input_tracker.h"

#include "host/virtual_keys.h"

#include <cstdlib>

namespace r72 {

namespace {

// Key messages carry, in the second parameter, a repeat count of 1, the
// Alt context in bit 29, the previous state in bit 30 and the transition
// in bit 31.
int64_t key_lparam(bool alt, bool was_down, bool down)
{
    // Example: a repeated press while the key is held, without Alt, gives 0x40000001; its release
    // gives 0xC0000001.
    uint32_t bits = 1;
    if (alt) bits |= 1u << 29;
    if (was_down) bits |= 1u << 30;
    if (!down) bits |= 1u << 31;
    return static_cast<int64_t>(bits);
}

// Left and right Shift, Ctrl and Alt share one entry of the tables, so key_held cannot tell the
// two sides apart.
uint32_t general_key(uint32_t vk)
{
    switch (vk) {
    case vk::lshift: case vk::rshift: return vk::shift;
    case vk::lcontrol: case vk::rcontrol: return vk::control;
    case vk::lmenu: case vk::rmenu: return vk::menu;
    default: return vk;
    }
}

}  // namespace

WindowMessage InputTracker::key(uint32_t code, bool down)
{
    const uint32_t vk = general_key(code) & 0xFF;
    // was_down is read before the update, so only the first press flips Caps Lock and auto-repeat
    // presses leave it alone.
    const bool was_down = held_[vk];
    if (down && !was_down && vk == vk::capital)
        toggled_[vk] = !toggled_[vk];
    held_[vk] = down;

    // With Alt held (or for Alt itself, or F10) the system variants are sent.
    const bool alt = held_[vk::menu];
    const bool system = alt || vk == vk::menu || vk == vk::f1 + 9;
    WindowMessage message;
    message.id = system ? (down ? wm::sys_key_down : wm::sys_key_up) : (down ? wm::key_down : wm::key_up);
    message.wparam = vk;
    message.lparam = key_lparam(alt, was_down, down);
    return message;
}

WindowMessage InputTracker::mouse_button(MouseButton button, bool down, int x, int y, uint32_t time_ms)
{
    x_ = x;
    y_ = y;
    bool double_click = false;
    if (down) {
        LastPress& last = last_press_[static_cast<int>(button)];
        // Unsigned subtraction keeps the interval right across a clock wrap. Example: a press at
        // (100,100) at 1000 ms, then one at (102,99) at 1400 ms, is within 500 ms and 2 pixels on
        // each axis, so it is a double click.
        double_click = last.valid && time_ms - last.time <= double_click_ms &&
                       std::abs(x - last.x) <= double_click_distance / 2 &&
                       std::abs(y - last.y) <= double_click_distance / 2;
        // After a double click the next press starts a new pair.
        last = double_click ? LastPress{} : LastPress{true, time_ms, x, y};
    }
    WindowMessage message;
    switch (button) {
    case MouseButton::left:
        held_[vk::lbutton] = down;
        message.id = down ? (double_click ? wm::left_double : wm::left_down) : wm::left_up;
        break;
    case MouseButton::right:
        held_[vk::rbutton] = down;
        message.id = down ? (double_click ? wm::right_double : wm::right_down) : wm::right_up;
        break;
    case MouseButton::middle:
        held_[vk::mbutton] = down;
        message.id = down ? (double_click ? wm::middle_double : wm::middle_down) : wm::middle_up;
        break;
    }
    // The flags are taken after held_ changes, so a down message carries its own button and an up
    // message no longer does.
    message.wparam = mouse_flags();
    message.lparam = pack_point(x, y);
    return message;
}

WindowMessage InputTracker::mouse_move(int x, int y)
{
    x_ = x;
    y_ = y;
    return {wm::mouse_move, mouse_flags(), pack_point(x, y)};
}

WindowMessage InputTracker::wheel(int delta)
{
    // The wheel reuses the position of the last move or button event.
    return {wm::mouse_wheel, pack_wheel(delta) | mouse_flags(), pack_point(x_, y_)};
}

uint64_t InputTracker::mouse_flags() const
{
    uint64_t flags = 0;
    if (held_[vk::lbutton]) flags |= mk::left;
    if (held_[vk::rbutton]) flags |= mk::right;
    if (held_[vk::mbutton]) flags |= mk::middle;
    if (held_[vk::shift]) flags |= mk::shift;
    if (held_[vk::control]) flags |= mk::control;
    return flags;
}

bool InputTracker::key_held(uint32_t vk) { return held_[general_key(vk) & 0xFF]; }

bool InputTracker::toggle_on(uint32_t vk) { return toggled_[vk & 0xFF]; }

void InputTracker::set_toggle(uint32_t vk, bool on) { toggled_[vk & 0xFF] = on; }

void InputTracker::cursor_position(int& x, int& y)
{
    x = x_;
    y = y_;
}

// Toggles, last presses and the pointer position are kept.
void InputTracker::release_all() { held_.fill(false); }

}  // namespace r72
