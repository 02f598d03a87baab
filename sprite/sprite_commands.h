// The script statements that create, move and release sprites. Each reads
// its operands first, then looks the sprite up; errors go to the script
// error report and leave the table unchanged.
#pragma once

#include <cstdint>

namespace r72 {

// sprite_create: a sprite showing (sx, sy, w, h) of `page` (w or h -1:
// to the page's edge). A new sprite sits at the off-screen corner (screen
// width, screen height) until it is moved; an existing one keeps its
// position, show count, fade, move, animation and callback.
void sprite_create(int32_t number, int32_t page, int32_t sx, int32_t sy, int32_t w, int32_t h);
// sprite_release: the sprite leaves the screen and the table.
void sprite_release(int32_t number);
// sprite_sprite_move: to (x, y) over `time` ms scaled by the transition
// speed; a duration of 0 moves at once.
void sprite_sprite_move(int32_t number, int32_t x, int32_t y, int32_t time);

// The transition speed (percent, larger is slower) that scales move and
// fade times. Default: the player's effect speed setting.
void sprite_commands_set_transition_speed(int32_t (*speed)());
// A move or fade time of a command in engine milliseconds: time x the
// transition speed / 100.
int32_t sprite_command_duration(int32_t time);

}  // namespace r72
