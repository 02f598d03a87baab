// The input event table: presses and releases of the three click events
// (left, right, middle), fed by mouse buttons and by keys that act as
// clicks. Waiting commands ask it whether a click happened recently.
#pragma once

#include <cstdint>

namespace r72 {

constexpr int32_t input_left = 0x20001;
constexpr int32_t input_right = 0x20002;
constexpr int32_t input_middle = 0x20003;

constexpr int input_slot_count = 10;
constexpr int input_hook_capacity = 10;
// A press counts as recent for this many milliseconds.
constexpr uint32_t input_recent_ms = 400;

// Hooks see an event before it is recorded; a nonzero result takes it.
using InputPressHook = int (*)(int32_t id, int32_t value);
using InputReleaseHook = int (*)(int32_t id);

void input_press(int32_t id, int32_t value);
void input_release(int32_t id);

int input_press_hook_add(InputPressHook hook);
void input_press_hook_remove(InputPressHook hook);
int input_release_hook_add(InputReleaseHook hook);
void input_release_hook_remove(InputReleaseHook hook);

int32_t input_press_count(int32_t id);
int32_t input_value(int32_t id);
// Milliseconds since the last press of `id`, or -1 when it never was.
int32_t input_since_press(int32_t id);
bool input_down(int32_t id);
// The press count when the last press is at most 400 ms old, else 0.
int32_t input_recent(int32_t id);
// Pumps messages once, then tests left (mask 1), right (2), middle (4):
// the first recent one gives its value | 0x80000000, else 0.
uint32_t input_clicked(int mask);

void input_forget(int32_t id);
void input_clear_clicks();
// Forgets every slot whose id is at least `first_id`.
void input_forget_from(int32_t first_id);

// Empties the table and the hooks.
void input_events_reset();

}  // namespace r72
