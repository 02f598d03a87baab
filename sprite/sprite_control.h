// The script commands that show, hide, animate, fade, reorder and wait for
// sprites, register their callbacks, and the values scripts read of them.
// Like the commands of sprite_commands.h, each looks the sprite up after
// its operands were read; errors go to the script error report and leave
// the table unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sprite/sprite_table.h"

namespace r72 {

// sprite_off: the sprite leaves the screen and its show count goes down by
// one. -1: every sprite's count goes down, their areas restored from the
// background and nothing drawn again.
void sprite_off(int32_t number);
// sprite_on: the show count goes up by one and the sprite is drawn when it
// is then 1. -1: every sprite's count goes up and the screen is composed.
void sprite_on(int32_t number);

// sprite_animate_define: the frame list of (cell, duration) pairs, the
// closing pair (cell -9999) included; the first frame shows at once.
// Longer lists than the frame list holds are cut and closed. A list with
// no frame before its closing pair stops the animation and shows the
// source given at creation.
void sprite_animate_define(int32_t number, std::span<const SpriteFrame> frames);

// sprite_move_wait: waiting-loop turns while the sprite moves (-1: while
// any sprite moves), until a turn ends the wait; then the screen shows.
void sprite_move_wait(int32_t number);

// sprite_set_callback: the function called once when the sprite's move
// ends; a sprite that is not moving calls it at once (it stays set).
void sprite_set_callback(int32_t number, std::string_view name);

// sprite_priority_set: the sprite goes directly after `other` in the
// drawing order (drawn over it), or before it (drawn under it); other -1:
// over all or under all.
void sprite_priority_set(int32_t number, int32_t other, bool after);

// sprite_tl_set: fades the sprite to `level` (0 opaque, 255 and above not
// drawn) over `time` ms scaled by the transition speed; 0: at once.
void sprite_tl_set(int32_t number, int32_t level, int32_t time);

// sprite_draw_callback: a function called with the time at every update,
// once however often it is registered.
void sprite_draw_callback(std::string_view name);

// Values: a number whose 16 successors name no sprite; a sprite's
// position (0 when missing, reported); 0 no such sprite, 1 shown, 2 not.
int32_t sprite_get_free_number();
int32_t sprite_get_pos_x(int32_t number);
int32_t sprite_get_pos_y(int32_t number);
int32_t sprite_state(int32_t number);

}  // namespace r72
