// The sprite table: 384 records in drawing order.
//
// Used records come first, the first drawn first (a later record lies over
// an earlier one); the first record numbered -1 ends the list and every
// record after it is free. Releasing a record moves the following ones
// down, so the list never has holes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "graphics/rect.h"

namespace r72 {

constexpr int sprite_capacity = 384;
constexpr int sprite_frame_capacity = 128;
constexpr int32_t no_sprite_number = -1;
// Frame-list cells with a meaning of their own: the end of the list (the
// animation goes on from entry 0), and back to the source given at
// creation.
constexpr int16_t cell_list_end = -9999;
constexpr int16_t cell_base = -9998;
// The fade level from which a sprite is not drawn.
constexpr int32_t fade_invisible = 255;

struct SpriteFrame {
    int16_t cell = 0;
    int32_t duration = 0;  // milliseconds
};

// Move and fade states.
constexpr int32_t motion_none = 0;
constexpr int32_t motion_running = 1;
constexpr int32_t motion_arrived = 2;

struct Sprite {
    int32_t number = no_sprite_number;   // 0 is never created
    int32_t show_count = 0;              // drawn only while exactly 1
    int32_t data_page = 0;               // the page whose pixels it shows
    int32_t source_x = 0, source_y = 0;  // the current cell in the data page
    int32_t width = 0, height = 0;
    int32_t x = 0, y = 0;            // on the screen page
    int32_t base_x = 0, base_y = 0;  // the source given at creation
    int32_t fade_level = 0;          // 0 opaque .. 254; 255 on: not drawn

    // A move or fade holds its duration in `end` until the first update
    // after the command, which starts its clock (start 0 until then).
    int32_t move_state = motion_none;
    uint32_t move_start = 0, move_end = 0;
    int32_t move_from_x = 0, move_from_y = 0, move_to_x = 0, move_to_y = 0;
    int32_t fade_state = motion_none;
    uint32_t fade_start = 0, fade_end = 0;
    int32_t fade_from = 0, fade_to = 0;

    bool animated = false;    // once an animation was defined
    uint32_t frame_time = 0;  // when the current frame began
    int32_t frame_index = 0;
    // 0: a frame change restarts the frame at the time it was noticed;
    // 1: at the time the finished frame was due to end.
    int32_t frame_timing = 0;
    std::array<SpriteFrame, sprite_frame_capacity> frames{};

    // Called once when the current move ends; empty: none.
    std::string callback;

    bool shown() const { return show_count == 1; }
    Rect screen_rect() const { return {x, y, width, height}; }
};

// All 384 records.
std::span<Sprite, sprite_capacity> sprite_table();
// Records in use (the length of the list).
int sprite_count();

// The first record with this number in the list, or null.
Sprite* sprite_find(int32_t number);
// Its place in the list, or -1.
int sprite_index(int32_t number);

// The first free record, made a template record (number still -1 until
// the caller sets it); null when the table is full.
Sprite* sprite_add();
// Removes the record at `index`; the records after it move down.
void sprite_release_at(int index);
// Puts `sprite` at `index` (0 .. sprite_count()), moving the records from
// there on up; false when the table is full.
bool sprite_insert_at(int index, const Sprite& sprite);

// Every record back to the template.
void sprite_table_clear();

// Points the sprite's source at cell k >= 0 of its data page: tiles of the
// sprite's size counted row by row from the page's top-left corner.
void sprite_set_cell(Sprite& sprite, int cell);

}  // namespace r72
