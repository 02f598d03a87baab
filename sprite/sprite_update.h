// The periodic sprite update: animations, moves and fades stepped, the
// areas they changed composed again, and the script callbacks of arrived
// moves and of every update.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/rect.h"

namespace r72 {

struct Sprite;

constexpr int draw_callback_capacity = 16;
// The update runs when more than this many milliseconds have passed since
// the last one, unless forced.
constexpr uint32_t sprite_update_interval_ms = 11;

// One update cycle (the idle step calls it with (false, null); the redraw
// of page 0 with (true, the rectangle), which is composed as well). A
// nested call returns at once.
void sprite_update(bool forced, const Rect* rect);

// While a wait of the scripts runs and nobody sees the screen (no frames,
// capture or screen dump), an update only marks the cells it changed, and
// they are composed once, by sprite_settle: before anything looks a page
// up (graphics/video_buffer.h's page access hook), before the window hooks,
// the idle hooks and the end of the engine (the settle hooks), before the
// draw callbacks, and when the wait ends. What it buys: the background
// restored and the sprites drawn once per wait instead of at every update,
// a fifth of the sample game's unseen play-through (447M to 353M
// instructions).
void sprite_settle();
// Waits nest; compositions are put off only inside one, and only while
// `allowed` (set by the script layer: not while a script callback runs)
// says so.
void sprite_wait_enter();
void sprite_wait_leave();
void sprite_deferral_condition_set(bool (*allowed)());

// The steps of one sprite at time `now`; each is true when the sprite's
// picture or position changed.
bool sprite_animation_step(Sprite& sprite, uint32_t now);
bool sprite_move_step(Sprite& sprite, uint32_t now);
bool sprite_fade_step(Sprite& sprite, uint32_t now);

// Draw callbacks, called with the time at every update. Adding removes any
// slot of the same name first; false when all 16 slots are taken.
bool sprite_draw_callback_add(std::string_view name);
void sprite_draw_callback_remove(std::string_view name);

// The per-game reset: every record and every draw callback slot empty.
void sprite_reset();

}  // namespace r72
