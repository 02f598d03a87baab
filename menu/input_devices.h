// Mouse, keyboard and joystick: the window hooks that feed the input event
// table, what is held at the moment, the click repeat guards and the
// joystick poll.
#pragma once

#include <cstdint>

namespace r72 {

// Private messages posted with each key (first parameter: the key code
// through the key map).
constexpr uint32_t key_up_message = 0x1404;
constexpr uint32_t key_down_message = 0x1405;
// The pseudo key of Shift+Tab.
constexpr uint32_t shift_tab_key = 5;
constexpr int mouse_coordinate_limit = 9999;

// key_bits
constexpr uint32_t key_bit_cancel = 0x01;
constexpr uint32_t key_bit_decide = 0x02;
constexpr uint32_t key_bit_right = 0x04;
constexpr uint32_t key_bit_left = 0x08;
constexpr uint32_t key_bit_down = 0x10;
constexpr uint32_t key_bit_up = 0x20;
constexpr uint32_t key_bit_tab = 0x40;
constexpr uint32_t key_bit_shift_tab = 0x80;

// Installs the mouse and key window hooks and the release after message
// boxes, and selects the joystick of the Controll setting (at engine
// start); removes them (at the end, switching Caps Lock off).
void input_start();
void input_stop();
// Forgets every state (a fresh engine in tests).
void input_devices_reset();

struct MouseSnapshot {
    bool inside = false;
    int x = 0, y = 0;
    bool held[3] = {};     // left, right, middle
    bool pressed[3] = {};  // held now or pressed since the last snapshot
    int presses[3] = {};   // presses since the last snapshot
};
// Pumps, then reports the pointer and the buttons; zeroes the press counts.
MouseSnapshot mouse_snapshot();
void mouse_position(int& x, int& y);
// 1 after mouse input, 0 after key input (value function 0x100b reads it).
bool mouse_used();

// Double-click arming: armed by a left press, disarmed by moving more than
// one pixel.
bool double_click_armed();
uint32_t double_click_armed_time();
void double_click_disarm();

// Pumps, then: any tracked key or joystick bit down.
bool key_any_down();
// Pumps, then the direction and action bits (with the joystick's).
uint32_t key_bits();
// The key map of the private key messages.
uint32_t key_map(uint32_t vk);
bool key_down(uint32_t vk);

// 1 while a mouse button is held, -1 while only a key or joystick bit is
// down, else 0.
int input_held();
// Waits (100 ms at a time) until nothing is held, then forgets the clicks.
void input_wait_release();
// 0 none, 1 decide, 2 cancel, from what is held (later rules win).
int input_decide_cancel();

// Arms the click repeat guard for the buttons of `mask` (1 left, 2 right,
// 4 middle), for the mouse and the keys alike.
void click_guard_arm(int mask);

bool caps_lock_on();
void caps_lock_set(bool on);

// Posts button-up messages for the three buttons at the last position when
// the mouse was used last: a message box swallows the releases, and held
// states and gestures must end (message boxes call it when they close).
void input_release_after_box();

// While a menu of the menu bar is open the joystick synthesises no keys.
void input_set_menu_open(bool open);
bool input_menu_open();

// -1 none, 0 the first joystick, 1 the second. Only one controller is seen
// through the host, so 1 behaves as 0.
void joystick_select(int index);
int joystick_selected();
// One joystick poll (run by the 5 ms timer; public for tests).
void joystick_poll();

// Called with each mouse position (the full-screen menu bar may shift y),
// and on each move (showing the cursor again).
void input_set_pointer_hook(void (*hook)(int x, int& y));
void input_set_move_hook(void (*hook)());

}  // namespace r72
