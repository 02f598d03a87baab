// The pointer-gesture tracker: between mc_start and mc_stop it turns button
// messages into presses, single and double clicks and drags, and mc_dispatch
// reports them to the script through the $mc_on_ callbacks.
#pragma once

#include <cstdint>

namespace r72 {

// A gesture moves into dragging when the pointer leaves its press position
// by more than this many pixels in x or y.
constexpr int gesture_drag_distance = 8;

void mc_start();
void mc_stop();
// Shows (nonzero) or hides the cursor, and cancels the gesture.
void mc_cursor(int32_t show);
void mc_dispatch();

// Forgets everything (a fresh engine in tests).
void gestures_reset();

}  // namespace r72
