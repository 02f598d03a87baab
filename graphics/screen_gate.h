// The gate between drawing and the screen.
//
// Primitives request repaints of what they drew on the display buffer;
// the requests go to the screen output, which merges them and paints at
// the next message pump or flush. While an update lock is held the
// requests are dropped: a command draws under the lock and then reports
// the changed page to the sprite layer, which repaints once.
#pragma once

#include <cstdint>

#include "graphics/rect.h"

namespace r72 {

struct VideoBuffer;

// Repaints `rect` (null: the whole window) when `buffer` is null or the
// display buffer, and no update lock is held.
void repaint_request(const VideoBuffer* buffer, const Rect* rect);
// Paints everything pending now.
void repaint_flush();

// The buffer update lock: count + 1 / - 1, never below 0.
void update_lock();
void update_unlock();
int update_lock_count();

// The script's update lock (grp_update_lock); it may go below 0. While it
// is non-zero the sprite layer neither composes nor refreshes.
int script_update_lock_count();
void script_update_lock_add(int delta);

// A drawing batch: while one is open the window shows black and repaints
// wait. Batches nest; closing with none open changes nothing.
void drawing_batch_open();
void drawing_batch_close();

// How the screen shows the display buffer: 0 as it is, 1 white, 2 black.
int display_fill_mode();
void display_fill_mode_set(int mode);

// The window's scroll offsets: when either is non-zero the display buffer
// is shown displaced by them, wrapping around.
void window_scroll_set(int32_t x, int32_t y);
int32_t window_scroll_x();
int32_t window_scroll_y();

// Back to the start: no locks, no batch, fill mode 0, no scroll. Installs
// the video pages as the screen's picture.
void screen_gate_reset();

}  // namespace r72
