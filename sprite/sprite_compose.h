// Composing sprites over pages: the background of a rectangle restored
// and every shown sprite over it drawn again in table order.
#pragma once

#include <cstdint>

#include "graphics/rect.h"

namespace r72 {

class DirtyGrid;

// The rectangle that stands for the whole screen.
constexpr Rect full_screen_rect{0, 0, 9999, 9999};

// Draws every shown sprite that meets `rect` (null: the whole screen) onto
// `page`, after restoring the rectangle from the background when `restore`
// is set. 1 when any sprite was drawn. Nothing while the script holds its
// update lock; while the draw callbacks run (collect mode) the rectangle is
// only marked in the dirty grid. A sprite whose data page is gone is
// reported and dropped.
int sprite_compose(int32_t page, const Rect* rect, bool restore);

// Restores the background under every shown sprite, in table order.
void sprite_restore_all(int32_t page);

// Recomposes a shown sprite's screen area without it, or with it.
void sprite_erase_area(int32_t number);
void sprite_draw_area(int32_t number);

// A rectangle (null: all) of a page changed: page 0 repaints it; for any
// other page the sprites that show that page are composed again over the
// rectangle moved by their screen position. Nothing while the script
// holds its update lock.
void page_notify_changed(int32_t page, const Rect* rect);
void page_notify_changed(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h);

// The grid of the current update, and collect mode, in which compositions
// are marked there instead of drawn.
DirtyGrid& sprite_dirty_grid();
void sprite_collect_mode_set(bool on);
bool sprite_collect_mode();

}  // namespace r72
