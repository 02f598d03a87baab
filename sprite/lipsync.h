// The mouth of a speaking character: a sprite whose cells follow the levels
// that the voice layer measures from the voice, one per 125 ms (0 closed,
// 1 half open, 2 open; -1 ends a list).
//
// Both commands hand the voice layer a level array as its lip-sync target,
// queue the voice through the message display and take the target back.
// When the voice starts, the voice layer fills the array and calls
// lipsync_start, which animates the registered sprite; voice_kuchipaku
// also animates its own sprite from the levels found once the voice was
// queued. The voice layer is reached through sprite_links().
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "sprite/sprite_table.h"

namespace r72 {

constexpr int lipsync_immediate_capacity = 128;
constexpr int lipsync_registered_capacity = 125;
constexpr int32_t lipsync_frame_ms = 125;
// The duration of the resting frame: the mouth stays closed.
constexpr int32_t lipsync_rest_ms = 9'999'999;
constexpr int32_t lipsync_end = -1;

// voice_kuchipaku: plays the voice (its name with the extension made
// "WAV") and moves the sprite's mouth through cells 0 (closed), 1 (half)
// and 2 (open) with it, closing it at the end.
void voice_kuchipaku(std::string_view voice_name, int32_t number, std::array<int32_t, 3> cells);

// voice_lipsync_register: the sprite and cells that the mouth animation of
// every voice starting from now on moves (the sprite is looked up when a
// voice starts); cell 3 is the resting mouth after the voice. Plays the
// voice with the registered level array as its target.
void voice_lipsync_register(std::string_view voice_name, int32_t number, std::array<int32_t, 4> cells);

// Called by the voice layer when a voice with a lip-sync target started
// and its first level is not the end mark: animates the registered sprite
// through the levels the voice layer wrote into the target.
void lipsync_start(std::span<const int32_t> levels);

// The frame lists of both animations (the levels up to their end mark,
// read within `limit` values; a level outside 0..2 counts as the nearest).
// Each returns the index of the frame the animation starts after.
int lipsync_immediate_frames(std::span<const int32_t> levels, std::array<int32_t, 3> cells,
                             std::span<SpriteFrame, sprite_frame_capacity> frames);
int lipsync_registered_frames(std::span<const int32_t> levels, std::array<int32_t, 4> cells,
                              std::span<SpriteFrame, sprite_frame_capacity> frames);

// Registration and level arrays back to their start (tests).
void lipsync_reset();

}  // namespace r72
